// The image the JPEG, PNG and TIFF encoders take, and how a loaded bitmap becomes one.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/image/bitmap.h"

namespace vz::image {

struct RasterImage {
  int32_t width = 0;
  int32_t height = 0;
  // 4 (16-colour palette), 8 (256-colour palette) or 24 (red, green, blue).
  int bits_per_pixel = 24;
  // Exactly 16 or 256 colours for the palette depths, none for true colour.
  std::vector<Rgb> palette;
  // Top row first, no padding: one palette index per pixel, or red, green, blue per pixel.
  std::vector<uint8_t> pixels;
  // Dots per inch; 0 when not known.
  int32_t x_dpi = 0;
  int32_t y_dpi = 0;

  bool HasPalette() const { return bits_per_pixel <= 8; }
};

// Pixels per metre as whole dots per inch; 0 when the result is not in 1..65535.
int32_t DotsPerInch(int32_t pixels_per_metre);

// 4- and 8-bit bitmaps stay palette images with their palette (filled up to 16 or 256 colours
// with black); 1-bit ones become 16-colour images; 16, 24 and 32 bits become true colour.
RasterImage ToRasterImage(Bitmap bitmap);

// A palette image as true colour (each index replaced by its colour); others unchanged.
RasterImage ExpandPalette(RasterImage image);

}  // namespace vz::image
