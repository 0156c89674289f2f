// The 256 standard colour indexes of drawings.
#pragma once

#include <cstdint>

#include "engine/render/canvas.h"

namespace vz::engine::render {

// Colour of index 1..255 (index 7 as white; the plotter turns it dark on light paper).
// Indexes outside 1..255 give white.
Rgb AciColor(int index);

// True colour as DXF group 420 holds it (0x00RRGGBB).
inline Rgb TrueColor(int64_t value) {
  return {static_cast<uint8_t>((value >> 16) & 0xFF), static_cast<uint8_t>((value >> 8) & 0xFF),
          static_cast<uint8_t>(value & 0xFF)};
}

}  // namespace vz::engine::render
