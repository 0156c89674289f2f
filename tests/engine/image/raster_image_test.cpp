/*
 * Checks the conversions between a Bitmap and a RasterImage. DotsPerInch turns pixels per metre
 * into whole dots per inch. ToRasterImage keeps palette depths with a padded palette and turns the
 * other depths into 24-bit true colour.
 */
#include "engine/image/raster_image.h"

#include <gtest/gtest.h>

namespace vz::image {
namespace {

TEST(RasterImage, DotsPerInchFromPixelsPerMetre) {
  const struct {
    int32_t pixels_per_metre;
    int32_t dpi;
  } cases[] = {
      {3780, 96}, {2835, 72},       {20, 1},      {1, 0},          {0, 0},
      {-3780, 0}, {2580118, 65535}, {2580138, 0}, {2147483647, 0},
  };
  // 3780 x 0.0254 = 96.01 rounds to 96, and 20 x 0.0254 = 0.51 rounds to 1. Negatives give 0, and
  // so does any result past 65535: 2580118 gives 65534.997, so 65535, but 2580138 gives 65535.5,
  // which would round to 65536.
  for (const auto& c : cases)
    EXPECT_EQ(DotsPerInch(c.pixels_per_metre), c.dpi) << c.pixels_per_metre;
}

TEST(RasterImage, PaletteDepthsKeepTheirPaletteOthersBecomeTrueColour) {
  const struct {
    int bitmap_bits;
    int image_bits;
    size_t palette_size;
  } cases[] = {{1, 4, 16}, {4, 4, 16}, {8, 8, 256}, {16, 24, 0}, {24, 24, 0}, {32, 24, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bitmap_bits);
    Bitmap bitmap;
    bitmap.width = 2;
    bitmap.height = 1;
    bitmap.bits_per_pixel = c.bitmap_bits;
    bitmap.x_pixels_per_metre = 3780;
    bitmap.y_pixels_per_metre = 2835;
    // Palette depths get two colours and two index bytes; the other depths get six bytes, three
    // for each of the two pixels, which pass through unchanged.
    if (bitmap.HasPalette()) {
      bitmap.palette = {{1, 2, 3}, {4, 5, 6}};
      bitmap.pixels = {1, 0};
    } else {
      bitmap.pixels = {1, 2, 3, 4, 5, 6};
    }
    const RasterImage image = ToRasterImage(bitmap);
    EXPECT_EQ(image.bits_per_pixel, c.image_bits);
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 1);
    EXPECT_EQ(image.pixels, bitmap.pixels);
    EXPECT_EQ(image.x_dpi, 96);
    EXPECT_EQ(image.y_dpi, 72);
    // 1-bit rises to 4 bits with a 16-entry palette, and 8-bit gets 256 entries; the two given
    // colours come first and the rest is black.
    ASSERT_EQ(image.palette.size(), c.palette_size);
    if (c.palette_size > 0) {
      EXPECT_EQ(image.palette[0], (Rgb{1, 2, 3}));
      EXPECT_EQ(image.palette[1], (Rgb{4, 5, 6}));
      EXPECT_EQ(image.palette.back(), (Rgb{0, 0, 0}));  // filled up with black
    }
  }
}

}  // namespace
}  // namespace vz::image
