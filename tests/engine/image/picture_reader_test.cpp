/*
 * Writes the same sample images as PNG, JPEG, TIFF and BMP under names that share one neutral
 * extension. It reads each one back with ReadPicture and compares every byte, then checks that
 * damaged, foreign and absent files raise ImageError. Palette sources come back expanded to three
 * bytes per pixel, so each expected byte is looked up through the source palette. JPEG may differ
 * by up to 16 per channel, and every other kind must match exactly.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "encoder_samples.h"
#include "engine/image/bmp_writer.h"
#include "engine/image/image_error.h"
#include "engine/image/jpeg_encoder.h"
#include "engine/image/picture_reader.h"
#include "engine/image/png_encoder.h"
#include "engine/image/tiff_encoder.h"
#include "support/temp_dir.h"

namespace vz::image {
namespace {

TEST(PictureReaderTest, ReadsEachKindAsTrueColourByItsFirstBytes) {
  test::TempDir dir;
  const RasterImage rgb = test::SampleImage(24, 64, 48);  // gentle steps for JPEG
  const RasterImage palette = test::SampleImage(8, 7, 5);
  struct Case {
    const char* name;
    std::string path;
    const RasterImage* source;
    int tolerance;  // per channel; JPEG is lossy
  };
  // Names that do not tell the kind: the reader goes by content.
  WritePng(rgb, dir / "a.dat");
  WriteJpeg(rgb, dir / "b.dat");
  WriteTiff(rgb, dir / "c.dat");
  WritePng(palette, dir / "d.dat");
  // The BMP copies the palette image's size, colours and index bytes, so both palette cases share
  // one expected image.
  Bitmap bmp;
  bmp.width = palette.width;
  bmp.height = palette.height;
  bmp.bits_per_pixel = 8;
  for (const Rgb& c : palette.palette) bmp.palette.push_back(c);
  bmp.pixels = palette.pixels;
  WriteBmpFile(bmp, dir / "e.dat");
  const Case cases[] = {
      {"PNG", dir / "a.dat", &rgb, 0},       {"JPEG", dir / "b.dat", &rgb, 16},
      {"TIFF", dir / "c.dat", &rgb, 0},      {"palette PNG", dir / "d.dat", &palette, 0},
      {"palette BMP", dir / "e.dat", &palette, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RasterImage got = ReadPicture(c.path);
    ASSERT_EQ(got.width, c.source->width);
    ASSERT_EQ(got.height, c.source->height);
    ASSERT_EQ(got.bits_per_pixel, 24);
    // A palette source has one index byte per pixel and the result has three colour bytes, so the
    // 7 x 5 image must give 105 bytes; a true-colour source keeps its byte count.
    ASSERT_EQ(got.pixels.size(), c.source->pixels.size() * (c.source->HasPalette() ? 3 : 1));
    for (size_t i = 0; i < got.pixels.size(); ++i) {
      int want;
      if (c.source->HasPalette()) {
        // Byte i belongs to pixel i / 3 and to channel i % 3 in red, green, blue order: byte 7 is
        // the green of pixel 2.
        const Rgb& p = c.source->palette[c.source->pixels[i / 3]];
        want = i % 3 == 0 ? p.red : i % 3 == 1 ? p.green : p.blue;
      } else {
        want = c.source->pixels[i];
      }
      // A tolerance of 0 demands the exact byte; only the lossy JPEG case allows a difference.
      ASSERT_LE(std::abs(got.pixels[i] - want), c.tolerance) << "byte " << i;
    }
  }
}

TEST(PictureReaderTest, BrokenOrUnknownFilesFailNamingTheFile) {
  test::TempDir dir;
  WritePng(test::SampleImage(24, 40, 30), dir / "full.png");
  std::string png;
  {
    // Only the first 4096 bytes are kept, and half of them are written as cut.png, a PNG that ends
    // early.
    FILE* f = std::fopen((dir / "full.png").c_str(), "rb");
    char buf[4096];
    size_t n = std::fread(buf, 1, sizeof buf, f);
    std::fclose(f);
    png.assign(buf, n);
  }
  const std::string cut = dir.WriteFile("cut.png", png.substr(0, png.size() / 2));
  const std::string text = dir.WriteFile("notes.png", "just some words");
  const std::string jpeg_head = dir.WriteFile("head.jpg", std::string("\xFF\xD8\xFF\xE0", 4));
  // Each path must raise ImageError whose message holds the full path: a cut PNG, plain text under
  // a .png name, a file of four bytes only, and a path with no file at all.
  for (const std::string& path : {cut, text, jpeg_head, dir / "missing.png"}) {
    SCOPED_TRACE(path);
    try {
      ReadPicture(path);
      // This is reached only when ReadPicture returns normally, which counts as a failure.
      ADD_FAILURE() << "no error";
    } catch (const ImageError& e) {
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace vz::image
