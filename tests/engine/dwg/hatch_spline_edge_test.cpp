// A hatch path whose spline edge ends with a fit point count of 0 (as 2010 and later drawings
// give it) and goes on with more edges: DWG files before 2010 hold no fit data, and the edges
// after the spline keep their own points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dwg/dwg_database.h"
#include "engine/dwg/dwg_writer.h"
#include "engine/dxf/dxf_reader.h"
#include "engine/dxf_fixture.h"

namespace vz::engine::dwg {
namespace {

using model::Object;

// A closed path: a spline edge from (0,0) to (4,0), a line up to (4,3), a line back to (0,0);
// `fit` adds the spline's fit data (two fit points and tangents) instead of a count of 0.
std::string Drawing(bool fit) {
  std::vector<std::pair<int, std::string>> t = {
      {0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1024"}, {0, "ENDSEC"},
      {0, "SECTION"}, {2, "ENTITIES"},
      {0, "HATCH"}, {5, "2A"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbHatch"}, {10, "0"},
      {20, "0"}, {30, "0"}, {210, "0"}, {220, "0"}, {230, "1"}, {2, "SOLID"}, {70, "1"},
      {71, "0"}, {91, "1"}, {92, "1"}, {93, "3"},
      {72, "4"}, {94, "3"}, {73, "0"}, {74, "0"}, {95, "8"}, {96, "4"},
      {40, "0"}, {40, "0"}, {40, "0"}, {40, "0"}, {40, "1"}, {40, "1"}, {40, "1"}, {40, "1"},
      {10, "0"}, {20, "0"}, {10, "1"}, {20, "-1"}, {10, "3"}, {20, "-1"}, {10, "4"}, {20, "0"}};
  if (fit) {
    for (const auto& p : std::vector<std::pair<int, std::string>>{
             {97, "2"}, {11, "0"}, {21, "0"}, {11, "4"}, {21, "0"}, {12, "1"}, {22, "-1"},
             {13, "1"}, {23, "1"}})
      t.push_back(p);
  } else {
    t.push_back({97, "0"});
  }
  for (const auto& p : std::vector<std::pair<int, std::string>>{
           {72, "1"}, {10, "4"}, {20, "0"}, {11, "4"}, {21, "3"},
           {72, "1"}, {10, "4"}, {20, "3"}, {11, "0"}, {21, "0"},
           {97, "0"}, {75, "0"}, {76, "1"}, {98, "0"}, {0, "ENDSEC"}, {0, "EOF"}})
    t.push_back(p);
  return test::Dxf(t);
}

// The (10, 20) and (11, 21) points of the line edges (72 = 1) of the first hatch.
std::vector<double> LineEdgePoints(const model::Database& db) {
  std::vector<double> out;
  for (const Object& o : db.entities) {
    if (o.type != "HATCH") continue;
    bool in_line = false;
    for (const model::Tag& t : o.tags) {
      if (t.code == 72) in_line = t.AsInt() == 1;
      else if (t.code == 94 || t.code == 97) in_line = false;
      else if (in_line && (t.code == 10 || t.code == 20 || t.code == 11 || t.code == 21))
        out.push_back(t.AsReal());
    }
    break;
  }
  return out;
}

TEST(DwgWriter, HatchEdgesAfterASplineEdgeKeepTheirPoints) {
  const std::vector<double> expected = {4, 0, 4, 3, 4, 3, 0, 0};
  for (bool fit : {false, true})
    for (model::Release release : {model::Release::R2007, model::Release::R2000, model::Release::R14}) {
      SCOPED_TRACE(std::string(model::ReleaseName(release)) + (fit ? " with fit data" : ""));
      const model::Database src = dxf::ReadDxf(Drawing(fit), "hatch.dxf", {}).database;
      ASSERT_EQ(LineEdgePoints(src), expected);
      const DwgReadResult back = ReadDwgDatabase(WriteDwg(src, release).bytes, "written", false);
      EXPECT_EQ(LineEdgePoints(back.database), expected);
    }
}

}  // namespace
}  // namespace vz::engine::dwg
