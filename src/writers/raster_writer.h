// Rendering the open drawing's active layout into a JPEG, BMP, PNG or TIFF image.
#pragma once

#include <optional>

#include "writers/output_step.h"

namespace vz::writers {

// The depth the engine is asked for by a bits-per-pixel item (0..4 give 4, 8, 16, 24, 32);
// nullopt leaves the engine's default depth.
std::optional<int32_t> BitsPerPixelOfItem(int32_t item);

// The engine renders a bitmap of the chosen size and depth: straight to the output for BMP,
// otherwise into memory, from where it is encoded. An encoded
// image is written beside the output and moved over it only when complete, so a failure never
// leaves a partial file. A 16- or 256-colour rendering is written to JPEG as 24-bit colour
// (JPEG holds no palette). Every failure propagates with its cause.
void WriteRasterImage(const OutputStep& step);

}  // namespace vz::writers
