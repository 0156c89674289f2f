// Layouts in files of R13 and R14, releases without layouts of their own. DWG files of those
// releases, as later programs save them, hold the layout records as class objects; their DXF
// files hold none. A drawing written as DWG of those releases keeps its layouts whatever release
// it comes from, and the DWG written again from what was read back reads the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dwg_files.h"
#include "engine/dwg/dwg_database.h"
#include "engine/dwg/dwg_writer.h"
#include "engine/dxf/dxf_writer.h"
#include "engine/model/kind_id.h"
#include "engine/model/structure.h"
#include "engine/model/views/layout_views.h"

namespace vz::engine::dwg {
namespace {

using model::Release;

// A new drawing with a second paper layout, as if read from a file of `source`.
model::Database TwoPaperLayouts(Release source) {
  model::Database db = model::NewDatabase();
  model::Object sheet;
  sheet.type = "LAYOUT";
  sheet.tags = model::DefaultLayoutTags("Sheet B", 2, 0);
  db.objects.push_back(std::move(sheet));
  model::CompleteStructure(db);  // gives the layout its handle and paper space block
  db.release = source;
  return db;
}

std::set<std::string> LayoutNames(const model::Database& db) {
  std::set<std::string> names;
  for (const model::Object& o : db.objects)
    if (model::KindOf(o) == model::Kind::kLayout)
      names.insert(std::string(model::LayoutView::Of(o).layout.name));
  return names;
}

std::map<uint64_t, std::vector<model::Tag>> LayoutRecords(const model::Database& db) {
  std::map<uint64_t, std::vector<model::Tag>> out;
  for (const model::Object& o : db.objects)
    if (model::KindOf(o) == model::Kind::kLayout) out[o.handle] = o.tags;
  return out;
}

int LayoutRecordsInDxf(const std::string& dxf) {
  int n = 0;
  for (size_t at = dxf.find("\n  0\r\nLAYOUT\r\n"); at != std::string::npos;
       at = dxf.find("\n  0\r\nLAYOUT\r\n", at + 1))
    ++n;
  return n;
}

// Written, read back, written again and read back: the layouts of the drawing in both reads,
// with the same records, and the same DXF of the release from both.
void ExpectLayoutsKeptAndStable(const model::Database& db, Release release,
                                const std::set<std::string>& expected) {
  const DwgReadResult once = ReadDwgDatabase(WriteDwg(db, release).bytes, "written", false);
  EXPECT_EQ(LayoutNames(once.database), expected);
  const DwgReadResult again =
      ReadDwgDatabase(WriteDwg(once.database, release).bytes, "written again", false);
  EXPECT_EQ(LayoutNames(again.database), expected);
  EXPECT_TRUE(LayoutRecords(again.database) == LayoutRecords(once.database));
  const std::string first = dxf::WriteDxf(once.database, release);
  const std::string second = dxf::WriteDxf(again.database, release);
  size_t at = 0;
  while (at < first.size() && at < second.size() && first[at] == second[at]) ++at;
  EXPECT_TRUE(first == second) << "the DXF differs from line "
                               << std::count(first.begin(), first.begin() + at, '\n') + 1;
}

TEST(OlderReleaseLayouts, DwgKeepsEveryLayoutAndReadsTheSameWhenWrittenAgain) {
  for (Release release : {Release::R14, Release::R13})
    for (Release source : {Release::R2018, Release::R2000, Release::R14}) {
      SCOPED_TRACE(std::string(model::ReleaseName(source)) + " data as DWG " +
                   std::string(model::ReleaseName(release)));
      ExpectLayoutsKeptAndStable(TwoPaperLayouts(source), release,
                                 {"Model", "Layout1", "Sheet B"});
    }
}

TEST(OlderReleaseLayouts, CorpusDrawingsKeepTheirLayoutsInDwg) {
  for (const char* file : {"libredwg/dwg/example_2000.dwg", "libredwg/dwg/example_r14.dwg",
                           "nextgis-dwg-samples/dwg/circle_2000.dwg",
                           "acadsharp-samples/dwg/sample_AC1032.dwg"})
    for (Release release : {Release::R14, Release::R13}) {
      SCOPED_TRACE(std::string(file) + " as DWG " + std::string(model::ReleaseName(release)));
      const DwgReadResult source =
          ReadDwgDatabase(test::ReadFile(test::CorpusDir() + file), file, false);
      const std::set<std::string> names = LayoutNames(source.database);
      ASSERT_GT(names.size(), 2u);  // the drawings hold more than one paper layout
      ExpectLayoutsKeptAndStable(source.database, release, names);
    }
}

// DXF of R14 holds no layout records (the layout dictionary stays, empty), whatever release the
// data come from; DXF 2000 holds them all.
TEST(OlderReleaseLayouts, DxfR14HoldsNoneAndDxf2000All) {
  for (Release source : {Release::R2018, Release::R2000, Release::R14}) {
    SCOPED_TRACE(std::string(model::ReleaseName(source)) + " data");
    const model::Database db = TwoPaperLayouts(source);
    const std::string r14 = dxf::WriteDxf(db, Release::R14);
    EXPECT_EQ(LayoutRecordsInDxf(r14), 0);
    EXPECT_EQ(r14.find("Sheet B"), std::string::npos);  // nor an entry of the dictionary
    EXPECT_EQ(LayoutRecordsInDxf(dxf::WriteDxf(db, Release::R2000)), 3);
  }
}

}  // namespace
}  // namespace vz::engine::dwg
