// JPEG output on libjpeg: baseline, JFIF header with the density in dots per inch, quality 80.
#pragma once

#include <string>
#include <string_view>

#include "engine/image/raster_image.h"

namespace vz::image {

inline constexpr int kJpegQuality = 80;
inline constexpr std::string_view kJpegNeedsTrueColor =
    "JPEG image must be gray scale or true color";

// Creates or replaces the file. A palette image is refused (kJpegNeedsTrueColor) before the
// file is touched; other failures throw ImageError naming the file.
void WriteJpeg(const RasterImage& image, const std::string& path);

}  // namespace vz::image
