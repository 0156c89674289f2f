// Raster images of W2D streams import as IMAGE entities whose pictures the drawing holds, and
// plot as pictures with their pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/dwf/dwf_import.h"
#include "engine/dwf/dwf_pictures.h"
#include "engine/dwf/dwf_sheets.h"
#include "engine/dwf/w2d_opcodes.h"
#include "engine/image/picture_reader.h"
#include "engine/model/structure.h"
#include "engine/render/plotter.h"
#include "engine/render/recording_canvas.h"

namespace vz::engine::dwf {
namespace {

void Put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xff);
  s += static_cast<char>(v >> 8 & 0xff);
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xffff);
  Put16(s, v >> 16);
}

// A bare W2D stream holding one 2 x 2 image opcode from (1000,2000) to (5000,6000).
std::string StreamWithImage(uint16_t code, const std::vector<Rgba>& map, const std::string& data) {
  std::string body;
  Put16(body, code);
  Put16(body, 2);  // columns
  Put16(body, 2);  // rows
  for (uint32_t v : {1000u, 2000u, 5000u, 6000u, 7u}) Put32(body, v);
  if (code == kImageBitonalCode || code == kImageGroup3xCode || code == kImageMappedCode) {
    body += static_cast<char>(map.size());
    for (Rgba c : map) body += std::string{static_cast<char>(c.r), static_cast<char>(c.g),
                                           static_cast<char>(c.b), static_cast<char>(c.a)};
  }
  Put32(body, static_cast<uint32_t>(data.size()));
  body += data;
  body += '}';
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
    image::RasterImage picture = image::ReadPictureBytes(db.embedded_pictures.begin()->second, "x");
    ASSERT_EQ(picture.width, 2);
    ASSERT_EQ(picture.height, 2);
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(picture.pixels[static_cast<size_t>(c)], k.top_left[c]) << c;
      EXPECT_EQ(picture.pixels[static_cast<size_t>(9 + c)], k.bottom_right[c]) << c;
    }
    // The picture fills the frame: 4000 x 4000 logical units.
    EXPECT_GT(image->Real(11), 0);
    EXPECT_NEAR(image->Real(11), image->Real(22), 1e-9);
    render::RecordingCanvas canvas;
    render::PlotLayout(db, model::LayoutsInTabOrder(db).front()->handle, {}, canvas);
    size_t pictures = 0;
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
  EXPECT_EQ(frames, 1u);
}

}  // namespace
}  // namespace vz::engine::dwf
