// OLE2FRAME read from DWG: its tags code by code as the drawing's DXF twin holds them (the
// OLE data whole in 310 tags), and the same tags after writing DWG 2004, 2000 and R14 and reading
// back; DXF and DWG of releases without the kind (and DWG 2007, for now) leave it out and
// count it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dwg_files.h"
#include "twin_tags.h"
#include "engine/dwg/dwg_database.h"
#include "engine/dwg/dwg_writer.h"
#include "engine/dxf/dxf_reader.h"
#include "engine/dxf/dxf_writer.h"
#include "engine/model/ole_frame.h"

namespace vz::engine::dwg {
namespace {

using model::Object;
using model::Tag;

constexpr const char* kDrawing = "libredwg/dwg/2000/TS1.dwg";
constexpr const char* kTwin = "libredwg/dxf/2000/TS1.dxf";

const Object* Frame(const model::Database& db) {
  for (const Object& e : db.entities)
    if (e.type == "OLE2FRAME") return &e;
  for (const auto& b : db.blocks)
    for (const Object& e : b.entities)
      if (e.type == "OLE2FRAME") return &e;
  return nullptr;
}

// From the AcDbOle2Frame marker to the extended data, the 310 tags joined into one (how
// many bytes a tag carries is the writer's choice).
std::vector<Tag> OwnTags(const Object& o) {
  std::vector<Tag> out;
  bool own = false;
  for (size_t i = 0; i < o.XDataBegin(); ++i) {
    const Tag& t = o.tags[i];
    own = own || (t.code == 100 && t.text == "AcDbOle2Frame");
    if (!own) continue;
    if (t.code == 310 && !out.empty() && out.back().code == 310)
      out.back().text += t.text;
    else
      out.push_back(t);
  }
  return out;
}

model::Database ReadDrawing() {
  DwgReadResult r = ReadDwgDatabase(test::ReadFile(test::CorpusDir() + kDrawing), kDrawing, false);
  EXPECT_EQ(r.kept, 0);
  return std::move(r.database);
}

TEST(Ole2Frame, HoldsTheTwinsTagsInOrder) {
  const model::Database dwg = ReadDrawing();
  const model::Database dxf =
      dxf::ReadDxf(dxf::ReadFileBytes(test::CorpusDir() + kTwin), kTwin, {}).database;
  const Object* got = Frame(dwg);
  const Object* want = Frame(dxf);
  ASSERT_NE(got, nullptr);
  ASSERT_NE(want, nullptr);
  EXPECT_EQ(got->handle, want->handle);
  EXPECT_EQ(test::FirstDifference(OwnTags(*got), OwnTags(*want), test::TextCase::Exact), "");
  EXPECT_EQ(model::OleData(*got).size(), static_cast<size_t>(got->Int(90)));
}

TEST(Ole2Frame, WrittenAndReadBackWhole) {
  const model::Database dwg = ReadDrawing();
  const Object* frame = Frame(dwg);
  ASSERT_NE(frame, nullptr);
  for (model::Release release :
       {model::Release::R2000, model::Release::R14, model::Release::R2004}) {
    SCOPED_TRACE(model::ReleaseName(release));
    const DwgWriteResult w = WriteDwg(dwg, release);
    EXPECT_EQ(w.left_out.count("OLE2FRAME"), 0u);
    DwgReadResult r = ReadDwgDatabase(w.bytes, "written", false);
    const Object* back = Frame(r.database);
    ASSERT_NE(back, nullptr);
    // R14 has no byte after the data (73).
    std::vector<Tag> want = OwnTags(*frame);
    if (release == model::Release::R14)
      std::erase_if(want, [](const Tag& t) { return t.code == 73; });
    EXPECT_EQ(test::FirstDifference(OwnTags(*back), want, test::TextCase::Exact), "");
  }
  // DXF R14 holds it; R13 and R12 (DXF and DWG) have no such kind: left out, counted.
  const std::string r14 = dxf::WriteDxf(dwg, model::Release::R14);
  const model::Database r14_back = dxf::ReadDxf(r14, "r14", {}).database;
  const Object* back = Frame(r14_back);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(model::OleData(*back), model::OleData(*frame));
  for (int code : {10, 20, 11, 21}) EXPECT_EQ(back->Real(code), frame->Real(code)) << code;
  EXPECT_EQ(WriteDwg(dwg, model::Release::R13).left_out.at("of kinds R13 does not hold"), 1);
  EXPECT_EQ(WriteDwg(dwg, model::Release::R2007).left_out.at("OLE2FRAME"), 1);
  dxf::WriteReport report;
  const std::string r12 = dxf::WriteDxf(dwg, model::Release::R12, &report);
  EXPECT_EQ(Frame(dxf::ReadDxf(r12, "r12", {}).database), nullptr);
  EXPECT_GE(report.dropped_entities, 1);
}

TEST(Ole2Frame, HeaderCorners) {
  // Two bytes, then four corners of three doubles; shorter data have no header.
  std::vector<uint8_t> data(model::kOleFrameHeaderSize, 0);
  const double values[] = {1, 9, 0, 5, 9, 0, 5, 2, 0, 1, 2, 0};
  for (size_t i = 0; i < 12; ++i) std::memcpy(&data[2 + 8 * i], &values[i], 8);
  model::OleFrameHeader h = model::ReadOleFrameHeader(data);
  ASSERT_TRUE(h.ok);
  EXPECT_EQ(h.upper_left.x, 1);
  EXPECT_EQ(h.upper_left.y, 9);
  EXPECT_EQ(h.lower_right.x, 5);
  EXPECT_EQ(h.lower_right.y, 2);
  EXPECT_EQ(h.lower_left.y, 2);
  data.pop_back();
  EXPECT_FALSE(model::ReadOleFrameHeader(data).ok);
}

}  // namespace
}  // namespace vz::engine::dwg
