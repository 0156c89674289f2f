/*
 * Turns a colour index into Rgb by unpacking the 0x00RRGGBB value that model::AciRgb returns.
 */
#include "engine/render/aci_colors.h"

#include "engine/model/aci_palette.h"

namespace vz::engine::render {

Rgb AciColor(int index) {
  const uint32_t c = model::AciRgb(index);
  return {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)};
}

}  // namespace vz::engine::render
