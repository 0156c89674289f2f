/*
 * Converts a loaded bitmap into the encoders' RasterImage, keeping palette images as indexes, and
 * turns palette images into true colour for encoders that need that.
 */
#include "engine/image/raster_image.h"

#include <cmath>
#include <utility>

namespace vz::image {

int32_t DotsPerInch(int32_t pixels_per_metre) {
  constexpr double kInchesPerMetre = 39.370078740157;
  // 2835 pixels per metre gives 72.009, rounded to 72; 3780 gives 96.
  const double dpi = std::round(pixels_per_metre / kInchesPerMetre);
  if (dpi <= 0 || dpi > 65535) return 0;
  return static_cast<int32_t>(dpi);
}

RasterImage ToRasterImage(Bitmap bitmap) {
  RasterImage image;
  image.width = bitmap.width;
  image.height = bitmap.height;
  image.x_dpi = DotsPerInch(bitmap.x_pixels_per_metre);
  image.y_dpi = DotsPerInch(bitmap.y_pixels_per_metre);
  if (bitmap.HasPalette()) {
    image.bits_per_pixel = bitmap.bits_per_pixel == 8 ? 8 : 4;
    image.palette = std::move(bitmap.palette);
    // Pads a short palette with Rgb{} (and cuts a longer one) so its size is exactly 16 or 256.
    image.palette.resize(size_t{1} << image.bits_per_pixel);
  }
  image.pixels = std::move(bitmap.pixels);
  return image;
}

RasterImage ExpandPalette(RasterImage image) {
  if (!image.HasPalette()) return image;
  std::vector<uint8_t> rgb;
  rgb.reserve(image.pixels.size() * 3);
  for (uint8_t index : image.pixels) {
    // Indexes past the palette's end become Rgb{}.
    const Rgb c = index < image.palette.size() ? image.palette[index] : Rgb{};
    rgb.insert(rgb.end(), {c.red, c.green, c.blue});
  }
  image.pixels = std::move(rgb);
  image.palette.clear();
  image.bits_per_pixel = 24;
  return image;
}

}  // namespace vz::image
