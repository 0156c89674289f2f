#include "engine/dwg/write/colour_encoding.h"

#include <cstdlib>

#include "engine/dwg/kind_values.h"
#include "engine/dwg/transparency_value.h"

namespace vz::engine::dwg::write {

uint32_t CmcWord(int index, std::optional<uint32_t> rgb) {
  return rgb ? 0xC2000000u | (*rgb & 0xFFFFFFu) : CmcValueOfIndex(index);
}

void WriteCmc(BitWriter& w, Release release, int index, std::optional<uint32_t> rgb) {
  w.BS(static_cast<int16_t>(index));
  if (!AtLeast(release, Release::R2004)) return;
  w.BL(static_cast<int32_t>(CmcWord(index, rgb)));
  w.RC(0);
}

void WriteEntityColour(BitWriter& w, const EntityColour& c) {
  const int index = std::abs(c.index) & 0x1FF;
  uint32_t v = static_cast<uint32_t>(index);
  if (c.rgb) v |= 0x8000u;
  const std::optional<uint32_t> transparency =
      c.transparency ? FileWordOfTransparency(*c.transparency) : std::nullopt;
  if (transparency) v |= 0x2000u;
  w.BS(static_cast<int16_t>(static_cast<uint16_t>(v)));
  if (c.rgb) w.BL(static_cast<int32_t>(0xC2000000u | (*c.rgb & 0xFFFFFFu)));
  if (transparency) w.BL(static_cast<int32_t>(*transparency));
}

}  // namespace vz::engine::dwg::write
