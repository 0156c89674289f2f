// Reading BMP files: the 40-byte info header and its later versions (52, 56, 108, 124 bytes);
// 1, 4 and 8 bits with a palette, 16 bits (5-5-5, or colour masks such as 5-6-5), 24 and
// 32 bits; rows stored bottom-up or top-down. The file is untrusted: every size is checked
// against the file before anything is allocated, and a damaged file is an ImageError naming
// the file and the byte offset of the fault.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/image/bitmap.h"

namespace vz::image {

// `name` only labels the error messages.
Bitmap ReadBmp(std::span<const uint8_t> data, const std::string& name);
Bitmap ReadBmpFile(const std::string& path);

}  // namespace vz::image
