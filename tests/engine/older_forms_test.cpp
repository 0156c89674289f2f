// Kinds a release does not hold, saved as what that release shows the same with: multileaders
// as leaders with their text or block, meshes as polyface meshes, tables as the insert of
// their block, and in R12 hatches as their pattern lines and solid fill in a block.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "engine/dxf/dxf_reader.h"
#include "engine/dxf/dxf_writer.h"

namespace vz::engine::dxf {
namespace {

using model::Database;
using model::Object;
using model::Release;

constexpr double kPi = 3.14159265358979323846;

// Finds the block by name, ignoring case; if none matches, it records a non-fatal failure and
// returns an empty list that lives on, so callers can still loop over it and go on with their
// checks.
const std::vector<Object>& BlockEntities(const Database& db, const std::string& name) {
  for (const auto& b : db.blocks)
    if (model::EqualsNoCase(b.Name(), name)) return b.entities;
  static const std::vector<Object> none;
  ADD_FAILURE() << "no block " << name;
  return none;
}

// Returns the first model-space entity of that type. If none exists, it records a failure and
// returns a default Object, so the later checks fail on its empty fields instead of stopping the
// test.
const Object& Only(const Database& db, const std::string& type) {
  for (const auto& e : db.entities)
    if (e.type == type) return e;
  static const Object none;
  ADD_FAILURE() << "no " << type;
  return none;
}

// Points of one coordinate group (10, 11, ...) in tag order.
std::vector<std::pair<double, double>> Points(const Object& e, int code) {
  // Each tag of `code` takes its y from the tag right after it only if that tag is `code + 10`;
  // otherwise y is 0. For example, tags 10=6, 20=5 give (6, 5).
  std::vector<std::pair<double, double>> out;
  for (size_t i = 0; i < e.tags.size(); ++i)
    if (e.tags[i].code == code)
      out.push_back({e.tags[i].AsReal(),
                     i + 1 < e.tags.size() && e.tags[i + 1].code == code + 10 ? e.tags[i + 1].AsReal()
                                                                              : 0});
  return out;
}

// Vertices following the POLYLINE at `i`.
std::vector<const Object*> Vertices(const std::vector<Object>& list, size_t i) {
  std::vector<const Object*> v;
  // Stops at the first entity that is not a VERTEX, so the SEQEND or the next entity ends the
  // list.
  for (size_t k = i + 1; k < list.size() && list[k].type == "VERTEX"; ++k) v.push_back(&list[k]);
  return v;
}

// Area of the SOLID bands of a block (corners 3 and 4 crosswise).
double SolidArea(const std::vector<Object>& list) {
  double area = 0;
  for (const auto& s : list) {
    if (s.type != "SOLID") continue;
    // Each SOLID is taken as a horizontal trapezoid: corners 1 and 2 at y 20 give the bottom
    // width, and corners 3 and 4 at y 22 give the top width. For example, widths 4 and 2 with a
    // height of 3 give 9. The widths are signed, so a band written right to left would subtract.
    double w0 = s.Real(11) - s.Real(10), w1 = s.Real(13) - s.Real(12);
    area += (w0 + w1) / 2 * (s.Real(22) - s.Real(20));
  }
  return area;
}

void CheckMultiLeaderText(const Database& db) {
  const Object& l = Only(db, "LEADER");
  EXPECT_EQ(l.Text(8), "NOTES");
  using P = std::vector<std::pair<double, double>>;
  EXPECT_EQ(Points(l, 10), (P{{0, 0}, {6, 5}, {8, 5}})) << "arrowhead, landing, end of the dogleg";
  bool arrow = false;
  // Scans the extended data for a 1070 tag holding 41 followed at once by the value 1.25. The `i +
  // 1` bound keeps that next tag in range.
  for (size_t i = l.XDataBegin(); i + 1 < l.tags.size(); ++i)
    arrow = arrow || (l.tags[i].code == 1070 && l.tags[i].AsInt() == 41 &&
                      std::fabs(l.tags[i + 1].AsReal() - 1.25) < 1e-12);
  EXPECT_TRUE(arrow) << "the arrowhead size is kept as a style override";
  const Object& m = Only(db, "MTEXT");
  // The `\P` in the text is the MTEXT paragraph break. The R12 case below expects the same two
  // paragraphs as separate TEXT lines.
  EXPECT_EQ(m.Text(1), "Note\\Pone");
  EXPECT_DOUBLE_EQ(m.Real(10), 8.5);
  EXPECT_DOUBLE_EQ(m.Real(20), 5.5);
  EXPECT_DOUBLE_EQ(m.Real(40), 2.5);
}

// In R12 the leader becomes a POLYLINE, and the multiline text becomes one TEXT per paragraph, in
// order.
void CheckMultiLeaderTextR12(const Database& db) {
  const Object& p = Only(db, "POLYLINE");
  EXPECT_EQ(p.Text(8), "NOTES");
  std::vector<std::string> lines;
  for (const auto& e : db.entities)
    if (e.type == "TEXT") lines.push_back(e.Text(1));
  EXPECT_EQ(lines, (std::vector<std::string>{"Note", "one"}));
}

void CheckMultiLeaderBlock(const Database& db) {
  const Object& i = Only(db, "INSERT");
  EXPECT_EQ(i.Text(2), "PIN");
  EXPECT_DOUBLE_EQ(i.Real(10), 9);
  EXPECT_DOUBLE_EQ(i.Real(20), 5);
  EXPECT_DOUBLE_EQ(i.Real(41), 2);
  EXPECT_NEAR(i.Real(50), 90, 1e-6);
}

void CheckMesh(const Database& db) {
  size_t at = 0;
  while (at < db.entities.size() && db.entities[at].type != "POLYLINE") ++at;
  ASSERT_LT(at, db.entities.size());
  const Object& p = db.entities[at];
  EXPECT_EQ(p.Int(70) & 64, 64) << "a polyface mesh";
  EXPECT_EQ(p.Text(8), "MESHES");
  EXPECT_EQ(p.Int(62), 5);
  std::vector<std::vector<int64_t>> faces;
  int positions = 0;
  for (const Object* v : Vertices(db.entities, at)) {
    // A vertex flagged 64 is a position. The others are face records whose codes 71 to 74 hold
    // vertex indices, with 0 for an unused corner.
    if (v->Int(70) & 64) {
      ++positions;
      continue;
    }
    std::vector<int64_t> f;
    // Zero indices are left out, so a triangle's face has three entries rather than four.
    for (int c : {71, 72, 73, 74})
      if (v->Int(c) != 0) f.push_back(v->Int(c));
    faces.push_back(f);
  }
  EXPECT_EQ(positions, 6);
  // The pentagon as a quad and a triangle whose shared edge (1 -> 4) is hidden; the triangle
  // as it is. Indices are 1-based.
  EXPECT_EQ(faces, (std::vector<std::vector<int64_t>>{{1, 2, 3, -4}, {-1, 4, 5}, {1, 2, 6}}));
}

void CheckTable(const Database& db) {
  const Object& i = Only(db, "INSERT");
  EXPECT_EQ(i.Text(2), "*T1");
  EXPECT_EQ(i.Text(8), "TABLES");
  int lines = 0;
  // Adding the bool counts each LINE in the table's block as 1.
  for (const auto& e : BlockEntities(db, "*T1")) lines += e.type == "LINE";
  EXPECT_EQ(lines, 4);
}

// The insert of the hatch's block, on the hatch's layer and colour, its records on layer 0
// with colour BYBLOCK.
const std::vector<Object>& HatchBlock(const Database& db, const std::string& layer) {
  // Both the R2000 and the R12 table cases must give exactly one INSERT of block *T1 on layer
  // TABLES, holding four lines.
  const Object& i = Only(db, "INSERT");
  EXPECT_EQ(i.Text(8), layer);
  EXPECT_EQ(i.Int(62), 3);
  const auto& list = BlockEntities(db, i.Text(2));
  for (const auto& e : list) {
    EXPECT_EQ(e.Text(8), "0") << e.type;
    // The default of -1 makes a record with no colour fail, because BYBLOCK is stored as 0.
    EXPECT_EQ(e.Int(62, -1), 0) << e.type;
  }
  return list;
}

void CheckSolidWithHole(const Database& db) {
  const auto& list = HatchBlock(db, "FILL");
  // The filled area is the outer 100 less the hole's 16. This passes only if the bands leave the
  // hole out.
  EXPECT_NEAR(SolidArea(list), 100 - 16, 1e-9);
  for (const auto& s : list) {
    EXPECT_EQ(s.type, "SOLID");
    // No band covers the hole's centre.
    bool covers = s.Real(20) < 5 && s.Real(22) > 5 && s.Real(10) < 5 && s.Real(11) > 5;
    EXPECT_FALSE(covers);
  }
}

void CheckHalfDisc(const Database& db) {
  // 25 / 2 times pi is the half disc's area. The relative tolerance of 0.2% allows for the arc
  // being filled by straight-sided bands.
  EXPECT_NEAR(SolidArea(HatchBlock(db, "ARC")), kPi * 25 / 2, kPi * 25 / 2 * 2e-3);
}

void CheckLines(const Database& db) {
  double length = 0;
  for (const auto& e : HatchBlock(db, "LINES")) {
    ASSERT_EQ(e.type, "LINE");
    // Every pattern line must have equal |dx| and |dy|, and every endpoint must stay within 0 to
    // 10, clipped to the boundary.
    double dx = e.Real(11) - e.Real(10), dy = e.Real(21) - e.Real(20);
    EXPECT_NEAR(std::fabs(dx), std::fabs(dy), 1e-9) << "lines at 45 degrees";
    for (double c : {e.Real(10), e.Real(20), e.Real(11), e.Real(21)}) {
      EXPECT_GE(c, -1e-9);
      EXPECT_LE(c, 10 + 1e-9);
    }
    length += std::hypot(dx, dy);
  }
  // Parallel lines 3 apart over an area of 100.
  EXPECT_NEAR(length, 100.0 / 3, 100.0 / 3 * 0.1);
}

void CheckDashes(const Database& db) {
  int dashes = 0, dots = 0;
  for (const auto& e : HatchBlock(db, "DASHES")) {
    if (e.type == "LINE") {
      ++dashes;
      EXPECT_NEAR(e.Real(11) - e.Real(10), 1, 1e-9);
      // fmod by the period of 3 puts every dash start at 0 and every dot at 2 within its period.
      EXPECT_NEAR(std::fmod(e.Real(10), 3), 0, 1e-9) << "dashes start every 3 units";
    } else if (e.type == "POINT") {
      ++dots;
      EXPECT_NEAR(std::fmod(e.Real(10), 3), 2, 1e-9);
    }
  }
  // Five rows (y = 0.5, 2.5, ... 8.5), each with dashes at 0, 3, 6, 9 and dots at 2, 5, 8.
  EXPECT_EQ(dashes, 20);
  EXPECT_EQ(dots, 15);
}

// The embedded object repeats the insertion point in group 11, which is no text direction.
void CheckMTextColumns(const Database& db) {
  std::vector<std::string> lines;
  for (const auto& e : db.entities) {
    if (e.type != "TEXT") continue;
    lines.push_back(e.Text(1));
    // The default of 0 counts a TEXT with no rotation tag as horizontal. Both lines must start at
    // x = 5.
    EXPECT_EQ(e.Real(50, 0), 0) << "horizontal";
    EXPECT_DOUBLE_EQ(e.Real(10), 5);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"Line 1", "Line 2"}));
}

// A leader along a spline keeps its curve: the polyline passes through the three vertices
// and bends between them.
void CheckSplineLeader(const Database& db) {
  size_t at = 0;
  while (at < db.entities.size() && db.entities[at].type != "POLYLINE") ++at;
  ASSERT_LT(at, db.entities.size());
  std::vector<std::pair<double, double>> pts;
  for (const Object* v : Vertices(db.entities, at)) pts.push_back({v->Real(10), v->Real(20)});
  // More than eight vertices shows the spline was sampled rather than copied as its three
  // vertices.
  ASSERT_GT(pts.size(), 8u);
  EXPECT_NEAR(pts.front().first, 0, 1e-9);
  EXPECT_NEAR(pts.back().first, 10, 1e-9);
  double top = 0;
  bool off_chords = false;
  for (auto [x, y] : pts) {
    top = std::max(top, y);
    // The chords run from (0,0) to (5,5) to (10,0), that is y = x and then y = 10 - x. One sample
    // more than 0.1 off them proves the curve. The peak must still be near 5.
    off_chords = off_chords || std::fabs(y - (x <= 5 ? x : 10 - x)) > 0.1;
  }
  EXPECT_NEAR(top, 5, 0.05);
  EXPECT_TRUE(off_chords) << "a curve, not the two straight segments";
}

// Two elements 0.5 either side of an L-shaped path: each element's two pieces in its own
// colour, the joint and both square caps across them, and the fill between them.
void CheckMLine(const Database& db) {
  // Lines with no colour read as 256 and count as the joint and caps. The first of them must be
  // the miter of length √2 and the others caps of length 1, so the test depends on the order they
  // are written in.
  std::map<int64_t, std::vector<std::pair<double, double>>> ends;  // colour -> line ends
  int across = 0, solids = 0;
  for (const auto& e : db.entities) {
    EXPECT_EQ(e.Text(8), "WALLS") << e.type;
    if (e.type == "SOLID") {
      ++solids;
      EXPECT_EQ(e.Int(62), 8);
      continue;
    }
    ASSERT_EQ(e.type, "LINE");
    int64_t color = e.Int(62, 256);
    if (color == 256) {
      ++across;
      EXPECT_NEAR(std::hypot(e.Real(11) - e.Real(10), e.Real(21) - e.Real(20)),
                  across == 1 ? std::sqrt(2.0) : 1, 1e-9)
          << "the joint is the miter across the corner, the caps 1 wide";
      continue;
    }
    ends[color].push_back({e.Real(10), e.Real(20)});
    ends[color].push_back({e.Real(11), e.Real(21)});
  }
  using P = std::vector<std::pair<double, double>>;
  // Compares the two point lists in order, point by point, within 1e-9. Different lengths fail.
  auto near = [](const P& got, const P& want) {
    if (got.size() != want.size()) return false;
    for (size_t i = 0; i < got.size(); ++i)
      if (std::fabs(got[i].first - want[i].first) > 1e-9 ||
          std::fabs(got[i].second - want[i].second) > 1e-9)
        return false;
    return true;
  };
  // Each element's two pieces give start and end points in write order. The left element, offset
  // 0.5 inward, turns at 9.5; the right element turns at 10.5.
  EXPECT_TRUE(near(ends[1], P{{0, 0.5}, {9.5, 0.5}, {9.5, 0.5}, {9.5, 10}})) << "left element";
  EXPECT_TRUE(near(ends[5], P{{0, -0.5}, {10.5, -0.5}, {10.5, -0.5}, {10.5, 10}}))
      << "right element";
  // Three crossing lines: one joint and two caps. The two solids fill the band between the
  // elements.
  EXPECT_EQ(across, 3);
  EXPECT_EQ(solids, 2);
}

void CheckHatchKept(const Database& db) {
  const Object& h = Only(db, "HATCH");
  EXPECT_EQ(h.Text(8), "FILL");
}

struct OlderFormCase {
  const char* name;
  const char* file;
  Release release;
  // Compared by exact map equality, so any extra entity type, or a different count, fails the
  // case.
  std::map<std::string, int> entities;  // model space, without vertices
  std::function<void(const Database&)> check;
};

class OlderForms : public testing::TestWithParam<OlderFormCase> {};

TEST_P(OlderForms, DrawTheSameInTheOlderRelease) {
  const OlderFormCase& c = GetParam();
  std::string path = std::string(VZ_SOURCE_DIR) + "/tests/engine/data/older_forms/" + c.file;
  // Reads the source file, writes it at the case's release, and reads the output back. The counts
  // and `check` all look at the re-read database, not the source.
  Database src = ReadDxf(ReadFileBytes(path), path, {}).database;
  WriteReport report;
  std::string out = WriteDxf(src, c.release, &report);
  Database back = ReadDxf(out, "out.dxf", {}).database;
  std::map<std::string, int> counts;
  for (const auto& e : back.entities)
    if (e.type != "VERTEX" && e.type != "SEQEND") ++counts[e.type];
  EXPECT_EQ(counts, c.entities);
  // Nothing may be dropped: each kind the release lacks must be converted into something, not
  // skipped.
  EXPECT_EQ(report.dropped_entities, 0);
  c.check(back);
}

// Each case's name field becomes its test name, so cases that share a file stay apart.
INSTANTIATE_TEST_SUITE_P(
    Kinds, OlderForms,
    testing::Values(
        OlderFormCase{"MultiLeaderTextR2004", "multileader_text.dxf", Release::R2004,
                      {{"LEADER", 1}, {"MTEXT", 1}}, CheckMultiLeaderText},
        OlderFormCase{"MultiLeaderTextR12", "multileader_text.dxf", Release::R12,
                      {{"POLYLINE", 1}, {"TEXT", 2}}, CheckMultiLeaderTextR12},
        OlderFormCase{"MultiLeaderBlockR2000", "multileader_block.dxf", Release::R2000,
                      {{"LEADER", 1}, {"INSERT", 1}}, CheckMultiLeaderBlock},
        OlderFormCase{"MeshR2007", "mesh.dxf", Release::R2007, {{"POLYLINE", 1}}, CheckMesh},
        OlderFormCase{"MeshR12", "mesh.dxf", Release::R12, {{"POLYLINE", 1}}, CheckMesh},
        OlderFormCase{"TableR2000", "table.dxf", Release::R2000, {{"INSERT", 1}}, CheckTable},
        OlderFormCase{"TableR12", "table.dxf", Release::R12, {{"INSERT", 1}}, CheckTable},
        OlderFormCase{"SolidHatchR2000", "hatch_solid_with_hole.dxf", Release::R2000,
                      {{"HATCH", 1}}, CheckHatchKept},
        OlderFormCase{"SolidHatchWithHoleR12", "hatch_solid_with_hole.dxf", Release::R12,
                      {{"INSERT", 1}}, CheckSolidWithHole},
        OlderFormCase{"SolidHatchArcEdgeR12", "hatch_half_disc.dxf", Release::R12,
                      {{"INSERT", 1}}, CheckHalfDisc},
        OlderFormCase{"PatternLinesR12", "hatch_lines.dxf", Release::R12, {{"INSERT", 1}},
                      CheckLines},
        OlderFormCase{"MTextColumnsR12", "mtext_columns.dxf", Release::R12, {{"TEXT", 2}},
                      CheckMTextColumns},
        OlderFormCase{"SplineLeaderR12", "leader_spline.dxf", Release::R12, {{"POLYLINE", 1}},
                      CheckSplineLeader},
        OlderFormCase{"MLineR12", "mline.dxf", Release::R12, {{"LINE", 7}, {"SOLID", 2}},
                      CheckMLine},
        OlderFormCase{"DashedPatternR12", "hatch_dashes.dxf", Release::R12, {{"INSERT", 1}},
                      CheckDashes}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vz::engine::dxf
