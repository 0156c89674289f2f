// Raster images of W2D streams import as IMAGE entities whose pictures the drawing holds, and
// plot as pictures with their pixels.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/dwf/dwf_canvas.h"
#include "engine/dwf/dwf_import.h"
#include "engine/dwf/dwf_pictures.h"
#include "engine/dwf/dwf_sheets.h"
#include "engine/dwf/w2d_opcodes.h"
#include "engine/image/picture_reader.h"
#include "engine/image/png_encoder.h"
#include "engine/model/structure.h"
#include "engine/render/plotter.h"
#include "engine/render/recording_canvas.h"

namespace vz::engine::dwf {
namespace {

// Little-endian, low byte first.
void Put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xff);
  s += static_cast<char>(v >> 8 & 0xff);
}
// Written as two 16-bit halves, low half first, so the result is little-endian too.
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xffff);
  Put16(s, v >> 16);
}

// A bare W2D stream holding one 2 x 2 image opcode from (1000,2000) to (5000,6000): corners
// are steps, from the current point (0,0) and from the first corner.
std::string StreamWithImage(uint16_t code, const std::vector<Rgba>& map, const std::string& data) {
  // The body is built first so that its length can be written before it.
  std::string body;
  Put16(body, code);
  Put16(body, 2);  // columns
  Put16(body, 2);  // rows
  // A first corner step of (1000,2000) from (0,0), and a second step of (4000,4000) to
  // (5000,6000), then a final 32-bit value of 7.
  for (uint32_t v : {1000u, 2000u, 4000u, 4000u, 7u}) Put32(body, v);
  // Only bitonal, Group 3X and mapped images carry a colour map: a one-byte count, then four RGBA
  // bytes per entry.
  if (code == kImageBitonalCode || code == kImageGroup3xCode || code == kImageMappedCode) {
    body += static_cast<char>(map.size());
    for (Rgba c : map) body += std::string{static_cast<char>(c.r), static_cast<char>(c.g),
                                           static_cast<char>(c.b), static_cast<char>(c.a)};
  }
  // The pixel data is prefixed by its byte length, and the closing brace ends the block.
  Put32(body, static_cast<uint32_t>(data.size()));
  body += data;
  body += '}';
  // Stream header, then the brace and 32-bit body length, then the body, then the end marker.
  std::string s = "(W2D V06.00)";
  s += '{';
  Put32(s, static_cast<uint32_t>(body.size()));
  s += body;
  s += "(EndOfDWF)";
  return s;
}

struct ImageCase {
  const char* name;
  uint16_t code;
  std::vector<Rgba> map;
  std::string data;
  // Top left and bottom right pixels.
  uint8_t top_left[3], bottom_right[3];
};

TEST(DwfImageImport, RasterImagesBecomePicturesThatPlot) {
  // Red, green, blue, then (0x10,0x20,0x30); the length is given explicitly because the bytes
  // include zeros.
  const std::string rgb{"\xff\x00\x00\x00\xff\x00\x00\x00\xff\x10\x20\x30", 12};
  const ImageCase cases[] = {
      {"RGB", kImageRgbCode, {}, rgb, {255, 0, 0}, {0x10, 0x20, 0x30}},
      {"RGBA, transparent pixels on white",
       kImageRgbaCode,
       {},
       std::string("\x00\x00\x00\xff\x00\x00\x00\xff\x00\x00\x00\xff\x00\x00\x00\x00", 16),
       {0, 0, 0},
       {255, 255, 255}},
      {"mapped", kImageMappedCode, {{0, 0, 255, 255}, {0, 255, 0, 255}},
       std::string("\x01\x00\x00\x00", 4), {0, 255, 0}, {0, 0, 255}},
      {"bitonal, rows padded to bytes", kImageBitonalCode, {{255, 255, 255, 255}, {0, 0, 0, 255}},
       std::string("\x80\x40", 2), {0, 0, 0}, {0, 0, 0}},
  };
  // RGBA: the last pixel has alpha 0 and is expected white. Mapped: indices 1,0,0,0 give green top
  // left and map entry 0, blue, bottom right. Bitonal: 0x80 sets the first bit of row 0 and 0x40
  // the second bit of row 1, both index 1, black.
  for (const ImageCase& k : cases) {
    SCOPED_TRACE(k.name);
    DwfContents contents = ReadDwfFile(StreamWithImage(k.code, k.map, k.data), "picture.w2d");
    ASSERT_EQ(contents.sheets.size(), 1u);
    model::Database db = model::NewDatabase();
    ImportedCounts counts = ImportSheets(contents, db);
    EXPECT_EQ(counts.images, 1u);
    const model::Object* image = nullptr;
    for (const model::Object& e : db.entities)
      if (e.type == "IMAGE") image = &e;
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(db.embedded_pictures.size(), 1u);
    // The held picture is decoded again to check its pixels, not just that bytes are present.
    image::RasterImage picture = image::ReadPictureBytes(db.embedded_pictures.begin()->second, "x");
    ASSERT_EQ(picture.width, 2);
    ASSERT_EQ(picture.height, 2);
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(picture.pixels[static_cast<size_t>(c)], k.top_left[c]) << c;
      EXPECT_EQ(picture.pixels[static_cast<size_t>(9 + c)], k.bottom_right[c]) << c;
    }
    // The picture fills the frame: 4000 x 4000 logical units.
    EXPECT_GT(image->Real(11), 0);
    // Codes 11 and 22 give the pixel size along x and y; they are equal because the 4000 x 4000
    // frame holds 2 x 2 pixels.
    EXPECT_NEAR(image->Real(11), image->Real(22), 1e-9);
    render::RecordingCanvas canvas;
    render::PlotLayout(db, model::LayoutsInTabOrder(db).front()->handle, {}, canvas);
    size_t pictures = 0;
    // A frame would be recorded as a polyline, so exactly one picture item shows the pixels were
    // drawn.
    for (const auto& r : canvas.items) pictures += r.kind == render::Recorded::Kind::Picture;
    EXPECT_EQ(pictures, 1u) << "the picture is drawn, not its frame";
  }
}

TEST(DwfImageImport, AnImageOfAFormatNotReadShowsItsFrame) {
  // Group 3X: its IMAGE stays, its picture is not held.
  DwfContents contents = ReadDwfFile(
      StreamWithImage(kImageGroup3xCode, {{255, 255, 255, 255}, {0, 0, 0, 255}}, "\x01\x02"),
      "g3.w2d");
  model::Database db = model::NewDatabase();
  EXPECT_EQ(ImportSheets(contents, db).images, 1u);
  EXPECT_TRUE(db.embedded_pictures.empty());
  render::RecordingCanvas canvas;
  render::PlotLayout(db, model::LayoutsInTabOrder(db).front()->handle, {}, canvas);
  size_t frames = 0;
  for (const auto& r : canvas.items) frames += r.kind == render::Recorded::Kind::Polyline;
  // With no picture held, the plot falls back to one polyline outlining the image.
  EXPECT_EQ(frames, 1u);
}

TEST(DwfImageImport, DrawingImagesWriteAsW2dImagesAndComeBack) {
  namespace fs = std::filesystem;
  // The process id keeps concurrent test runs from sharing the file.
  const fs::path png = fs::temp_directory_path() / ("vz-dwf-image-" + std::to_string(::getpid()) + ".png");
  image::RasterImage picture;
  picture.width = 3;
  picture.height = 2;
  // 3 x 2 RGB pixels, 18 bytes in row order.
  picture.pixels = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90};
  image::WritePng(picture, png.string());
  model::Database db = model::NewDatabase();
  model::Object def;
  def.type = "IMAGEDEF";
  def.handle = db.NewHandle();
  // The definition gives the file path (group 1) and the pixel size 3 x 2 (groups 10 and 20).
  def.tags = {model::Tag::Text(1, png.string()), model::Tag::Real(10, 3), model::Tag::Real(20, 2)};
  db.objects.push_back(def);
  model::Object image;
  image.type = "IMAGE";
  image.handle = db.NewHandle();
  // Inserted at (10,10) with a U vector (5,0) and a V vector (0,5), 3 x 2 pixels in size, linked
  // to its definition through group 340.
  image.tags = {model::Tag::Text(8, "0"), model::Tag::Real(10, 10), model::Tag::Real(20, 10),
                model::Tag::Real(11, 5), model::Tag::Real(21, 0), model::Tag::Real(12, 0),
                model::Tag::Real(22, 5), model::Tag::Real(13, 3), model::Tag::Real(23, 2),
                model::Tag::Handle(340, def.handle), model::Tag::Int(70, 7)};
  db.entities.push_back(image);
  DwfCanvas canvas(PageDescription{});
  render::PlotLayout(db, model::LayoutsInTabOrder(db).front()->handle, {}, canvas);
  // Removed right after plotting; the reads below get their pixels from the written bytes, not the
  // file.
  fs::remove(png);
  for (W2dEncoding encoding : {W2dEncoding::kBinary, W2dEncoding::kCompressed, W2dEncoding::kAscii}) {
    SCOPED_TRACE(static_cast<int>(encoding));
    std::string bytes = WriteDwfFile({SheetOf("sheet", canvas, {})}, encoding, 55);
    model::Database back = model::NewDatabase();
    ImportedCounts counts = ImportSheets(ReadDwfFile(bytes, "back.dwf"), back);
    EXPECT_EQ(counts.images, 1u);
    ASSERT_EQ(back.embedded_pictures.size(), 1u);
    image::RasterImage got = image::ReadPictureBytes(back.embedded_pictures.begin()->second, "x");
    EXPECT_EQ(got.width, 3);
    EXPECT_EQ(got.height, 2);
    EXPECT_EQ(got.pixels, picture.pixels);
    // The frame keeps its proportions: 15 x 10 (3 x 2 pixels of 5).
    for (const model::Object& e : back.entities) {
      if (e.type != "IMAGE") continue;
      // U length times columns over V length times rows: 5·3/(5·2) = 15/10 = 1.5.
      EXPECT_NEAR(e.Real(11) * e.Real(13) / (e.Real(22) * e.Real(23)), 1.5, 1e-3);
    }
  }
}

}  // namespace
}  // namespace vz::engine::dwf
