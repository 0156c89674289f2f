// PNG output: 4- or 8-bit palette or 8-bit RGB, Adam7 interlaced, every row filtered "Up",
// deflate level 5 (libdeflate, whose levels follow zlib's), gAMA 0.5 and pHYs in pixels per
// metre; no bKGD and no tRNS chunk.
#pragma once

#include <cstdint>
#include <string>

#include "engine/image/raster_image.h"

namespace vz::image {

inline constexpr int kPngCompressionLevel = 5;
// The file gamma written in gAMA, in the chunk's units of 1/100000.
inline constexpr uint32_t kPngGamma = 50000;

// Dots per inch as whole pixels per metre, as pHYs stores them.
uint32_t PixelsPerMetre(int32_t dpi);

// Creates or replaces the file; failures throw ImageError naming the file.
void WritePng(const RasterImage& image, const std::string& path);

}  // namespace vz::image
