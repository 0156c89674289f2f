/*
 * Tests ReadBmp and ReadBmpFile by building BMP files in memory with BmpFixture, reading them back
 * and comparing every field of the resulting Bitmap. One table of well-formed files covers each
 * bit depth, header size and row order. A second table of damaged files requires an ImageError
 * whose message starts with the name passed in and the byte offset of the fault, and contains a
 * given phrase. Expected pixels are top row first: red, green, blue for true colour, and one
 * palette index per pixel otherwise.
 */
#include "engine/image/bmp_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "bmp_fixture.h"
#include "engine/image/image_error.h"
#include "support/temp_dir.h"

namespace vz::image {
namespace {

using test::BmpFixture;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// One well-formed file and what ReadBmp must make of it. The expected height is always positive,
// even where the file stores a negative one.
struct ReadCase {
  const char* name;
  BmpFixture file;
  int bits;
  int32_t width;
  int32_t height;
  std::vector<Rgb> palette;
  std::vector<uint8_t> pixels;  // top row first
};

std::vector<ReadCase> ReadCases() {
  std::vector<ReadCase> cases;
  {
    BmpFixture f;  // bottom row first
    f.rows = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}};
    // Each pixel is stored blue, green, red, so file bytes 1, 2, 3 come out as 3, 2, 1. The second
    // file row is the top one, so it comes first.
    cases.push_back(
        {"24 bits bottom-up", f, 24, 2, 2, {}, {9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}});
    // A negative height marks the rows as top row first. The same bytes then keep file order, and
    // the Bitmap height stays 2.
    f.height = -2;
    cases.push_back({"24 bits top-down", f, 24, 2, 2, {}, {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}});
  }
  {
    BmpFixture f;
    f.bits = 16;
    f.width = 4;
    f.height = 1;
    // These are little-endian pixels 0x7C00, 0x03E0, 0x001F and 0x4210. Without masks each channel
    // has 5 bits, so a full channel gives 255 and a channel value of 16 of 31 gives 132.
    f.rows = {{0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0x10, 0x42}};
    cases.push_back(
        {"16 bits 5-5-5", f, 16, 4, 1, {}, {255, 0, 0, 0, 255, 0, 0, 0, 255, 132, 132, 132}});
    // Compression 3 means the file carries colour masks, here 5 bits red, 6 green and 5 blue.
    f.compression = 3;
    f.masks = {0xF800, 0x07E0, 0x001F};
    // Pixel 0x8410 has red and blue of 16 of 31, which gives 132, and green of 32 of 63, which
    // gives 130.
    f.rows = {{0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0x10, 0x84}};
    cases.push_back({"16 bits 5-6-5 masks after the header",
                     f,
                     16,
                     4,
                     1,
                     {},
                     {255, 0, 0, 0, 255, 0, 0, 0, 255, 132, 130, 132}});
    f.header_size = 52;  // masks inside the header
    // The expected pixels match the previous case, so the masks are found whether they sit after a
    // 40-byte header or inside a 52-byte one.
    cases.push_back({"16 bits 5-6-5 masks in a 52-byte header",
                     f,
                     16,
                     4,
                     1,
                     {},
                     {255, 0, 0, 0, 255, 0, 0, 0, 255, 132, 130, 132}});
  }
  {
    BmpFixture f;
    f.bits = 32;
    f.height = 1;
    f.rows = {{1, 2, 3, 0xAB, 4, 5, 6, 0xCD}};  // the fourth byte is dropped
    // Without masks the four bytes are blue, green, red and an ignored byte.
    cases.push_back({"32 bits", f, 32, 2, 1, {}, {3, 2, 1, 6, 5, 4}});
    f.header_size = 124;
    f.compression = 3;
    // With these masks the little-endian word 0xAB030201 gives red 1, green 2 and blue 3, so the
    // bytes keep their order this time. The top byte falls under the fourth mask and does not
    // appear in the pixels.
    f.masks = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000};
    cases.push_back({"32 bits masks in a 124-byte header", f, 32, 2, 1, {}, {1, 2, 3, 4, 5, 6}});
  }
  {
    BmpFixture f;
    f.header_size = 108;
    f.bits = 8;
    f.width = 3;
    f.height = 2;
    f.colors_used = 3;
    // colors_used 3 asks for exactly three entries, and 0xFF0000 is expected back as red 255.
    f.palette = {0xFF0000, 0x00FF00, 0x0000FF};
    f.rows = {{0, 1, 2}, {2, 2, 0}};
    // Pixel values here are palette indices; the second file row {2, 2, 0} is the top one.
    cases.push_back({"8 bits, 3-colour palette, 108-byte header",
                     f,
                     8,
                     3,
                     2,
                     {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}},
                     {2, 2, 0, 0, 1, 2}});
  }
  {
    BmpFixture f;
    f.header_size = 56;
    f.bits = 4;
    f.width = 3;
    f.height = 1;
    f.colors_used = 16;
    // Entry i has every channel equal to i * 0x11, that is i * 17, which matches the expected
    // palette built below.
    for (uint32_t i = 0; i < 16; ++i) f.palette.push_back(i * 0x111111);
    // Pixels take the high nibble first: 0xF1 gives 15 and 1, and 0x70 gives 7. Its low nibble
    // lies past width 3.
    f.rows = {{0xF1, 0x70}};
    std::vector<Rgb> palette;
    for (uint8_t i = 0; i < 16; ++i)
      palette.push_back({uint8_t(i * 17), uint8_t(i * 17), uint8_t(i * 17)});
    cases.push_back({"4 bits odd width", f, 4, 3, 1, palette, {15, 1, 7}});
  }
  {
    BmpFixture f;
    f.bits = 1;
    f.width = 10;
    f.height = 1;
    f.palette = {0x000000, 0xFFFFFF};  // colors_used 0: the full two colours
    // Ten pixels at one bit each, most significant bit first: 1, 0, 1, 1, 0, 0, 0, 0 from the
    // first byte and 0, 1 from the top of the second.
    f.rows = {{0b10110000, 0b01000000}};
    // The headers end at 54 and the two-colour palette at 62, so the pixels start six bytes later.
    f.pixel_offset = 14 + 40 + 8 + 6;  // a gap before the pixels is allowed
    cases.push_back({"1 bit across a byte, gap before the pixels",
                     f,
                     1,
                     10,
                     1,
                     {{0, 0, 0}, {255, 255, 255}},
                     {1, 0, 1, 1, 0, 0, 0, 0, 0, 1}});
  }
  return cases;
}

// No case sets a resolution, so the expected 2835 and 3780 come from what BmpFixture writes when
// left alone.
TEST(BmpReader, ReadsEachDepthHeaderAndRowOrder) {
  for (const ReadCase& c : ReadCases()) {
    SCOPED_TRACE(c.name);
    const Bitmap b = ReadBmp(c.file.Build(), "case.bmp");
    EXPECT_EQ(b.bits_per_pixel, c.bits);
    EXPECT_EQ(b.width, c.width);
    EXPECT_EQ(b.height, c.height);
    EXPECT_EQ(b.palette, c.palette);
    EXPECT_THAT(b.pixels, ElementsAreArray(c.pixels));
    EXPECT_EQ(b.x_pixels_per_metre, 2835);
    EXPECT_EQ(b.y_pixels_per_metre, 3780);
  }
}

// offset is the byte position the message must name; about is a phrase it must contain.
struct Damage {
  const char* name;
  std::vector<uint8_t> bytes;
  uint64_t offset;    // where the error points
  const char* about;  // part of the message
};

// Takes the fixture by value, so each damaged case starts from an unchanged copy of its base.
std::vector<uint8_t> Patched(BmpFixture f, const std::function<void(BmpFixture&)>& change) {
  change(f);
  return f.Build();
}

// Keeps the first size bytes of a copy.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

// Overwrites four bytes at at with value, least significant byte first, as BMP stores its
// integers.
std::vector<uint8_t> WithU32(std::vector<uint8_t> bytes, size_t at, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
  return bytes;
}

// One damaged file per fault, each of which must give a clear error and nothing else.
std::vector<Damage> Crashers() {
  // The base is a 24-bit 2 x 2 file: 54 bytes of headers and two rows of 6 bytes padded to 8,
  // making 70 bytes in all.
  BmpFixture good;
  good.rows = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}};
  // An 8-bit file with a two-colour palette, whose pixels start at 54 + 8 = 62.
  BmpFixture palette8 = good;
  palette8.bits = 8;
  palette8.palette = {0x000000, 0xFFFFFF};
  palette8.colors_used = 2;
  palette8.rows = {{0, 1}, {1, 0}};
  // With compression 3 the masks follow the headers at 54, 58 and 62. A fault in red therefore
  // points at 54, and one in green at 58.
  BmpFixture masked16 = good;
  masked16.bits = 16;
  masked16.compression = 3;
  masked16.masks = {0xF800, 0x07E0, 0x001F};
  masked16.rows = {{1, 2, 3, 4}, {5, 6, 7, 8}};
  const std::vector<uint8_t> bytes = good.Build();
  const uint32_t max = std::numeric_limits<uint32_t>::max();

  // Offsets name the field at fault: 10 is the pixel offset, 14 the header size, 18 the width, 22
  // the height, 26 the planes, 28 the bits, 30 the compression and 46 the colours used. Faults in
  // the data point at the start of the masks, palette or pixels. A pixel offset past the end is
  // reported at that offset itself, with 0 bytes there. Cutting one byte leaves 15 of the 16 pixel
  // bytes.
  return {
      {"empty file", {}, 0, "signature"},
      {"not a BMP", {'P', 'K', 3, 4, 0, 0}, 0, "not a BMP"},
      {"signature only", Cut(bytes, 2), 0, "file header"},
      {"info header cut short", Cut(bytes, 30), 14, "info header"},
      {"12-byte header", Patched(good, [](auto& f) { f.header_size = 12; }), 14, "header size 12"},
      {"huge header size", WithU32(bytes, 14, max), 14, "header size 4294967295"},
      {"zero width", Patched(good, [](auto& f) { f.width = 0; }), 18, "width 0"},
      {"negative width", Patched(good, [](auto& f) { f.width = -2; }), 18, "width -2"},
      {"zero height", Patched(good, [](auto& f) { f.height = 0; }), 22, "height 0"},
      {"lowest height",
       Patched(good, [](auto& f) { f.height = std::numeric_limits<int32_t>::min(); }), 22,
       "height -2147483648"},
      {"huge dimensions", Patched(good, [](auto& f) { f.width = f.height = 0x7FFFFFFF; }), 54,
       "bytes of pixel data"},
      {"huge top-down 32 bits",
       Patched(good,
               [](auto& f) {
                 f.bits = 32;
                 f.width = 0x7FFFFFFF;
                 // A negative height only flips the row order. 0x7FFFFFFF rows of 0x7FFFFFFF
                 // four-byte pixels still far exceed the file.
                 f.height = -0x7FFFFFFF;
               }),
       54, "bytes of pixel data"},
      {"huge 1-bit row",
       Patched(palette8,
               [](auto& f) {
                 f.bits = 1;
                 // At one bit per pixel a row of 0x7FFFFFFF pixels, padded to four bytes, needs
                 // 268435456 bytes from offset 62.
                 f.width = 0x7FFFFFFF;
                 f.height = 1;
               }),
       62, "bytes of pixel data"},
      {"two planes", Patched(good, [](auto& f) { f.planes = 2; }), 26, "plane count 2"},
      {"7 bits per pixel", Patched(good, [](auto& f) { f.bits = 7; }), 28, "bits per pixel 7"},
      {"run-length compressed", Patched(palette8, [](auto& f) { f.compression = 1; }), 30,
       "run-length"},
      {"masks at 24 bits",
       Patched(good,
               [](auto& f) {
                 f.compression = 3;
                 // Masks at 24 bits are refused at the compression field, not at the masks
                 // themselves.
                 f.masks = {0xFF0000, 0xFF00, 0xFF};
               }),
       30, "compression 3"},
      {"unknown compression", Patched(good, [](auto& f) { f.compression = 99; }), 30,
       "compression 99"},
      {"empty mask", Patched(masked16, [](auto& f) { f.masks[1] = 0; }), 58, "mask 0x00000000"},
      {"mask wider than the pixel", Patched(masked16, [](auto& f) { f.masks[0] = 0x1F800; }), 54,
       "wider"},
      {"mask in pieces", Patched(masked16, [](auto& f) { f.masks[1] = 0x0505; }), 58, "one run"},
      {"masks cut off", Cut(masked16.Build(), 58), 54, "colour masks"},
      {"too many palette colours", Patched(palette8, [](auto& f) { f.colors_used = 300; }), 46,
       "300 palette colours"},
      {"too many for 4 bits",
       Patched(palette8,
               [](auto& f) {
                 f.bits = 4;
                 // Four bits address at most 16 colours, so 17 is refused.
                 f.colors_used = 17;
               }),
       46, "17 palette colours"},
      {"palette cut off",
       Patched(palette8,
               [](auto& f) {
                 f.colors_used = 256;
                 // 256 colours need 1024 palette bytes from offset 54, more than the file holds
                 // once the rows are gone.
                 f.rows.clear();
               }),
       54, "palette"},
      {"pixel offset past the end", WithU32(bytes, 10, max), max, "the file has 0"},
      {"pixel offset in the header", Patched(good, [](auto& f) { f.pixel_offset = 10; }), 10,
       "inside the headers"},
      {"pixel offset in the palette", Patched(palette8, [](auto& f) { f.pixel_offset = 58; }), 10,
       "inside the headers and palette"},
      {"last row one byte short", Cut(bytes, bytes.size() - 1), 54, "the file has 15"},
  };
}

// Exceptions of any type other than ImageError are not caught here and fail the test.
TEST(BmpReader, DamagedFilesFailCleanlyNamingFileAndOffset) {
  for (const Damage& d : Crashers()) {
    SCOPED_TRACE(d.name);
    try {
      ReadBmp(d.bytes, "damaged.bmp");
      ADD_FAILURE() << "read without error";
    } catch (const ImageError& error) {
      // Messages take the form "name: offset N: text", where name is the one passed to ReadBmp.
      EXPECT_THAT(error.what(),
                  StartsWith("damaged.bmp: offset " + std::to_string(d.offset) + ": "));
      EXPECT_THAT(error.what(), HasSubstr(d.about));
    }
  }
}

// ReadBmpFile must start its messages with the path it was given, both when the file cannot be
// opened and when its bytes are damaged.
TEST(BmpReader, FileErrorsNameThePath) {
  test::TempDir dir;
  try {
    ReadBmpFile(dir / "missing.bmp");
    ADD_FAILURE() << "read a missing file";
  } catch (const ImageError& error) {
    EXPECT_THAT(error.what(), StartsWith(dir / "missing.bmp"));
  }
  // Ten bytes of 'x' fail at the signature, so the offset is 0.
  const std::string bytes(10, 'x');
  try {
    ReadBmpFile(dir.WriteFile("junk.bmp", bytes));
    ADD_FAILURE() << "read a damaged file";
  } catch (const ImageError& error) {
    EXPECT_THAT(error.what(), StartsWith(dir / "junk.bmp" + ": offset 0: "));
  }
}

}  // namespace
}  // namespace vz::image
