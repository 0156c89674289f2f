// Multi-line attributes of 2018 files: read from DWG they hold, code by code and in order,
// the tags of the same records in the drawing's DXF twin (the embedded MTEXT included); saved
// to a release before 2018 (DXF, DWG) they become one-line attributes with their text.
#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "dwg_files.h"
#include "twin_tags.h"
#include "engine/dwg/dwg_database.h"
#include "engine/dwg/dwg_writer.h"
#include "engine/dxf/dxf_reader.h"
#include "engine/dxf/dxf_writer.h"
#include "engine/model/multiline_attribute.h"

namespace vz::engine::dwg {
namespace {

using model::Object;
using model::Tag;

constexpr const char* kDrawing = "acadsharp-samples/dwg/sample_AC1032.dwg";
constexpr const char* kTwin = "acadsharp-samples/dxf/sample_AC1032_ascii.dxf";

// Every ATTRIB and ATTDEF of a database (entities and block contents), by handle.
std::unordered_map<uint64_t, const Object*> Attributes(const model::Database& db) {
  std::unordered_map<uint64_t, const Object*> out;
  auto take = [&](const std::vector<Object>& list) {
    for (const Object& e : list)
      if (e.type == "ATTRIB" || e.type == "ATTDEF") out[e.handle] = &e;
  };
  take(db.entities);
  for (const auto& b : db.blocks) take(b.entities);
  return out;
}

// The multi-line part of an attribute: from the 71 after its own subclass marker to its
// extended data (the fields before it are those of a one-line attribute, read as before).
std::vector<Tag> MultiLinePart(const Object& o) {
  std::vector<Tag> out;
  bool in_attribute = false;
  for (size_t i = 0; i < o.XDataBegin(); ++i) {
    const Tag& t = o.tags[i];
    if (t.code == 100)
      in_attribute = t.text == "AcDbAttribute" || t.text == "AcDbAttributeDefinition";
    if (in_attribute && out.empty() && t.code != 71) continue;
    if (in_attribute) out.push_back(t);
  }
  return out;
}

model::Database ReadDrawing() {
  DwgReadResult r = ReadDwgDatabase(test::ReadFile(test::CorpusDir() + kDrawing), kDrawing, false);
  EXPECT_EQ(r.kept, 0);
  return std::move(r.database);
}

TEST(MultiLineAttributes, HoldTheTwinsTagsInOrder) {
  const model::Database dwg = ReadDrawing();
  const model::Database dxf =
      dxf::ReadDxf(dxf::ReadFileBytes(test::CorpusDir() + kTwin), kTwin, {}).database;
  const auto got = Attributes(dwg);
  const auto want = Attributes(dxf);
  int multi = 0;
  for (const auto& [handle, w] : want) {
    SCOPED_TRACE(w->type + " " + model::FormatHandle(handle));
    auto g = got.find(handle);
    ASSERT_NE(g, got.end());
    EXPECT_EQ(model::IsMultiLineAttribute(*g->second), model::IsMultiLineAttribute(*w));
    if (model::IsMultiLineAttribute(*w)) ++multi;
    EXPECT_EQ(test::FirstDifference(MultiLinePart(*g->second), MultiLinePart(*w),
                                    test::TextCase::Exact),
              "");
    EXPECT_EQ(g->second->Text(1), w->Text(1));
  }
  EXPECT_EQ(multi, 2);  // the drawing's multi-line attribute and its definition
}


// Saved to a release before 2018, the multi-line attribute is a one-line attribute holding
// its text; the release's reader (ours) finds no multi-line fields in it.
TEST(MultiLineAttributes, OlderReleasesHoldThemOnOneLine) {
  const model::Database dwg = ReadDrawing();
  const uint64_t kAttrib = 0x79D;
  const std::string text = "my multi line text for the attrrib";
  struct Case {
    const char* what;
    model::Release release;
    bool dwg;
  };
  for (const Case& c : {Case{"DXF 2000", model::Release::R2000, false},
                        Case{"DXF 2013", model::Release::R2013, false},
                        Case{"DWG 2007", model::Release::R2007, true},
                        Case{"DWG 2000", model::Release::R2000, true}}) {
    SCOPED_TRACE(c.what);
    model::Database back;
    if (c.dwg) {
      const DwgWriteResult w = WriteDwg(dwg, c.release);
      EXPECT_EQ(w.left_out.count("ATTRIB"), 0u);
      DwgReadResult r = ReadDwgDatabase(w.bytes, c.what, false);
      EXPECT_EQ(r.kept, 0);
      back = std::move(r.database);
    } else {
      dxf::WriteReport report;
      const std::string out = dxf::WriteDxf(dwg, c.release, &report);
      EXPECT_GE(report.converted_entities, 2);  // the attribute and its definition
      back = dxf::ReadDxf(out, c.what, {}).database;
    }
    const auto attributes = Attributes(back);
    auto a = attributes.find(kAttrib);
    ASSERT_NE(a, attributes.end());
    EXPECT_FALSE(model::IsMultiLineAttribute(*a->second));
    EXPECT_EQ(a->second->Text(1), text);
    EXPECT_EQ(a->second->Text(2), "MULTI_LINE_ATT");
    EXPECT_EQ(MultiLinePart(*a->second).size(), 0u);
  }
}

}  // namespace
}  // namespace vz::engine::dwg
