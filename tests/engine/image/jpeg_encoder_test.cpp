/*
 * Tests WriteJpeg by reading its output back through libjpeg with ReadJpegBack. It checks the
 * header fields, the quantisation table for quality 80 and the pixel error on a smooth gradient.
 * It also checks that palette images are refused and that library failures are reported with the
 * file's path.
 */
#include "engine/image/jpeg_encoder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "encoder_samples.h"
#include "engine/image/image_error.h"
#include "library_readers.h"
#include "support/temp_dir.h"

namespace vz::image {
namespace {

using ::testing::HasSubstr;

// The example luminance table of the JPEG standard (Annex K), in natural order; libjpeg scales
// it by 200 - 2 * quality percent, so quality 80 gives 40 % of each entry, rounded.
constexpr uint16_t kAnnexKLuminance[64] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};

TEST(JpegEncoder, LibjpegReadsBackABaselineJfifOfQuality80) {
  test::TempDir dir;
  const RasterImage image = test::SampleImage(24, 64, 48);
  WriteJpeg(image, dir / "out.jpg");
  const test::JpegReadBack jpeg = test::ReadJpegBack(dir / "out.jpg");
  EXPECT_EQ(jpeg.width, 64u);
  EXPECT_EQ(jpeg.height, 48u);
  EXPECT_EQ(jpeg.components, 3);
  EXPECT_TRUE(jpeg.jfif);
  // Density unit 1 means dots per inch, so the sample's 96 x 72 dpi is carried over unchanged.
  EXPECT_EQ(jpeg.density_unit, 1);
  EXPECT_EQ(jpeg.x_density, 96);
  EXPECT_EQ(jpeg.y_density, 72);
  EXPECT_FALSE(jpeg.progressive);
  EXPECT_TRUE(jpeg.baseline_frame);
  for (size_t i = 0; i < 64; ++i) {
    // Integer rounding of 40 %: entry 16 gives (640 + 50) / 100 = 6, and entry 99 gives 40.
    EXPECT_EQ(jpeg.luminance_table[i], (kAnnexKLuminance[i] * 40 + 50) / 100) << i;
  }
  ASSERT_EQ(jpeg.pixels.size(), image.pixels.size());
  long total = 0;
  int worst = 0;
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    const int diff = std::abs(int(jpeg.pixels[i]) - int(image.pixels[i]));
    total += diff;
    worst = std::max(worst, diff);
  }
  // On the gradient, quality 80 must stay under 3 levels on average and under 32 at worst, per
  // channel byte.
  EXPECT_LT(double(total) / double(image.pixels.size()), 3.0);
  EXPECT_LT(worst, 32);
}

TEST(JpegEncoder, RefusesPaletteImagesWithoutTouchingTheFile) {
  test::TempDir dir;
  for (int bits : {4, 8}) {
    try {
      WriteJpeg(test::SampleImage(bits, 8, 8), dir / "out.jpg");
      ADD_FAILURE() << bits << "-bit palette image encoded";
    } catch (const ImageError& error) {
      EXPECT_STREQ(error.what(), "JPEG image must be gray scale or true color");
    }
    // The refusal comes before the file is created, so no file is left behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.jpg"));
  }
}

TEST(JpegEncoder, LibraryFailuresNameTheFile) {
  test::TempDir dir;
  // Wider than libjpeg's limit of 65500 pixels: the library itself refuses.
  RasterImage wide = test::SampleImage(24, 65501, 1);
  try {
    WriteJpeg(wide, dir / "wide.jpg");
    ADD_FAILURE() << "encoded";
  } catch (const ImageError& error) {
    EXPECT_THAT(error.what(), HasSubstr(dir / "wide.jpg" + ": JPEG encoding failed: "));
    // The library's own message, which names its limit, follows the path.
    EXPECT_THAT(error.what(), HasSubstr("65500"));
  }
  // A path inside a folder that does not exist must also fail as an ImageError.
  EXPECT_THROW(WriteJpeg(test::SampleImage(24, 4, 4), dir / "missing/out.jpg"), ImageError);
}

}  // namespace
}  // namespace vz::image
