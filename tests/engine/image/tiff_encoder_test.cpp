/*
 * Checks the TIFF writer against libtiff: every tag and the pixels of files written from 4-, 8-
 * and 24-bit sample images. It also checks the local date-time stamp under a fixed time zone, and
 * that an inconsistent image or an unwritable path is refused. The TimeZone guard sets TZ for one
 * test and restores it when the guard goes out of scope.
 */
#include "engine/image/tiff_encoder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>

#include "encoder_samples.h"
#include "engine/image/image_error.h"
#include "library_readers.h"
#include "support/temp_dir.h"

namespace vz::image {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;

TEST(TiffEncoder, LibtiffReadsBackEveryTag) {
  const struct {
    int bits;
    int32_t width;
    int32_t height;
    uint16_t bits_per_sample;
    uint16_t samples;
    uint16_t photometric;
  } cases[] = {
      {4, 5, 3, 4, 1, PHOTOMETRIC_PALETTE},
      {8, 33, 17, 8, 1, PHOTOMETRIC_PALETTE},
      {24, 33, 17, 8, 3, PHOTOMETRIC_RGB},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    const RasterImage image = test::SampleImage(c.bits, c.width, c.height);
    SCOPED_TRACE(test::Describe(image));
    // This is taken before writing so that the stamp, which holds whole seconds, can be bracketed
    // by the times around the write.
    const std::time_t before = std::time(nullptr);
    WriteTiff(image, dir / "out.tif");
    const test::TiffReadBack tiff = test::ReadTiffBack(dir / "out.tif");
    EXPECT_EQ(tiff.directory_count, 1);
    EXPECT_EQ(tiff.width, uint32_t(c.width));
    EXPECT_EQ(tiff.height, uint32_t(c.height));
    EXPECT_EQ(tiff.bits_per_sample, c.bits_per_sample);
    EXPECT_EQ(tiff.samples_per_pixel, c.samples);
    EXPECT_EQ(tiff.photometric, c.photometric);
    EXPECT_EQ(tiff.compression, 32773);  // PackBits
    EXPECT_EQ(tiff.strip_count, 1u);
    // 2147483647 is the largest 32-bit signed value, so every row falls into the one strip.
    EXPECT_EQ(tiff.rows_per_strip, 2147483647u);
    EXPECT_EQ(tiff.planar_config, 1);
    EXPECT_EQ(tiff.orientation, 1);
    EXPECT_EQ(tiff.fill_order, 1);
    EXPECT_EQ(tiff.subfile_type, 2u);
    EXPECT_EQ(tiff.x_resolution, 96.0f);
    EXPECT_EQ(tiff.y_resolution, 72.0f);
    EXPECT_EQ(tiff.resolution_unit, RESUNIT_INCH);
    EXPECT_EQ(tiff.software, "VuzuZavarid");
    EXPECT_THAT(tiff.date_time,
                MatchesRegex("[0-9]{4}:[0-9]{2}:[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}"));
    // The stamp is the local time of writing.
    std::tm stamp{};
    ASSERT_NE(strptime(tiff.date_time.c_str(), "%Y:%m:%d %H:%M:%S", &stamp), nullptr);
    // -1 lets mktime decide from the zone whether daylight saving applied at that moment, so the
    // stamp converts back to the right second.
    stamp.tm_isdst = -1;
    const std::time_t written = std::mktime(&stamp);
    // One second of slack on each side covers the truncation of both times to whole seconds.
    EXPECT_GE(written, before - 1);
    EXPECT_LE(written, std::time(nullptr) + 1);
    if (image.HasPalette()) {
      ASSERT_EQ(tiff.color_map.size(), image.palette.size());
      for (size_t i = 0; i < image.palette.size(); ++i) {
        const Rgb& p = image.palette[i];
        // Colour map entries are 16-bit. Multiplying by 257 maps 0 to 0 and 255 to 65535,
        // repeating the byte in both halves.
        EXPECT_EQ(tiff.color_map[i],
                  (std::array<uint16_t, 3>{uint16_t(p.red * 257), uint16_t(p.green * 257),
                                           uint16_t(p.blue * 257)}))
            << i;
      }
    } else {
      EXPECT_TRUE(tiff.color_map.empty());
    }
    EXPECT_EQ(tiff.pixels, image.pixels);
  }
}

// Sets TZ for its lifetime, then restores the earlier value, or unsets TZ if there was none; tzset
// makes the C library reread TZ both times.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZone() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  // Empty when TZ was unset, so the destructor removes TZ instead of setting an empty zone.
  std::optional<std::string> old_;
};

TEST(TiffEncoder, DateTimeIsLocalTimeOnA24HourClock) {
  TimeZone zone("UTC+2");  // POSIX sign: two hours behind UTC
  // Time 0 is midnight UTC, so two hours behind it is 22:00 on the previous day; the second value
  // likewise reads two hours earlier than in UTC.
  EXPECT_EQ(TiffDateTime(0), "1969:12:31 22:00:00");
  EXPECT_EQ(TiffDateTime(1700000000), "2023:11:14 20:13:20");
}

TEST(TiffEncoder, RefusesInconsistentImagesAndUnwritablePaths) {
  test::TempDir dir;
  RasterImage bad = test::SampleImage(4, 4, 4);
  // A 4-bit image whose palette is cut to 8 entries is refused, and no file is left.
  bad.palette.resize(8);
  EXPECT_THROW(WriteTiff(bad, dir / "bad.tif"), ImageError);
  EXPECT_FALSE(std::filesystem::exists(dir / "bad.tif"));
  try {
    WriteTiff(test::SampleImage(24, 4, 4), dir / "missing/out.tif");
    ADD_FAILURE() << "written into a missing folder";
  } catch (const ImageError& error) {
    EXPECT_THAT(error.what(), HasSubstr(dir / "missing/out.tif"));
  }
}

}  // namespace
}  // namespace vz::image
