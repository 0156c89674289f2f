// A device-independent bitmap as a BMP file holds it: depth, palette, pixels, resolution.
#pragma once

#include <cstdint>
#include <vector>

namespace vz::image {

struct Rgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;

  bool operator==(const Rgb&) const = default;
};

struct Bitmap {
  int32_t width = 0;
  int32_t height = 0;
  // 1, 4 or 8 (palette), 16, 24 or 32 (direct colour).
  int bits_per_pixel = 24;
  // Colours of the palette depths; direct-colour bitmaps have none.
  std::vector<Rgb> palette;
  // Top row first, no padding: one palette index per pixel for the palette depths, otherwise
  // red, green, blue per pixel.
  std::vector<uint8_t> pixels;
  int32_t x_pixels_per_metre = 0;
  int32_t y_pixels_per_metre = 0;

  bool HasPalette() const { return bits_per_pixel <= 8; }
  // Bytes one pixel takes in `pixels`.
  int SampleBytes() const { return HasPalette() ? 1 : 3; }
  bool operator==(const Bitmap&) const = default;
};

}  // namespace vz::image
