// Solid-modeler data: the text and binary forms read into the same records, damage reported
// with its place, and the edges drawn from them (lines, arcs, splines, edgeless faces).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/model/acis_records.h"
#include "engine/model/acis_wireframe.h"

namespace vz::engine::model::acis {
namespace {

using Kind = Value::Kind;
constexpr double kPi = 3.14159265358979323846;

// A quarter arc of radius 5 about the origin, from (0,-5) to (5,0), in a body moved by
// (10, 20). `edge_tail` follows the edge's curve pointer (sense and more).
std::string ArcSolid(const std::string& range = "-1.5707963267948966 $10 0",
                     const std::string& edge_tail = "forward @7 unknown") {
  // Records are numbered from 0 after the three header lines: body 0, lump 1, transform 2 and so
  // on, up to the edge at 8. That edge starts at vertex $9 and ends at vertex $10 on ellipse $11,
  // a circle of radius 5 with its major axis along x. range replaces the start parameter, end
  // vertex and end parameter, and the transform moves the whole body.
  return "700 0 1 0\n"
         "@8 fixtures @8 ACIS 7.0 @24 Thu Dec 17 00:00:00 2026\n"
         "1 9.9999999999999995e-007 1e-010\n"
         "body $-1 -1 $-1 $1 $-1 $2 #\n"
         "lump $-1 -1 $-1 $-1 $3 $0 #\n"
         "transform $-1 -1 1 0 0 0 1 0 0 0 1 10 20 0 1 no_rotate no_reflect no_shear #\n"
         "shell $-1 -1 $-1 $-1 $-1 $4 $-1 $1 #\n"
         "face $-1 -1 $-1 $-1 $5 $3 $-1 $6 forward single #\n"
         "loop $-1 -1 $-1 $-1 $7 $4 #\n"
         "plane-surface $-1 -1 $-1 0 0 0 0 0 1 1 0 0 forward_v I I I I #\n"
         "coedge $-1 -1 $-1 $7 $7 $-1 $8 forward $5 $-1 #\n"
         "edge $-1 -1 $-1 $9 " + range + " $7 $11 " + edge_tail + " #\n"
         "vertex $-1 -1 $-1 $8 $12 #\n"
         "vertex $-1 -1 $-1 $8 $13 #\n"
         "ellipse-curve $-1 -1 $-1 0 0 0 0 0 1 5 0 0 1 I I #\n"
         "point $-1 -1 $-1 0 -5 0 #\n"
         "point $-1 -1 $-1 5 0 0 #\n"
         "End-of-ACIS-data\n";
}

// Maps each printable character other than space to 159 minus its code, so 33 and 126 trade
// places. Spaces and line breaks stay, so the records keep their layout, and applying the map
// twice restores the text.
std::string Obfuscate(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c > 32 && c < 127) c = static_cast<char>(159 - c);
  return out;
}

// Four layouts must give the same records. They are plain text, the text mapped by the helper
// above and restored by RevealText, a first-release header without the history field, and text
// with negative sequence numbers and a record broken across lines.
TEST(AcisText, ReadsRecordsOfEveryForm) {
  struct Case {
    const char* name;
    std::string text;
    size_t records;
    const char* third_type;
  };
  const Case cases[] = {
      {"plain", ArcSolid(), 14, "transform"},
      {"obfuscated", RevealText(Obfuscate(ArcSolid())), 14, "transform"},
      {"release 1 (one header line, no history)",
       "106 3 1 0\nbody $-1 $1 $-1 $-1 #\nlump $-1 $-1 $-1 $0 #\nshell $-1 $-1 $-1 $-1 $1 #\n"
       "End-of-ACIS-data\n",
       3, "shell"},
      {"sequence numbers and a record over two lines",
       "700 0 1 0\n@1 x @1 y @1 z\n1 1e-06 1e-10\n-0 body $-1 -1 $-1\n $1 $-1 $-1 #\n"
       "-1 lump $-1 -1 $-1 $-1 $-1 $0 #\n-2 attrib $-1 -1 @10 a # b $c d #\nEnd-of-ACIS-data\n",
       3, "attrib"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Records r = ReadText(c.text);
    EXPECT_EQ(r.error, "");
    ASSERT_EQ(r.records.size(), c.records);
    EXPECT_EQ(r.records[0].type, "body");
    EXPECT_EQ(r.records[2].type, c.third_type);
  }
  // A string's characters are taken by count, spaces and '#' included.
  Records r = ReadText(cases[3].text);
  ASSERT_EQ(r.records[2].values.size(), 3u);
  EXPECT_EQ(r.records[2].values[2].kind, Kind::Word);
  // @10 takes exactly the ten characters, so the '#' among them does not end the record.
  EXPECT_EQ(r.records[2].values[2].word, "a # b $c d");
  // Pointers keep their record numbers; the body's second pointer names the lump.
  EXPECT_EQ(r.records[0].values[3].kind, Kind::Pointer);
  EXPECT_EQ(r.records[0].values[3].number, 1);
}

// A cut record is dropped along with what follows, and the records before it are kept: 3 when the
// text ends inside the shell. A missing end marker still keeps all 14. Each error names the record
// type or offset.
TEST(AcisText, DamageIsReportedWithItsPlace) {
  struct Case {
    const char* name;
    std::string text;
    const char* error;  // part of it
    size_t kept;
  };
  const std::string whole = ArcSolid();
  const Case cases[] = {
      {"no version", "body $-1 #", "no version number", 0},
      {"record without end", whole.substr(0, whole.find("shell") + 12), "(shell) at offset", 3},
      {"no end marker", whole.substr(0, whole.find("End-of")), "without its end marker", 14},
      {"string longer than the text", "700 0 1 0\na\nb\nbody @99 short #", "(body)", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Records r = ReadText(c.text);
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    EXPECT_EQ(r.records.size(), c.kept);
  }
}

// Text that already reads as modeler data comes back unchanged, and mapped text comes back
// readable.
TEST(AcisText, PlainTextIsNotRevealed) {
  EXPECT_EQ(RevealText(ArcSolid()), ArcSolid());
  EXPECT_EQ(RevealText(Obfuscate("700 0 1 0\nbody $-1 #")), "700 0 1 0\nbody $-1 #");
}

// Builds binary modeler data tag by tag.
class Sab {
 public:
  // Header: the signature, four 32-bit integers whose first ReadBinary reports as version 21800, a
  // tag-7 string, and a double.
  explicit Sab(const char* signature = "ACIS BinaryFile") {
    bytes_.assign(signature, signature + std::strlen(signature));
    for (int32_t v : {21800, 0, 1, 0}) Raw(v);
    Str(7, "fixtures");
    Double(25.4);
  }
  // A type is written one string per part, tag 14 for each part but the last and tag 13 for the
  // last. ReadBinary joins the parts with '-', so sphere and surface read as sphere-surface.
  Sab& Type(const std::vector<std::string>& parts) {
    for (size_t i = 0; i < parts.size(); ++i) Str(i + 1 == parts.size() ? 13 : 14, parts[i]);
    return *this;
  }
  Sab& Ptr(int32_t v) {
    bytes_.push_back(12);
    Raw(v);
    return *this;
  }
  Sab& Int(int32_t v) {
    bytes_.push_back(4);
    Raw(v);
    return *this;
  }
  Sab& Double(double v) {
    bytes_.push_back(6);
    Raw(v);
    return *this;
  }
  Sab& Position(double x, double y, double z) {
    bytes_.push_back(19);
    for (double v : {x, y, z}) Raw(v);
    return *this;
  }
  Sab& Vector(double x, double y, double z) {
    bytes_.push_back(20);
    for (double v : {x, y, z}) Raw(v);
    return *this;
  }
  Sab& Flag(bool v) {
    bytes_.push_back(v ? 10 : 11);
    return *this;
  }
  Sab& Str(int tag, const std::string& s) {
    bytes_.push_back(static_cast<uint8_t>(tag));
    // The length takes a single byte and comes before the characters.
    bytes_.push_back(static_cast<uint8_t>(s.size()));
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    return *this;
  }
  Sab& End() {
    bytes_.push_back(17);
    return *this;
  }
  // The four-part end type takes 5 + 4 + 5 + 6 = 20 bytes, which the damage offsets below count
  // back over.
  std::vector<uint8_t> Finish() {
    Type({"End", "of", "ASM", "data"});
    return bytes_;
  }

 private:
  template <typename T>
  void Raw(T v) {
    // The value's bytes go in the host's byte order, with no tag.
    uint8_t b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    bytes_.insert(bytes_.end(), b, b + sizeof(T));
  }
  std::vector<uint8_t> bytes_;
};

// A whole sphere of radius 5 about (1, 2, 3) (one face without loops), moved by (10, 0, 0).
std::vector<uint8_t> SphereSab(const char* signature = "ACIS BinaryFile") {
  // Records: body 0, lump 1, transform 2, shell 3, face 4, sphere-surface 5. The face's loop
  // pointer is -1, so the face has no edges.
  Sab s(signature);
  s.Type({"body"}).Ptr(-1).Int(-1).Ptr(-1).Ptr(1).Ptr(-1).Ptr(2).End();
  s.Type({"lump"}).Ptr(-1).Int(-1).Ptr(-1).Ptr(-1).Ptr(3).Ptr(0).End();
  s.Type({"transform"}).Ptr(-1).Int(-1).Vector(1, 0, 0).Vector(0, 1, 0).Vector(0, 0, 1);
  s.Vector(10, 0, 0).Double(1).Flag(false).Flag(false).Flag(false).End();
  s.Type({"shell"}).Ptr(-1).Int(-1).Ptr(-1).Ptr(-1).Ptr(-1).Ptr(4).Ptr(-1).Ptr(1).End();
  s.Type({"face"}).Ptr(-1).Int(-1).Ptr(-1).Ptr(-1).Ptr(3).Ptr(-1).Ptr(5).Flag(false).End();
  s.Type({"sphere", "surface"}).Ptr(-1).Int(-1).Ptr(-1).Position(1, 2, 3).Double(5);
  s.Vector(1, 0, 0).Vector(0, 0, 1).Flag(false).End();
  return s.Finish();
}

TEST(AcisBinary, ReadsTypedTagsAsTheTextFormDoes) {
  for (const char* signature : {"ACIS BinaryFile", "ASM BinaryFile4"}) {
    SCOPED_TRACE(signature);
    std::vector<uint8_t> data = SphereSab(signature);
    Records r = ReadBinary(data);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.version, 21800);
    ASSERT_EQ(r.records.size(), 6u);
    EXPECT_EQ(r.records[5].type, "sphere-surface");
    // Positions and vectors are three numbers each, as in the text form.
    const auto& v = r.records[5].values;
    // Three leading values come first, then x, y and z at 3 to 5 and the radius at 6, so v[5] is
    // the z of 3 and v[6] is 5.
    ASSERT_GE(v.size(), 7u);
    EXPECT_EQ(v[3].kind, Kind::Number);
    EXPECT_EQ(v[5].number, 3);
    EXPECT_EQ(v[6].number, 5);
  }
}

TEST(AcisBinary, DamageIsReportedNeverReadPast) {
  const std::vector<uint8_t> whole = SphereSab();
  // Every cut is reported.
  for (size_t n = 0; n < whole.size(); ++n) {
    // Every prefix, from empty up to one byte short, must give an error and no more than the six
    // records.
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
    Records r = ReadBinary(cut);
    EXPECT_NE(r.error, "") << "cut at " << n;
    EXPECT_LE(r.records.size(), 6u);
  }
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
    const char* error;
  };
  std::vector<uint8_t> bad_tag = whole;
  bad_tag[bad_tag.size() - 22] = 99;  // the sphere's last tag (before its record end and the
                                      // 20 bytes of the end marker)
  std::vector<uint8_t> long_string = Sab().Type({"body"}).Finish();
  long_string[long_string.size() - 20 - 5] = 200;  // "body" claims 200 characters
  // Text data is refused at the signature before any tag is read.
  const Case cases[] = {
      {"signature", {'A', 'C', 'I', 'S', ' ', 'T', 'e', 'x', 't'}, "signature"},
      {"unknown tag", bad_tag, "bad tag 99 at offset"},
      {"type longer than the data", long_string, "ends inside its type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Records r = ReadBinary(c.data);
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
  }
}

// Distance in the xy plane only; z is ignored.
double DistanceTo(const Vec3& p, double x, double y) { return std::hypot(p.x - x, p.y - y); }

// Each arc is a list of points. Adding the wrapped angle steps about the moved centre (10, 20)
// gives the sweep. Ranges of -π/2 to 0 and 0 to 3π/2 give a quarter and three quarters. Without
// parameters, forward takes the quarter and reversed the three quarters between the same vertices.
// One vertex at both ends with range 0 to 2π gives a full turn.
TEST(AcisWireframe, ArcsFollowTheirRangeOrSense) {
  struct Case {
    const char* name;
    std::string text;
    double sweep;  // radians the drawn arc turns through
  };
  const Case cases[] = {
      {"range of a quarter", ArcSolid(), kPi / 2},
      {"range of three quarters", ArcSolid("0 $10 4.71238898038469"), 3 * kPi / 2},
      // Without parameters (releases before 7.0) the sense decides.
      {"forward without range", ArcSolid("$10", "forward"), kPi / 2},
      {"reversed without range", ArcSolid("$10", "reversed"), 3 * kPi / 2},
      {"closed on one vertex", ArcSolid("0 $9 6.283185307179586"), 2 * kPi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Records r = ReadText(c.text);
    ASSERT_EQ(r.error, "");
    Wireframe w = EdgesOf(r, 0.001);
    ASSERT_EQ(w.edges.size(), 1u);
    const auto& pts = w.edges[0];
    double turned = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
      // On the circle of radius 5 about the body's moved origin.
      EXPECT_NEAR(DistanceTo(pts[i], 10, 20), 5, 1e-3);
      // std::remainder wraps each step into [-π, π], so crossing the ±π seam adds no false turn,
      // as long as no single step exceeds half a turn.
      if (i)
        turned += std::fabs(std::remainder(std::atan2(pts[i].y - 20, pts[i].x - 10) -
                                               std::atan2(pts[i - 1].y - 20, pts[i - 1].x - 10),
                                           2 * kPi));
    }
    EXPECT_NEAR(turned, c.sweep, 1e-6);
    if (c.sweep < 2 * kPi) {
      // (10, 15) and (15, 20) are the vertices (0,-5) and (5,0) after the move, so the points run
      // from start vertex to end vertex.
      EXPECT_NEAR(DistanceTo(pts.front(), 10, 15), 0, 1e-9);
      EXPECT_NEAR(DistanceTo(pts.back(), 15, 20), 0, 1e-9);
    }
  }
}

TEST(AcisWireframe, StraightAndSplineEdgesAndEdgelessFaces) {
  // A straight edge and a cubic Bezier edge sharing the vertex at (3, 0, 0).
  const std::string text =
      "700 0 1 0\n@1 x @1 y @1 z\n1 1e-06 1e-10\n"
      "edge $-1 -1 $-1 $2 0 $3 3 $-1 $5 forward @7 unknown #\n"
      "edge $-1 -1 $-1 $3 0 $4 1 $-1 $6 reversed @7 unknown #\n"
      "vertex $-1 -1 $-1 $0 $7 #\n"
      "vertex $-1 -1 $-1 $0 $8 #\n"
      "vertex $-1 -1 $-1 $1 $9 #\n"
      "straight-curve $-1 -1 $-1 0 0 0 1 0 0 I I #\n"
      "intcurve-curve $-1 -1 $-1 forward { exactcur full nubs 3 open 2 0 3 1 3 "
      "6 0 0 5 2 0 4 2 0 3 0 0 0 $-1 } I I #\n"
      "point $-1 -1 $-1 0 0 0 #\n"
      "point $-1 -1 $-1 3 0 0 #\n"
      "point $-1 -1 $-1 6 0 0 #\n"
      "End-of-ACIS-data\n";
  // Records: edges 0 and 1, vertices 2 to 4 on points (0,0,0), (3,0,0) and (6,0,0), then the two
  // curves. The straight edge runs from 0 to 3 along x in two points. The reversed spline edge
  // runs from vertex 3 at (3,0) to vertex 4 at (6,0).
  Records r = ReadText(text);
  ASSERT_EQ(r.error, "");
  Wireframe w = EdgesOf(r, 0.001);
  EXPECT_EQ(w.skipped, 0u);
  ASSERT_EQ(w.edges.size(), 2u);
  ASSERT_EQ(w.edges[0].size(), 2u);
  EXPECT_EQ(w.edges[0][1].x, 3);
  const auto& curve = w.edges[1];
  ASSERT_GT(curve.size(), 8u);
  EXPECT_NEAR(DistanceTo(curve.front(), 3, 0), 0, 1e-9);
  EXPECT_NEAR(DistanceTo(curve.back(), 6, 0), 0, 1e-9);
  double top = 0;
  for (const Vec3& p : curve) top = std::max(top, p.y);
  // Control heights 0, 2, 2, 0 at t = 1/2 give (0 + 3·2 + 3·2 + 0) / 8 = 1.5.
  EXPECT_NEAR(top, 1.5, 1e-3);  // the Bezier's height at its middle, 3/4 of 2

  Records sphere = ReadBinary(SphereSab());
  ASSERT_EQ(sphere.error, "");
  Wireframe s = EdgesOf(sphere, 0.001);
  ASSERT_EQ(s.edges.size(), 1u);
  // The sphere's face has no loop, so one circle stands for it. The circle is checked in the xy
  // plane around the centre (1, 2) moved by 10 in x.
  for (const Vec3& p : s.edges[0]) EXPECT_NEAR(DistanceTo(p, 11, 2), 5, 1e-3);
}

// Each broken edge is counted in skipped instead of drawn. A malformed transform does not cost the
// edge: it is still drawn and nothing is counted as skipped.
TEST(AcisWireframe, BrokenReferencesAreSkipped) {
  struct Case {
    const char* name;
    std::string records;
    size_t edges, skipped;
  };
  const Case cases[] = {
      {"pointers past the end", "edge $-1 -1 $-1 $7 0 $99 1 $-1 $-5 forward #\n", 0, 1},
      {"vertex without point", "edge $-1 -1 $-1 $1 0 $1 1 $-1 $2 forward #\n"
                               "vertex $-1 -1 $-1 $0 $0 #\nstraight-curve $-1 -1 $-1 0 0 0 1 0 0 #\n",
       0, 1},
      {"ellipse of radius 0", "edge $-1 -1 $-1 $1 0 $2 1 $-1 $3 forward #\n"
                              "vertex $-1 $0 $4 #\nvertex $-1 $0 $5 #\n"
                              "ellipse-curve $-1 0 0 0 0 0 1 0 0 0 1 I I #\n"
                              "point $-1 1 0 0 #\npoint $-1 0 1 0 #\n",
       0, 1},
      {"spline with more knots than data", "edge $-1 -1 $-1 $1 0 $2 1 $-1 $3 forward #\n"
                                           "vertex $-1 $0 $4 #\nvertex $-1 $0 $5 #\n"
                                           "intcurve-curve $-1 forward { exactcur nubs 3 open 900 0 3 #\n"
                                           "point $-1 1 0 0 #\npoint $-1 0 1 0 #\n",
       0, 1},
      {"transform that is not one", "body $-1 -1 $-1 $-1 $-1 $1 #\ntransform $-1 -1 1 2 #\n"
                                    "edge $-1 -1 $-1 $3 0 $4 1 $0 $5 forward #\n"
                                    "vertex $-1 $2 $6 #\nvertex $-1 $2 $7 #\n"
                                    "straight-curve $-1 0 0 0 1 0 0 I I #\n"
                                    "point $-1 1 0 0 #\npoint $-1 0 1 0 #\n",
       1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a version line and two header lines before its records, and must read without
    // error so that only EdgesOf can skip.
    Records r = ReadText("700 0 1 0\na\nb\n" + c.records + "End-of-ACIS-data\n");
    ASSERT_EQ(r.error, "");
    Wireframe w = EdgesOf(r, 0.01);
    EXPECT_EQ(w.edges.size(), c.edges);
    EXPECT_EQ(w.skipped, c.skipped);
  }
}

}  // namespace
}  // namespace vz::engine::model::acis
