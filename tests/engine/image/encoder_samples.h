// Small images for the encoder tests: a palette image of each depth and a true-colour one.
#pragma once

#include <string>

#include "engine/image/raster_image.h"

namespace vz::test {

// Palette images cycle through all their colours; the true-colour image is a smooth gradient,
// so that a lossy encoding stays close to it. 96 x 72 dots per inch.
inline image::RasterImage SampleImage(int bits, int32_t width, int32_t height) {
  image::RasterImage img;
  img.width = width;
  img.height = height;
  img.bits_per_pixel = bits;
  img.x_dpi = 96;
  img.y_dpi = 72;
  const size_t w = static_cast<size_t>(width);
  const size_t h = static_cast<size_t>(height);
  if (img.HasPalette()) {
    const size_t colors = size_t{1} << bits;
    for (size_t i = 0; i < colors; ++i) {
      img.palette.push_back({uint8_t(i * 13), uint8_t(255 - i), uint8_t(i * 101)});
    }
    for (size_t i = 0; i < w * h; ++i) img.pixels.push_back(uint8_t((i * 7 + i / w) % colors));
    return img;
  }
  for (size_t y = 0; y < h; ++y) {
    for (size_t x = 0; x < w; ++x) {
      img.pixels.push_back(uint8_t(x * 255 / (w > 1 ? w - 1 : 1)));
      img.pixels.push_back(uint8_t(y * 255 / (h > 1 ? h - 1 : 1)));
      img.pixels.push_back(uint8_t(128 + (x + y) % 16));
    }
  }
  return img;
}

inline std::string Describe(const image::RasterImage& img) {
  return std::to_string(img.bits_per_pixel) + " bits, " + std::to_string(img.width) + " x " +
         std::to_string(img.height);
}

}  // namespace vz::test
