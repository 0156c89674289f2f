/*
 * Writes colours in the bit forms of 2004 and later files: the CMC form used by table records and
 * header variables, and the flagged entity form that may carry an RGB word and a transparency.
 * CmcWord supplies the shared RGB word. WriteCmcNamed falls back to WriteCmc when there is no book
 * name or the release is older than 2004.
 */
#include "engine/dwg/write/colour_encoding.h"

#include <cstdlib>

#include "engine/dwg/kind_values.h"
#include "engine/dwg/transparency_value.h"
#include "engine/dwg/write/record_writer.h"

namespace vz::engine::dwg::write {

uint32_t CmcWord(int index, std::optional<uint32_t> rgb) {
  // A true colour keeps its low 24 bits under 0xC2, so rgb 0x123456 gives 0xC2123456. Without an
  // RGB value, the word comes from the index alone.
  return rgb ? 0xC2000000u | (*rgb & 0xFFFFFFu) : CmcValueOfIndex(index);
}

void WriteCmc(BitWriter& w, Release release, int index, std::optional<uint32_t> rgb) {
  w.BS(static_cast<int16_t>(index));
  if (!AtLeast(release, Release::R2004)) return;
  w.BL(static_cast<int32_t>(CmcWord(index, rgb)));
  w.RC(0);
}

void WriteCmcNamed(RecordWriter& w, int index, std::optional<uint32_t> rgb,
                   std::string_view book_colour) {
  const Release release = w.ctx().release;
  if (book_colour.empty() || !AtLeast(release, Release::R2004)) {
    WriteCmc(w.data(), release, index, rgb);
    return;
  }
  const BookColourName names = SplitBookColour(book_colour);
  w.data().BS(static_cast<int16_t>(index));
  w.data().BL(static_cast<int32_t>(CmcWord(index, rgb)));
  w.data().RC(static_cast<uint8_t>(names.flags()));
  if (!names.name.empty()) w.Text(names.name);
  if (!names.book.empty()) w.Text(names.book);
}

void WriteEntityColour(BitWriter& w, const EntityColour& c) {
  // Index -7 gives 7. The 9-bit mask keeps values up to 511, so 256 (by layer) survives into the
  // low bits.
  const int index = std::abs(c.index) & 0x1FF;
  uint32_t v = static_cast<uint32_t>(index);
  if (c.book)
    v |= 0xC000u;
  else if (c.rgb)
    v |= 0x8000u;
  const std::optional<uint32_t> transparency =
      c.transparency ? FileWordOfTransparency(*c.transparency) : std::nullopt;
  if (transparency) v |= 0x2000u;
  w.BS(static_cast<int16_t>(static_cast<uint16_t>(v)));
  // A book colour writes no RGB word here even when rgb is set. The RGB word is written before the
  // transparency, matching the order of the flags.
  if (c.rgb && !c.book) w.BL(static_cast<int32_t>(0xC2000000u | (*c.rgb & 0xFFFFFFu)));
  if (transparency) w.BL(static_cast<int32_t>(*transparency));
}

}  // namespace vz::engine::dwg::write
