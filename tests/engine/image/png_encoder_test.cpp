/*
 * Checks the PNG writer against libpng itself. First it checks the conversion from dots per inch
 * to pixels per metre. Then it checks the chunks and pixels that ReadPngBack finds in files
 * written from 4-, 8- and 24-bit sample images. Last, it checks that inconsistent images and
 * unwritable paths are refused.
 */
#include "engine/image/png_encoder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>

#include "encoder_samples.h"
#include "engine/image/image_error.h"
#include "library_readers.h"
#include "support/temp_dir.h"

namespace vz::image {
namespace {

using ::testing::HasSubstr;

TEST(PngEncoder, PixelsPerMetreFromDotsPerInch) {
  // One inch is 0.0254 metres, so 96 dpi gives 96 / 0.0254 = 3779.5, rounded to 3780; 72 gives
  // 2834.6, so 2835; and 300 gives 11811.02, so 11811.
  EXPECT_EQ(PixelsPerMetre(96), 3780u);
  EXPECT_EQ(PixelsPerMetre(72), 2835u);
  EXPECT_EQ(PixelsPerMetre(300), 11811u);
  EXPECT_EQ(PixelsPerMetre(0), 0u);
}

// Sizes below 8 leave some Adam7 passes empty; 33 x 17 fills every pass unevenly.
TEST(PngEncoder, LibpngReadsBackEverySetting) {
  // 4-bit and 8-bit images stay palette PNGs of that depth, while 24 bits become 8-bit RGB.
  const struct {
    int bits;
    int32_t width;
    int32_t height;
    int png_depth;
    int color_type;
  } cases[] = {
      {4, 5, 3, 4, PNG_COLOR_TYPE_PALETTE}, {4, 33, 17, 4, PNG_COLOR_TYPE_PALETTE},
      {8, 7, 1, 8, PNG_COLOR_TYPE_PALETTE}, {8, 33, 17, 8, PNG_COLOR_TYPE_PALETTE},
      {24, 1, 1, 8, PNG_COLOR_TYPE_RGB},    {24, 33, 17, 8, PNG_COLOR_TYPE_RGB},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    const RasterImage image = test::SampleImage(c.bits, c.width, c.height);
    SCOPED_TRACE(test::Describe(image));
    WritePng(image, dir / "out.png");
    const test::PngReadBack png = test::ReadPngBack(dir / "out.png");
    EXPECT_EQ(png.width, uint32_t(c.width));
    EXPECT_EQ(png.height, uint32_t(c.height));
    EXPECT_EQ(png.bit_depth, c.png_depth);
    EXPECT_EQ(png.color_type, c.color_type);
    EXPECT_EQ(png.interlace, PNG_INTERLACE_ADAM7);
    // The palette is written exactly as the image holds it, entry for entry.
    EXPECT_EQ(png.palette, image.palette);
    EXPECT_EQ(png.gamma, 50000u);
    ASSERT_TRUE(png.pixels_per_metre.has_value());
    // These are the values of PixelsPerMetre(96) and PixelsPerMetre(72) checked above, for the
    // horizontal and vertical axes.
    EXPECT_EQ((*png.pixels_per_metre)[0], 3780u);
    EXPECT_EQ((*png.pixels_per_metre)[1], 2835u);
    EXPECT_FALSE(png.has_bkgd);
    EXPECT_FALSE(png.has_trns);
    // zlib records levels 2 to 5 as class 1; its default level 6 would be class 2.
    EXPECT_EQ(png.zlib_level_class, 1);
    // The pixels are compared byte for byte with image.pixels, so packed 4-bit rows must match too
    // once libpng undoes the interlacing.
    EXPECT_EQ(png.pixels, image.pixels);
  }
}

TEST(PngEncoder, RefusesInconsistentImagesAndUnwritablePaths) {
  test::TempDir dir;
  RasterImage short_palette = test::SampleImage(8, 4, 4);
  // The palette is resized to 200 entries while the pixels stay 8-bit indexes; the second image
  // lacks its last pixel byte.
  short_palette.palette.resize(200);
  RasterImage missing_pixels = test::SampleImage(24, 4, 4);
  missing_pixels.pixels.pop_back();
  for (const RasterImage& image : {short_palette, missing_pixels}) {
    EXPECT_THROW(WritePng(image, dir / "bad.png"), ImageError);
    // A refused image leaves no file behind, not even a partial one.
    EXPECT_FALSE(std::filesystem::exists(dir / "bad.png"));
  }
  try {
    WritePng(test::SampleImage(24, 4, 4), dir / "missing/out.png");
    ADD_FAILURE() << "written into a missing folder";
  } catch (const ImageError& error) {
    // The error must name the full path that could not be written.
    EXPECT_THAT(error.what(), HasSubstr(dir / "missing/out.png"));
  }
}

}  // namespace
}  // namespace vz::image
