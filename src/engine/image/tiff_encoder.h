// TIFF output on libtiff: one image in one PackBits strip, palette colour with a colour map or
// RGB, the resolution in dots per inch, our program's name and the local time of writing.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "engine/image/raster_image.h"

namespace vz::image {

inline constexpr std::string_view kTiffSoftware = "VuzuZavarid";
// Larger than any image height, so that the whole image is one strip.
inline constexpr uint32_t kTiffRowsPerStrip = 2147483647;

// A time as the TIFF DateTime tag holds it: "YYYY:MM:DD HH:MM:SS", local time, 24-hour clock.
std::string TiffDateTime(std::time_t time);

// Creates or replaces the file; failures throw ImageError naming the file.
void WriteTiff(const RasterImage& image, const std::string& path);

}  // namespace vz::image
