// Writing BMP files with the 40-byte info header, rows bottom-up: 1, 4 and 8 bits with the
// bitmap's palette, 16 bits as 5-5-5, 24 bits, and 32 bits with the fourth byte zero. The
// resolution goes into the header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/image/bitmap.h"

namespace vz::image {

// Throws ImageError when the bitmap is not consistent (sizes, depth, palette, indexes).
std::vector<uint8_t> EncodeBmp(const Bitmap& bitmap);
// Creates or replaces the file.
void WriteBmpFile(const Bitmap& bitmap, const std::string& path);

}  // namespace vz::image
