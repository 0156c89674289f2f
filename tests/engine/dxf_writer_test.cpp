// Each release the engine saves, read back by our reader: the model after the release's
// conversions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dxf_fixture.h"
#include "engine/dxf/dxf_reader.h"
#include "engine/dxf/dxf_writer.h"
#include "engine/model/structure.h"

namespace vz::engine::dxf {
namespace {

using model::Database;
using model::Release;

std::map<std::string, int> Counts(const Database& db) {
  std::map<std::string, int> c;
  for (const auto& e : db.entities) ++c[e.type];
  for (const auto& b : db.blocks)
    if (model::EqualsNoCase(b.Name(), "*Model_Space"))
      for (const auto& e : b.entities) ++c[e.type];
  return c;
}

Database RoundTrip(const Database& db, Release r, WriteReport* report = nullptr) {
  return ReadDxf(WriteDxf(db, r, report), "out.dxf", {}).database;
}

struct ReleaseCase {
  Release release;
  const char* acadver;
  std::map<std::string, int> entities;  // expected after the release's conversions
};

class WriterReleases : public testing::TestWithParam<ReleaseCase> {};

TEST_P(WriterReleases, ReadsBackWithTheReleasesConversions) {
  Database src = ReadDxf(test::SampleR2000(), "sample.dxf", {}).database;
  WriteReport report;
  Database out = RoundTrip(src, GetParam().release, &report);
  EXPECT_EQ(out.release, GetParam().release);
  ASSERT_TRUE(out.FindHeader("$ACADVER"));
  EXPECT_EQ(out.FindHeader("$ACADVER")->values.front().text, GetParam().acadver);
  auto counts = Counts(out);
  counts.erase("VERTEX");
  EXPECT_EQ(counts, GetParam().entities);
  EXPECT_TRUE(out.FindBlock("DOOR"));
  ASSERT_TRUE(out.FindTable("LAYER"));
  EXPECT_TRUE(out.FindTable("LAYER")->Find("Wände")) << "layer name lost its umlaut";
}

const std::map<std::string, int> kNew = {
    {"LINE", 1},   {"CIRCLE", 1},  {"ARC", 1},    {"LWPOLYLINE", 1}, {"TEXT", 1},
    {"MTEXT", 1},  {"ELLIPSE", 1}, {"SPLINE", 1}, {"HATCH", 1},      {"INSERT", 1},
    {"ATTRIB", 1}, {"SEQEND", 1},  {"XLINE", 1}};
// Before R13: LWPOLYLINE, ELLIPSE and SPLINE become polylines; the hatch the insert of a
// block with what it shows; MTEXT two TEXT lines; the construction line has no counterpart.
const std::map<std::string, int> kOld = {{"LINE", 1},     {"CIRCLE", 1}, {"ARC", 1},
                                         {"POLYLINE", 3}, {"TEXT", 3},   {"INSERT", 2},
                                         {"ATTRIB", 1},   {"SEQEND", 4}};

INSTANTIATE_TEST_SUITE_P(
    Cases, WriterReleases,
    testing::Values(ReleaseCase{Release::R2007, "AC1021", kNew},
                    ReleaseCase{Release::R2004, "AC1018", kNew},
                    ReleaseCase{Release::R2000, "AC1015", kNew},
                    ReleaseCase{Release::R14, "AC1014", kNew},
                    ReleaseCase{Release::R12, "AC1009", kOld},
                    ReleaseCase{Release::R10, "AC1006", kOld},
                    ReleaseCase{Release::R9, "AC1004", kOld}),
    [](const auto& info) {
      return "Release_" + std::string(model::ReleaseName(info.param.release));
    });

TEST(Writer, PolylineBulgesAndTextSurviveTheR12Conversion) {
  Database src = ReadDxf(test::SampleR2000(), "sample.dxf", {}).database;
  Database out = RoundTrip(src, Release::R12);
  std::vector<double> bulges;
  std::vector<std::string> texts;
  for (size_t i = 0; i < out.entities.size(); ++i) {
    const auto& e = out.entities[i];
    if (e.type == "TEXT") texts.push_back(e.Text(1));
    if (e.type == "POLYLINE" && (e.Int(70) & 1) && i + 1 < out.entities.size() &&
        out.entities[i + 1].Find(42))
      for (size_t k = i + 1; k < out.entities.size() && out.entities[k].type == "VERTEX"; ++k)
        bulges.push_back(out.entities[k].Real(42));
  }
  ASSERT_FALSE(bulges.empty());
  EXPECT_DOUBLE_EQ(bulges.front(), 0.5);
  // Characters outside the code page travel as \U+XXXX and come back as themselves.
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Grüße 東"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "first"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "second"), texts.end());
}

TEST(Writer, EllipseBecomesAPolylineWithinTheChordTolerance) {
  Database src = ReadDxf(test::SampleR2000(), "sample.dxf", {}).database;
  Database out = RoundTrip(src, Release::R12);
  // The ellipse (a = 4, b = 2 around the origin) is the closed polyline whose vertices all
  // lie on it.
  bool found = false;
  for (size_t i = 0; i < out.entities.size(); ++i) {
    if (out.entities[i].type != "POLYLINE") continue;
    std::vector<std::pair<double, double>> pts;
    for (size_t k = i + 1; k < out.entities.size() && out.entities[k].type == "VERTEX"; ++k)
      pts.emplace_back(out.entities[k].Real(10), out.entities[k].Real(20));
    if (pts.size() < 16) continue;
    bool on_ellipse = true;
    for (auto [x, y] : pts) on_ellipse &= std::fabs(x * x / 16 + y * y / 4 - 1) < 1e-9;
    if (!on_ellipse) continue;
    found = true;
    // Chord midpoints stay within 0.1 % of the major radius.
    for (size_t k = 0; k < pts.size(); ++k) {
      auto [x0, y0] = pts[k];
      auto [x1, y1] = pts[(k + 1) % pts.size()];
      double mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
      double r = std::sqrt(mx * mx / 16 + my * my / 4);
      EXPECT_LT((1 - r) * 2, 4 * 1e-3 + 1e-12);
    }
  }
  EXPECT_TRUE(found);
}

// A spline given by fit points and end tangents becomes the polyline of that curve: three
// points on a line with the tangents pointing up at the start and down at the end make an arch,
// where the fit points alone would give the straight line (the tangents were once left out).
TEST(Writer, FitPointSplineKeepsItsEndTangentsBeforeR13) {
  Database db = model::NewDatabase();
  model::Object spline;
  spline.type = "SPLINE";
  spline.handle = db.NewHandle();
  using model::Tag;
  spline.tags = {Tag::Text(100, "AcDbEntity"), Tag::Text(8, "0"), Tag::Text(100, "AcDbSpline"),
                 Tag::Int(70, 8), Tag::Int(71, 3), Tag::Int(74, 3), Tag::Real(12, 0),
                 Tag::Real(22, 1), Tag::Real(32, 0), Tag::Real(13, 0), Tag::Real(23, -1),
                 Tag::Real(33, 0)};
  for (double x : {0.0, 5.0, 10.0})
    for (Tag t : {Tag::Real(11, x), Tag::Real(21, 0), Tag::Real(31, 0)}) spline.tags.push_back(t);
  db.entities.push_back(spline);
  model::CompleteStructure(db);
  Database out = RoundTrip(db, Release::R12);
  std::vector<std::pair<double, double>> pts;
  for (const auto& e : out.entities)
    if (e.type == "VERTEX") pts.emplace_back(e.Real(10), e.Real(20));
  ASSERT_GE(pts.size(), 4u);
  EXPECT_NEAR(pts.front().first, 0, 1e-9);
  EXPECT_NEAR(pts.back().first, 10, 1e-9);
  // Leaves the first point upwards and comes down into the last.
  EXPECT_GT(pts[1].second - pts[0].second, std::fabs(pts[1].first - pts[0].first));
  const auto& [x1, y1] = pts[pts.size() - 2];
  EXPECT_GT(y1 - pts.back().second, std::fabs(pts.back().first - x1));
}

TEST(Writer, NewerReleasesKeepHandlesOwnersAndLayouts) {
  Database src = ReadDxf(test::SampleR2000(), "sample.dxf", {}).database;
  for (Release r : {Release::R2000, Release::R2004, Release::R2007}) {
    Database out = RoundTrip(src, r);
    for (const auto& e : out.entities) {
      EXPECT_NE(e.handle, 0u) << e.type;
      EXPECT_NE(e.owner, 0u) << e.type;
    }
    int layouts = 0;
    for (const auto& o : out.objects) layouts += o.type == "LAYOUT";
    EXPECT_EQ(layouts, 2) << model::ReleaseName(r);
  }
}

TEST(Writer, DataWithoutMarkersKeepsItsOrderInTheKindsSubclass) {
  // Regression: the boundary path type (92) of a hatch read without markers was taken for the
  // proxy graphics size of the common entity part and moved before the hatch's own marker.
  Database src = ReadDxf(test::SampleR2000(), "sample.dxf", {}).database;
  Database out = RoundTrip(src, Release::R2000);
  const model::Object* hatch = nullptr;
  for (const auto& e : out.entities)
    if (e.type == "HATCH") hatch = &e;
  ASSERT_TRUE(hatch);
  std::vector<int> codes;
  bool inside = false;
  for (const auto& t : hatch->tags) {
    if (t.code == 100) inside = t.text == "AcDbHatch";
    if (inside && t.code != 100) codes.push_back(t.code);
  }
  auto paths = std::find(codes.begin(), codes.end(), 91);
  ASSERT_NE(paths, codes.end());
  ASSERT_NE(paths + 1, codes.end());
  EXPECT_EQ(*(paths + 1), 92);
}

TEST(Writer, UnknownObjectsAreKeptForTheSameRelease) {
  std::string data = test::Dxf({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"},
                                {0, "ENDSEC"}, {0, "SECTION"}, {2, "OBJECTS"},
                                {0, "DICTIONARY"}, {5, "C"}, {330, "0"}, {100, "AcDbDictionary"},
                                {0, "MYOBJECT"}, {5, "99"}, {330, "C"}, {100, "AcDbMine"},
                                {1, "keep me"}, {90, "42"}, {0, "ENDSEC"}, {0, "EOF"}});
  Database src = ReadDxf(data, "u.dxf", {}).database;
  Database out = RoundTrip(src, Release::R2000);
  const model::Object* mine = out.FindObject(0x99);
  ASSERT_TRUE(mine);
  EXPECT_EQ(mine->type, "MYOBJECT");
  EXPECT_EQ(mine->Text(1), "keep me");
  EXPECT_EQ(mine->Int(90), 42);
}

// References to records that are not written (a record kept as data, here) are left out; a
// reactors group left with none goes whole, one that keeps a reference stays.
TEST(Writer, GroupsWhoseReferencesAreAllLeftOutGo) {
  std::string data = test::Dxf({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"},
                                {0, "ENDSEC"}, {0, "SECTION"}, {2, "OBJECTS"},
                                {0, "DICTIONARY"}, {5, "C"}, {330, "0"}, {100, "AcDbDictionary"},
                                {0, "DICTIONARY"}, {5, "D"}, {102, "{ACAD_REACTORS"},
                                {330, "E"}, {102, "}"}, {330, "C"}, {100, "AcDbDictionary"},
                                {0, "DICTIONARY"}, {5, "F"}, {102, "{ACAD_REACTORS"},
                                {330, "E"}, {330, "C"}, {102, "}"}, {330, "C"},
                                {100, "AcDbDictionary"}, {0, "MYOBJECT"}, {5, "E"}, {330, "C"},
                                {100, "AcDbMine"}, {0, "ENDSEC"}, {0, "EOF"}});
  Database src = ReadDxf(data, "g.dxf", {}).database;
  model::Object* kept = src.FindObject(0xE);
  ASSERT_TRUE(kept);
  kept->kept = std::make_shared<model::KeptRecord>();
  Database out = RoundTrip(src, Release::R2000);
  EXPECT_FALSE(out.FindObject(0xE));
  const model::Object* d = out.FindObject(0xD);
  ASSERT_TRUE(d);
  for (const auto& t : d->tags) EXPECT_NE(t.code, 102) << t.text;
  const model::Object* f = out.FindObject(0xF);
  ASSERT_TRUE(f);
  std::vector<std::string> group;
  for (const auto& t : f->tags)
    if (t.code == 102 || t.code == 330) group.push_back(t.text);
  EXPECT_EQ(group, (std::vector<std::string>{"{ACAD_REACTORS", "C", "}"}));
}

}  // namespace
}  // namespace vz::engine::dxf

namespace vz::engine::dxf {
namespace {

// Regression: a hatch whose edge count promised more edges than it had looped on the count.
TEST(Writer, HatchWithAnEdgeCountBeyondItsDataConvertsQuickly) {
  std::string data = test::Dxf({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"},
                                {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"},
                                {0, "HATCH"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"},
                                {2, "SOLID"}, {70, "1"}, {91, "1"}, {92, "1"},
                                {93, "999999999999"}, {72, "1"}, {10, "0"}, {20, "0"}, {11, "1"},
                                {21, "0"}, {72, "1"}, {10, "1"}, {20, "0"}, {11, "1"}, {21, "1"},
                                {0, "ENDSEC"}, {0, "EOF"}});
  Database src = ReadDxf(data, "h.dxf", {}).database;
  WriteReport report;
  Database out = RoundTrip(src, Release::R12, &report);
  // Its data hold no closed area, so there is nothing to show: left out, and counted.
  EXPECT_TRUE(out.entities.empty());
  EXPECT_EQ(report.dropped_entities, 1);
}

}  // namespace
}  // namespace vz::engine::dxf

namespace vz::engine::dxf {
namespace {

TEST(Reader, LayerNamesNoReleaseAcceptsAreRepairedWithTheirReferences) {
  std::string data = test::Dxf({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"},
                                {9, "$CLAYER"}, {8, "A?B"}, {0, "ENDSEC"},
                                {0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"},
                                {0, "LAYER"}, {2, "A?B"}, {70, "0"}, {0, "LAYER"}, {2, "A_B"},
                                {70, "0"}, {0, "ENDTAB"}, {0, "ENDSEC"},
                                {0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {8, "A?B"},
                                {0, "LINE"}, {8, "A_B"}, {0, "ENDSEC"}, {0, "EOF"}});
  Database db = ReadDxf(data, "l.dxf", {}).database;
  const model::Table* layers = db.FindTable("LAYER");
  ASSERT_TRUE(layers);
  std::vector<std::string> names;
  for (const auto& e : layers->entries) names.push_back(e.Text(2));
  EXPECT_NE(std::find(names.begin(), names.end(), "A_B_2"), names.end());
  EXPECT_EQ(std::count(names.begin(), names.end(), "A?B"), 0);
  ASSERT_EQ(db.entities.size(), 2u);
  EXPECT_EQ(db.entities[0].Text(8), "A_B_2");
  EXPECT_EQ(db.entities[1].Text(8), "A_B");
  EXPECT_EQ(db.FindHeader("$CLAYER")->values.front().text, "A_B_2");
}

}  // namespace
}  // namespace vz::engine::dxf
