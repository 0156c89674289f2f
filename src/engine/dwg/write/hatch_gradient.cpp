/*
 * Writes a hatch's gradient fill from the DXF groups that start at the first 450. Each group is
 * taken only when the next tag has the expected code, so a missing group writes 0. Colours are
 * read while 463 tags keep coming, up to the 453 count, and the written count is the number
 * actually read. The name is the first 470 found after the colours.
 */
#include "engine/dwg/write/hatch_gradient.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/dwg/write/colour_encoding.h"

namespace vz::engine::dwg::write {

void EncodeGradient(RecordWriter& w) {
  // The groups follow the boundary and pattern data in DXF: taken in their own order from
  // the first 450 on.
  const std::vector<const model::Tag*>& all = w.tags().tags();
  // With no 450, at ends at all.size(). Every value is then 0, the colour count is 0 and the name
  // is empty.
  size_t at = 0;
  while (at < all.size() && all[at]->code != 450) ++at;
  auto next = [&](int code) -> const model::Tag* {
    if (at < all.size() && all[at]->code == code) return all[at++];
    return nullptr;
  };
  auto integer = [&](int code) {
    const model::Tag* t = next(code);
    return t ? t->AsInt() : int64_t{0};
  };
  auto real = [&](int code) {
    const model::Tag* t = next(code);
    return t ? t->AsReal() : 0.0;
  };
  BitWriter& d = w.data();
  d.BL(static_cast<int32_t>(integer(450)));
  d.BL(static_cast<int32_t>(integer(451)));
  d.BD(real(460));
  d.BD(real(461));
  d.BL(static_cast<int32_t>(integer(452)));
  d.BD(real(462));
  struct Colour {
    double value;
    int index;
    std::optional<uint32_t> rgb;
  };
  std::vector<Colour> colours;
  const int64_t count = integer(453);
  // The loop stops at the first tag that is not 463, even if fewer colours than 453 announced have
  // been read.
  for (int64_t i = 0; i < count && at < all.size() && all[at]->code == 463; ++i) {
    Colour c{real(463), 0, std::nullopt};
    if (const model::Tag* index = next(63)) c.index = static_cast<int>(index->AsInt());
    if (const model::Tag* rgb = next(421)) c.rgb = static_cast<uint32_t>(rgb->AsInt());
    colours.push_back(c);
  }
  d.BL(static_cast<int32_t>(colours.size()));
  for (const Colour& c : colours) {
    d.BD(c.value);
    // Each colour is a CMC built from its 63 index (0 when absent) and an optional 421 true
    // colour.
    WriteCmc(d, w.ctx().release, c.index, c.rgb);
  }
  while (at < all.size() && all[at]->code != 470) ++at;
  const model::Tag* name = next(470);
  w.Text(name ? name->text : std::string());
}

}  // namespace vz::engine::dwg::write
