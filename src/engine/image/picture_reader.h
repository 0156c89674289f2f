// Reads the pictures that drawings reference (PNG, JPEG, TIFF, BMP) into 24-bit pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/image/raster_image.h"

namespace vz::image {

// The picture at `path`, as true colour (top row first). The kind is told by the file's first
// bytes. Throws ImageError naming the file when it cannot be read or is of another kind.
RasterImage ReadPicture(const std::string& path);

// The same for a picture's bytes held in memory; `path` names it in messages.
RasterImage ReadPictureBytes(const std::vector<uint8_t>& bytes, const std::string& path);

// Pictures larger than this many pixels are refused.
constexpr int64_t kMaxPicturePixels = int64_t{64} << 20;

}  // namespace vz::image
