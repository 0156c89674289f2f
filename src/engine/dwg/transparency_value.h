// An entity's transparency in its two forms. The file's word has its kind in the high byte
// (0 by layer, 1 by block, 3 a value with the alpha in the low byte); DXF (group 440) writes a
// value with 2 in the high byte, by block as 0x01000000 and leaves by layer out. The model
// holds the DXF form; the DWG reader and writer convert.
#pragma once

#include <cstdint>
#include <optional>

namespace vz::engine::dwg {

inline constexpr uint32_t kTransparencyByBlock = 0x01000000u;

// The DXF value of a file word; nullopt for by layer and kinds files do not use.
inline std::optional<uint32_t> TransparencyOfFileWord(uint32_t word) {
  switch (word >> 24) {
    case 1: return kTransparencyByBlock;
    case 3: return 0x02000000u | (word & 0xFFu);
    default: return std::nullopt;
  }
}

// The file word of a DXF value; nullopt for by layer (0), which needs no word. A value
// already in the file's form (kind 3) is taken as the value it says.
inline std::optional<uint32_t> FileWordOfTransparency(uint32_t value) {
  switch (value >> 24) {
    case 1: return kTransparencyByBlock;
    case 2:
    case 3: return 0x03000000u | (value & 0xFFu);
    default: return std::nullopt;
  }
}

}  // namespace vz::engine::dwg
