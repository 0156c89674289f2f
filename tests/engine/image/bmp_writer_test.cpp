/*
 * Tests EncodeBmp and WriteBmpFile by encoding sample Bitmaps of every depth, reading them back
 * with ReadBmp and checking a few header fields directly in the bytes. Bitmaps that are
 * inconsistent, and paths that cannot be written, must raise an ImageError with a telling message.
 */
#include "engine/image/bmp_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/image/bmp_reader.h"
#include "engine/image/image_error.h"
#include "library_readers.h"
#include "support/temp_dir.h"

namespace vz::image {
namespace {

using ::testing::HasSubstr;

// Little-endian read of a header field, matching how BMP stores its integers.
uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
         uint32_t{b[at + 3]} << 24;
}

// A 5 x 3 bitmap (odd width, so rows need padding). At 16 bits every channel value is one that
// five bits hold exactly, so the round trip must give it back unchanged.
Bitmap Sample(int bits) {
  Bitmap b;
  b.width = 5;
  b.height = 3;
  b.bits_per_pixel = bits;
  b.x_pixels_per_metre = 3780;
  b.y_pixels_per_metre = 2835;
  if (b.HasPalette()) {
    // Palettes of 2, 11 and 256 colours. The 4-bit case uses 11 of its 16 possible entries, so a
    // partial palette must round-trip.
    const int colors = bits == 1 ? 2 : bits == 4 ? 11 : 256;
    for (int i = 0; i < colors; ++i) {
      b.palette.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)});
    }
    // 15 indices, one per pixel; the % colors keeps each one inside the palette.
    for (int i = 0; i < 15; ++i) b.pixels.push_back(uint8_t((i * 7 + 3) % colors));
    return b;
  }
  // Each value is what a 5-bit channel scales back to; for example, 16 of 31 gives 132.
  static constexpr uint8_t kFiveBitExact[] = {0, 8, 66, 132, 197, 255};
  for (int i = 0; i < 45; ++i) {
    // 45 bytes are 15 pixels of red, green and blue. At the other depths, i * 29 + 1 wraps past
    // 255 to give varied values.
    b.pixels.push_back(bits == 16 ? kFiveBitExact[(i * 5 + i / 3) % 6] : uint8_t(i * 29 + 1));
  }
  return b;
}

TEST(BmpWriter, RoundTripsEveryDepth) {
  for (int bits : {1, 4, 8, 16, 24, 32}) {
    SCOPED_TRACE(bits);
    const Bitmap original = Sample(bits);
    const std::vector<uint8_t> bytes = EncodeBmp(original);
    EXPECT_EQ(ReadBmp(bytes, "round.bmp"), original);
    EXPECT_EQ(U32At(bytes, 2), bytes.size());  // file size
    EXPECT_EQ(U32At(bytes, 30), 0u);           // no compression, no masks
    // The field at 46 is the colour count, which must equal the palette size, or 0 for true
    // colour.
    EXPECT_EQ(U32At(bytes, 46), original.palette.size());
  }
}

TEST(BmpWriter, ThirtyTwoBitPixelsHaveAZeroFourthByte) {
  const std::vector<uint8_t> bytes = EncodeBmp(Sample(32));
  const uint32_t offset = U32At(bytes, 10);
  // Width 5 at four bytes per pixel makes 20-byte rows with no padding, so every fourth byte from
  // the pixel offset is a pixel's fourth byte.
  for (size_t at = offset + 3; at < bytes.size(); at += 4) ASSERT_EQ(bytes[at], 0) << at;
}

TEST(BmpWriter, WritesTheFileAndRefusesInconsistentBitmaps) {
  test::TempDir dir;
  WriteBmpFile(Sample(8), dir / "out.bmp");
  EXPECT_EQ(ReadBmpFile(dir / "out.bmp"), Sample(8));

  struct Bad {
    const char* name;
    std::function<void(Bitmap&)> change;
    const char* about;
  };
  // Each case starts from Sample(8): 5 x 3 pixels of one byte each, with indices up to 101.
  // Dropping one pixel leaves 14 of the 15 bytes, and a 4-colour palette is too small for those
  // indices.
  const Bad bad[] = {
      {"depth 2", [](Bitmap& b) { b.bits_per_pixel = 2; }, "2 bits per pixel"},
      {"no width", [](Bitmap& b) { b.width = 0; }, "0 x 3 pixels"},
      {"pixels missing", [](Bitmap& b) { b.pixels.pop_back(); }, "14 bytes, 15 expected"},
      {"no palette", [](Bitmap& b) { b.palette.clear(); }, "palette of 0 colours"},
      {"index past the palette", [](Bitmap& b) { b.palette.resize(4); }, "of a palette of 4"},
  };
  for (const Bad& c : bad) {
    SCOPED_TRACE(c.name);
    Bitmap b = Sample(8);
    c.change(b);
    try {
      WriteBmpFile(b, dir / "bad.bmp");
      ADD_FAILURE() << "written";
    } catch (const ImageError& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.about));
    }
  }
  try {
    // Writing into a folder that does not exist must fail with the full path in the message.
    WriteBmpFile(Sample(24), dir / "no-such-folder/out.bmp");
    ADD_FAILURE() << "written into a missing folder";
  } catch (const ImageError& error) {
    EXPECT_THAT(error.what(), HasSubstr(dir / "no-such-folder/out.bmp"));
  }
}

}  // namespace
}  // namespace vz::image
