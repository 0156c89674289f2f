// What a drawing shows reaches the page: small drawings plotted to pixels, checked by the ink
// found in regions of the page, and to recorded geometry where shapes are measured.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/model/curves.h"
#include "engine/render/cairo_canvas.h"
#include "engine/render/plotter.h"
#include "engine/render/recording_canvas.h"
#include "render_fixture.h"

namespace vz::engine::render {
namespace {

using model::Object;
using model::Tag;
using test::Entity;
using test::Line;

// A 120 mm page is 480 pixels square.
constexpr double kPxPerMm = 4;

// A drawing plotted 1:1 on a 120 x 120 mm page: drawing point (x, y) lands on page point
// (x - x0 + 10, y - y0 + 10) where (x0, y0) is the lower left corner of the extents. Two
// short lines at (0,0) and (100,100) pin the extents so that drawing and page agree up to
// the shift of 10.
class Page {
 public:
  // Plots the drawing unfitted and uncentred with a 10 mm margin, so one drawing unit is one
  // millimetre, four pixels. The canvas is closed in its inner block so everything reaches the
  // surface before the flush.
  explicit Page(test::Drawing& d, bool anchors = true) {
    if (anchors) {
      // The anchors fix the extents' lower left corner at (0, 0). Without them the corner follows
      // the entities, as in ADrawingOfPointsAloneIsNotBlank.
      d.Add(Line(0, 0, 0.5, 0));
      d.Add(Line(99.5, 100, 100, 100));
    }
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 120 * kPxPerMm, 120 * kPxPerMm);
    {
      CairoCanvas canvas(surface_, kPxPerMm, 0.1);
      PlotOptions o;
      o.fit = false;
      o.center = false;
      o.margin_mm = 10;
      o.page_width_mm = o.page_height_mm = 120;
      PlotLayout(d.db, d.ModelLayout(), o, canvas);
    }
    cairo_surface_flush(surface_);
  }
  ~Page() { cairo_surface_destroy(surface_); }
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;

  // Dark pixels inside the drawing-unit rectangle (x0,y0)-(x1,y1).
  int Ink(double x0, double y0, double x1, double y1) const {
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    int h = cairo_image_surface_get_height(surface_);
    int n = 0;
    // The rectangle is shifted by the 10 mm margin and scaled by 4 pixels per millimetre: y0 = 50
    // starts at py = 240.
    for (int py = static_cast<int>((y0 + 10) * kPxPerMm); py < (y1 + 10) * kPxPerMm; ++py)
      for (int px = static_cast<int>((x0 + 10) * kPxPerMm); px < (x1 + 10) * kPxPerMm; ++px) {
        // Image rows run downward while drawing y runs upward: py = 240 is row 480 - 1 - 240 =
        // 239.
        int row = h - 1 - py;
        if (row < 0 || row >= h || px < 0 || px >= cairo_image_surface_get_width(surface_)) continue;
        // RGB24 pixels are 32-bit words with red, green and blue in bits 16 to 23, 8 to 15 and 0
        // to 7. The three are summed, so their order does not matter.
        uint32_t v = reinterpret_cast<const uint32_t*>(data + row * stride)[px];
        int lum = static_cast<int>(((v >> 16) & 255) + ((v >> 8) & 255) + (v & 255));
        n += lum < 3 * 220;  // clearly darker than the paper
      }
    return n;
  }

 private:
  cairo_surface_t* surface_;
};

// Builds a text on layer 0 at (x, y), height 5. An ATTDEF carries the value as its tag (2), with
// an empty default and a prompt. Other types carry it as their text (1), and an ATTRIB adds the
// tag TAG. extra comes last, after the fixed tags.
Object Text(const std::string& type, const std::string& value, double x, double y,
            std::vector<Tag> extra = {}) {
  std::vector<Tag> t = {Tag::Text(8, "0"), Tag::Real(10, x), Tag::Real(20, y), Tag::Real(40, 5)};
  if (type == "ATTDEF") {
    t.push_back(Tag::Text(1, ""));
    t.push_back(Tag::Text(2, value));
    t.push_back(Tag::Text(3, "prompt"));
  } else {
    t.push_back(Tag::Text(1, value));
    if (type == "ATTRIB") t.push_back(Tag::Text(2, "TAG"));
  }
  t.insert(t.end(), extra.begin(), extra.end());
  return Entity(type, t);
}

struct InkCase {
  const char* name;
  std::vector<Object> entities;
  // Header variables, by name, set on the drawing before its entities are added.
  std::vector<std::pair<const char*, Tag>> header;
  double x0, y0, x1, y1;  // region checked (drawing units)
  bool inked;
};

TEST(DrawnContentTest, EntitiesShowWhereTheyAre) {
  // The OLE frame's corners are (20, 40) and (60, 20), so (20, 30) lies on its left edge and (40,
  // 30) inside. Height-5 text on baseline 50 puts the underline band 48.6 to 49.4 just below it
  // and the overline band 55.6 to 56.4 just above the capitals. PDSIZE 8 gives arms of half length
  // 4: mode 3's cross passes (53, 53) but not (53, 50), and mode 34's circle passes 50 + 4 / sqrt
  // 2 = 52.83 on the diagonal.
  const InkCase cases[] = {
      {"attribute definition in model space shows its tag",
       {Text("ATTDEF", "TAG", 20, 50)}, {}, 20, 50, 35, 55, true},
      {"invisible attribute definition", {Text("ATTDEF", "TAG", 20, 50, {Tag::Int(70, 1)})}, {},
       10, 40, 60, 60, false},
      {"invisible attribute",
       {Entity("INSERT", {Tag::Text(8, "0"), Tag::Int(66, 1), Tag::Text(2, "NONE")}),
        Text("ATTRIB", "VALUE", 20, 50, {Tag::Int(70, 1)}), Entity("SEQEND", {})},
       {}, 10, 40, 60, 60, false},
      {"visible attribute",
       {Entity("INSERT", {Tag::Text(8, "0"), Tag::Int(66, 1), Tag::Text(2, "NONE")}),
        Text("ATTRIB", "VALUE", 20, 50, {Tag::Int(70, 0)}), Entity("SEQEND", {})},
       {}, 20, 50, 35, 55, true},
      {"multi-line attribute: its second line shows below the first",
       {Entity("INSERT", {Tag::Text(8, "0"), Tag::Int(66, 1), Tag::Text(2, "NONE")}),
        Entity("ATTRIB", {Tag::Text(8, "0"), Tag::Real(10, 20), Tag::Real(20, 45), Tag::Real(40, 5),
                          Tag::Text(1, ""), Tag::Text(2, "TAG"), Tag::Int(70, 0), Tag::Int(71, 2),
                          Tag::Int(72, 0), Tag::Real(11, 20), Tag::Real(21, 50),
                          Tag::Text(101, "Embedded Object"), Tag::Real(10, 20),
                          Tag::Real(20, 50), Tag::Real(40, 5), Tag::Real(41, 0), Tag::Int(71, 1),
                          Tag::Text(1, "AB\\PCD")}),
        Entity("SEQEND", {})},
       {}, 20, 37, 30, 41, true},
      {"OLE frame: its edge", {Entity("OLE2FRAME", {Tag::Text(8, "0"), Tag::Real(10, 20),
                                                    Tag::Real(20, 40), Tag::Real(11, 60),
                                                    Tag::Real(21, 20)})},
       {}, 19.5, 29, 20.5, 31, true},
      {"OLE frame: not its inside", {Entity("OLE2FRAME", {Tag::Text(8, "0"), Tag::Real(10, 20),
                                                          Tag::Real(20, 40), Tag::Real(11, 60),
                                                          Tag::Real(21, 20)})},
       {}, 30, 25, 50, 35, false},
      {"underline below the baseline", {Text("TEXT", "%%uAB", 20, 50)}, {}, 21, 48.6, 28, 49.4,
       true},
      {"no underline without the code", {Text("TEXT", "AB", 20, 50)}, {}, 21, 48.6, 28, 49.4,
       false},
      {"overline above the capitals", {Text("TEXT", "%%oAB%%o", 20, 50)}, {}, 21, 55.6, 28, 56.4,
       true},
      {"underline ends where the code toggles it off",
       {Text("TEXT", "%%uA%%uBBBB", 20, 50)}, {}, 30, 48.6, 40, 49.4, false},
      {"a point is a dot", {Entity("POINT", {Tag::Real(10, 50), Tag::Real(20, 50)})}, {}, 49.5,
       49.5, 50.5, 50.5, true},
      {"point mode 3 is a cross of the given size",
       {Entity("POINT", {Tag::Real(10, 50), Tag::Real(20, 50)})},
       {{"$PDMODE", Tag::Int(70, 3)}, {"$PDSIZE", Tag::Real(40, 8)}}, 52.5, 52.5, 53.5, 53.5, true},
      {"point mode 3 has no horizontal arm",
       {Entity("POINT", {Tag::Real(10, 50), Tag::Real(20, 50)})},
       {{"$PDMODE", Tag::Int(70, 3)}, {"$PDSIZE", Tag::Real(40, 8)}}, 52.5, 49.5, 53.5, 50.5, false},
      {"point mode 34 adds a circle",
       {Entity("POINT", {Tag::Real(10, 50), Tag::Real(20, 50)})},
       {{"$PDMODE", Tag::Int(70, 34)}, {"$PDSIZE", Tag::Real(40, 8)}}, 52.3, 52.3, 53.3, 53.3, true},
      {"point mode 1 shows nothing",
       {Entity("POINT", {Tag::Real(10, 50), Tag::Real(20, 50)})},
       {{"$PDMODE", Tag::Int(70, 1)}, {"$PDSIZE", Tag::Real(40, 8)}}, 45, 45, 55, 55, false},
      {"point mode 2 of relative size: 5% of the page is 6 mm",
       {Entity("POINT", {Tag::Real(10, 50), Tag::Real(20, 50)})},
       {{"$PDMODE", Tag::Int(70, 2)}}, 52.5, 49.7, 52.9, 50.3, true},
      {"text background in its colour, around the text",
       {Entity("MTEXT", {Tag::Text(8, "0"), Tag::Real(10, 20), Tag::Real(20, 60), Tag::Real(40, 4),
                         Tag::Real(41, 30), Tag::Int(71, 1), Tag::Text(1, "AB"), Tag::Int(90, 1),
                         Tag::Int(63, 5), Tag::Real(45, 1.5)})},
       {}, 40, 55, 48, 57, true},
      {"no background without its flag",
       {Entity("MTEXT", {Tag::Text(8, "0"), Tag::Real(10, 20), Tag::Real(20, 60), Tag::Real(40, 4),
                         Tag::Real(41, 30), Tag::Int(71, 1), Tag::Text(1, "AB"), Tag::Int(63, 5),
                         Tag::Real(45, 1.5)})},
       {}, 40, 55, 48, 57, false},
      {"background in the paper's colour masks what lies below",
       {Entity("SOLID", {Tag::Text(8, "0"), Tag::Real(10, 30), Tag::Real(20, 40), Tag::Real(11, 60),
                         Tag::Real(21, 40), Tag::Real(12, 30), Tag::Real(22, 70), Tag::Real(13, 60),
                         Tag::Real(23, 70)}),
        Entity("MTEXT", {Tag::Text(8, "0"), Tag::Real(10, 20), Tag::Real(20, 60), Tag::Real(40, 4),
                         Tag::Real(41, 30), Tag::Int(71, 1), Tag::Text(1, "AB"), Tag::Int(90, 3),
                         Tag::Real(45, 1.5)})},
       {}, 40, 55, 48, 57, false},
      {"frame of the text box",
       {Entity("MTEXT", {Tag::Text(8, "0"), Tag::Real(10, 20), Tag::Real(20, 60), Tag::Real(40, 4),
                         Tag::Real(41, 30), Tag::Int(71, 1), Tag::Text(1, "AB"), Tag::Int(90, 16)})},
       {}, 49.6, 57, 50.4, 59, true},
      {"feature control frame: the left side of its first row",
       {Entity("TOLERANCE", {Tag::Text(8, "0"), Tag::Text(3, "Standard"), Tag::Real(10, 20),
                             Tag::Real(20, 50), Tag::Text(1, "{\\Fgdt;j}%%v0.1%%vA"),
                             Tag::Real(11, 1), Tag::Real(21, 0)})},
       {{"$DIMTXT", Tag::Real(40, 5)}, {"$DIMGAP", Tag::Real(40, 2.5)}}, 19.7, 46, 20.3, 54, true},
      {"feature control frame: the position symbol's centre",
       {Entity("TOLERANCE", {Tag::Text(8, "0"), Tag::Text(3, "Standard"), Tag::Real(10, 20),
                             Tag::Real(20, 50), Tag::Text(1, "{\\Fgdt;j}%%v0.1%%vA"),
                             Tag::Real(11, 1), Tag::Real(21, 0)})},
       {{"$DIMTXT", Tag::Real(40, 5)}, {"$DIMGAP", Tag::Real(40, 2.5)}}, 24.7, 49.7, 25.3, 50.3,
       true},
      {"feature control frame: a second row below the first",
       {Entity("TOLERANCE", {Tag::Text(8, "0"), Tag::Text(3, "Standard"), Tag::Real(10, 20),
                             Tag::Real(20, 50), Tag::Text(1, "{\\Fgdt;u}%%v1\n{\\Fgdt;u}%%v2"),
                             Tag::Real(11, 1), Tag::Real(21, 0)})},
       {{"$DIMTXT", Tag::Real(40, 5)}, {"$DIMGAP", Tag::Real(40, 2.5)}}, 19.7, 36, 20.3, 44, true},
  };
  // The MTEXT box starts at x = 20 with width 30, so its frame's right side is at x = 50. The band
  // from 40 to 48 lies right of the two letters but inside the box. It inks only when flag 90 asks
  // for a background, and not when that background is the paper's colour over the SOLID. Without
  // PDSIZE, mode 2's arms of half of 6 reach x = 53.
  for (const InkCase& k : cases) {
    SCOPED_TRACE(k.name);
    test::Drawing d;
    for (const auto& [name, value] : k.header) d.SetHeader(name, value);
    for (const Object& e : k.entities) d.Add(e);
    Page page(d);
    if (k.inked) EXPECT_GT(page.Ink(k.x0, k.y0, k.x1, k.y1), 0);
    else EXPECT_EQ(page.Ink(k.x0, k.y0, k.x1, k.y1), 0);
  }
}

// A table draws as its block, placed by its block reference part alone: the table part's own
// 41 (a cell margin) is no y scale.
TEST(DrawnContentTest, ATableIsPlacedByItsBlockReferencePart) {
  test::Drawing d;
  // The block's only line runs from (0, 0) to (0, 40); placed at (50, 20) it reaches y = 60.
  d.AddBlock("*T1", {Line(0, 0, 0, 40)});
  d.Add(Entity("ACAD_TABLE",
               {Tag::Text(100, "AcDbEntity"), Tag::Text(8, "0"),
                Tag::Text(100, "AcDbBlockReference"), Tag::Text(2, "*T1"), Tag::Real(10, 50),
                Tag::Real(20, 20), Tag::Text(100, "AcDbTable"), Tag::Real(41, 0.034)}));
  // Were the table's 41 of 0.034 a y scale, the line would end at 20 + 40 x 0.034 = 21.36 and
  // leave the band 50 to 58 blank.
  Page page(d);
  EXPECT_GT(page.Ink(49, 50, 51, 58), 0);  // the top of the block's 40-unit line
}

TEST(DrawnContentTest, ADrawingOfPointsAloneIsNotBlank) {
  test::Drawing d;
  for (double x : {20.0, 60.0})
    d.Add(Entity("POINT", {Tag::Real(10, x), Tag::Real(20, x)}));
  // No anchors here: the extents are the points' own box, (20, 20) to (60, 60), so Ink's
  // coordinates run 20 less than the drawing's.
  Page page(d, false);
  // Extents start at (20,20): the first point lands on the page at (10,10).
  EXPECT_GT(page.Ink(-0.5, -0.5, 0.5, 0.5), 0);
  EXPECT_GT(page.Ink(39.5, 39.5, 40.5, 40.5), 0);
}

// The strokes a text draws, as recorded (page = drawing units shifted by the extents).
std::vector<Recorded> Strokes(const std::string& text) {
  // Plots one TEXT at the origin, unfitted, and returns what the canvas recorded, in drawing
  // order.
  test::Drawing d;
  d.Add(Text("TEXT", text, 0, 0));
  PlotOptions o;
  o.fit = false;
  RecordingCanvas c;
  PlotLayout(d.db, d.ModelLayout(), o, c);
  return c.items;
}

// Compares kinds, loop counts, point counts and coordinates within 1e-9, item by item in order;
// colours and stroke widths are not compared.
bool SameGeometry(const std::vector<Recorded>& a, const std::vector<Recorded>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind != b[i].kind || a[i].loops.size() != b[i].loops.size()) return false;
    for (size_t l = 0; l < a[i].loops.size(); ++l) {
      if (a[i].loops[l].size() != b[i].loops[l].size()) return false;
      for (size_t p = 0; p < a[i].loops[l].size(); ++p)
        if (std::fabs(a[i].loops[l][p].x - b[i].loops[l][p].x) > 1e-9 ||
            std::fabs(a[i].loops[l][p].y - b[i].loops[l][p].y) > 1e-9)
          return false;
    }
  }
  return true;
}

TEST(DrawnContentTest, SignCodesDrawInTheStylesStrokeFont) {
  struct Case {
    const char* code;
    const char* number;
  };
  // The glyph drawn for a character the font lacks, to tell a real sign from that fallback.
  const std::vector<Recorded> unknown = Strokes("?");
  // Each letter code must draw exactly what its numbered code draws.
  for (Case k : {Case{"%%d", "%%127"}, Case{"%%p", "%%128"}, Case{"%%c", "%%129"}}) {
    SCOPED_TRACE(k.code);
    std::vector<Recorded> by_letter = Strokes(k.code), by_number = Strokes(k.number);
    ASSERT_FALSE(by_letter.empty());
    for (const Recorded& r : by_letter)
      EXPECT_EQ(r.kind, Recorded::Kind::Polyline) << "the whole text stays in the stroke font";
    EXPECT_TRUE(SameGeometry(by_letter, by_number));
    EXPECT_FALSE(SameGeometry(by_letter, unknown)) << "not the glyph of an unknown character";
  }
  for (const Recorded& r : Strokes("R12.5%%p0.1 %%c8"))
    EXPECT_EQ(r.kind, Recorded::Kind::Polyline) << "text around the signs keeps its font";
}

TEST(DrawnContentTest, MTextTurnsByItsOwnDirectionOrAngle) {
  struct Case {
    const char* name;
    std::vector<Tag> tags;
    double expected_rotation;
  };
  // In the first case, 75 = 2 and 76 = 2 are followed by more 50 tags, 12.5 and 7, which must not
  // replace the rotation 0 of the first 50. The direction (0, 1) gives atan2(1, 0) = pi / 2 over
  // the 50 of 1. The 11 / 21 after the 101 belong to the embedded object, so the rotation stays 0.
  const Case cases[] = {
      {"column heights after the rotation",
       {Tag::Real(50, 0), Tag::Int(75, 2), Tag::Int(76, 2), Tag::Real(48, 20), Tag::Real(49, 1),
        Tag::Real(50, 12.5), Tag::Real(50, 7)},
       0},
      {"a rotation of its own", {Tag::Real(50, kPi / 2), Tag::Int(75, 0)}, kPi / 2},
      {"the direction wins over the angle",
       {Tag::Real(11, 0), Tag::Real(21, 1), Tag::Real(31, 0), Tag::Real(50, 1)}, kPi / 2},
      {"the embedded object's point is no direction",
       {Tag::Text(101, "Embedded Object"), Tag::Int(70, 1), Tag::Real(10, 1), Tag::Real(20, 0),
        Tag::Real(11, 25.6), Tag::Real(21, 59.9)},
       0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    test::Drawing d;
    std::vector<Tag> t = {Tag::Text(8, "0"), Tag::Real(10, 0), Tag::Real(20, 0), Tag::Real(40, 5),
                          Tag::Int(71, 7), Tag::Text(1, "{\\fArial;WIDE TEXT}")};
    t.insert(t.end(), k.tags.begin(), k.tags.end());
    d.Add(Entity("MTEXT", t));
    PlotOptions o;
    o.fit = false;
    RecordingCanvas c;
    PlotLayout(d.db, d.ModelLayout(), o, c);
    bool drawn = false;
    // Only text records carry a rotation, and at least one must be drawn for each case.
    for (const Recorded& r : c.items) {
      if (r.kind != Recorded::Kind::Text) continue;
      drawn = true;
      EXPECT_NEAR(r.text.rotation, k.expected_rotation, 1e-9);
    }
    EXPECT_TRUE(drawn);
  }
}

// Largest turn between consecutive segments of recorded polylines, in degrees.
double LargestTurn(const RecordingCanvas& c) {
  double worst = 0;
  for (const Recorded& r : c.items) {
    if (r.kind != Recorded::Kind::Polyline) continue;
    // Only the first loop of each polyline is measured, three points at a time.
    const Loop& l = r.loops[0];
    for (size_t i = 2; i < l.size(); ++i) {
      double a0 = std::atan2(l[i - 1].y - l[i - 2].y, l[i - 1].x - l[i - 2].x);
      double a1 = std::atan2(l[i].y - l[i - 1].y, l[i].x - l[i - 1].x);
      // remainder wraps the difference into -pi to pi, so a turn of 350 degrees counts as 10 and a
      // square corner as 90.
      double d = std::fabs(std::remainder(a1 - a0, 2 * kPi));
      worst = std::max(worst, d * 180 / kPi);
    }
  }
  return worst;
}

RecordingCanvas PlotFitted(test::Drawing& d) {
  PlotOptions o;  // A4, fitted
  RecordingCanvas c;
  PlotLayout(d.db, d.ModelLayout(), o, c);
  return c;
}

// A SPLINE given by fit points only: 74 holds their count, and each point follows as 11 / 21 / 31
// with z = 0. extra comes before the points.
Object FitSpline(const std::vector<Pt>& fit, std::vector<Tag> extra = {}) {
  std::vector<Tag> t = {Tag::Text(8, "0"), Tag::Int(70, 8), Tag::Int(71, 3), Tag::Int(72, 0),
                        Tag::Int(73, 0), Tag::Int(74, static_cast<int64_t>(fit.size()))};
  t.insert(t.end(), extra.begin(), extra.end());
  for (Pt q : fit) {
    t.push_back(Tag::Real(11, q.x));
    t.push_back(Tag::Real(21, q.y));
    t.push_back(Tag::Real(31, 0));
  }
  return Entity("SPLINE", t);
}

TEST(DrawnContentTest, CurvesAreSmoothOnThePage) {
  struct Case {
    const char* name;
    Object entity;
  };
  // A control-point spline of one cubic span bulging across the page.
  Object control = Entity(
      "SPLINE", {Tag::Text(8, "0"), Tag::Int(70, 8), Tag::Int(71, 3), Tag::Int(72, 8),
                 Tag::Int(73, 4), Tag::Real(40, 0), Tag::Real(40, 0), Tag::Real(40, 0),
                 Tag::Real(40, 0), Tag::Real(40, 1), Tag::Real(40, 1), Tag::Real(40, 1),
                 Tag::Real(40, 1), Tag::Real(10, 0), Tag::Real(20, 0), Tag::Real(30, 0),
                 Tag::Real(10, 0), Tag::Real(20, 100), Tag::Real(30, 0), Tag::Real(10, 100),
                 Tag::Real(20, 100), Tag::Real(30, 0), Tag::Real(10, 100), Tag::Real(20, 0),
                 Tag::Real(30, 0)});
  // Three vertices, (0, 0), (50, 50) and (100, 0), matching 76 = 3; straight segments would turn
  // by 90 degrees at the middle one.
  Object leader = Entity("LEADER", {Tag::Text(8, "0"), Tag::Int(71, 0), Tag::Int(72, 1),
                                    Tag::Int(76, 3), Tag::Real(10, 0), Tag::Real(20, 0),
                                    Tag::Real(10, 50), Tag::Real(20, 50), Tag::Real(10, 100),
                                    Tag::Real(20, 0)});
  const Case cases[] = {
      {"control-point spline", control},
      {"fit-point spline", FitSpline({{0, 0}, {50, 50}, {100, 0}, {150, 50}})},
      {"leader with a spline path", leader},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    test::Drawing d;
    d.Add(k.entity);
    RecordingCanvas c = PlotFitted(d);
    // With chords within 0.01 mm the segments of these curves (the tightest bends some 15 mm
    // in radius on the page) turn by under 5 degrees; straight segments between the given
    // points turn by 90, and chords of a tolerance relative to the curve's size by 15.
    EXPECT_LT(LargestTurn(c), 6.0);
  }
}

TEST(DrawnContentTest, FitPointSplinesPassThroughTheirPointsWithTheirTangents) {
  struct Case {
    const char* name;
    std::vector<Pt> fit;
    bool tangents;
    Pt start_tangent, end_tangent;
  };
  const Case cases[] = {
      {"two points: a straight line", {{0, 0}, {10, 0}}, false, {}, {}},
      {"three points", {{0, 0}, {5, 5}, {10, 0}}, false, {}, {}},
      {"uneven spacing", {{0, 0}, {1, 2}, {10, 3}, {11, 0}, {30, -5}}, false, {}, {}},
      {"given end tangents", {{0, 0}, {5, 5}, {10, 0}}, true, {0, 1}, {0, -1}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    model::SplineData s;
    for (Pt q : k.fit) s.fit.push_back({q.x, q.y, 0});
    s.has_start_tangent = s.has_end_tangent = k.tangents;
    s.start_tangent = {k.start_tangent.x, k.start_tangent.y, 0};
    s.end_tangent = {k.end_tangent.x, k.end_tangent.y, 0};
    // Sampled within 1e-4. Each fit point must lie within 1e-6 of a sample, so the samples pass
    // through the fit points, not merely near them.
    std::vector<model::Vec3> pts = model::SampleSplineWithin(s, 1e-4);
    ASSERT_GE(pts.size(), 2u);
    for (Pt q : k.fit) {
      double nearest = 1e9;
      for (const auto& p : pts) nearest = std::min(nearest, std::hypot(p.x - q.x, p.y - q.y));
      EXPECT_LT(nearest, 1e-6) << q.x << "," << q.y;
    }
    if (k.tangents) {
      // The first and last segment directions stand in for the tangents: (0, 1) is pi / 2 and (0,
      // -1) is -pi / 2, each within 0.05 radians, about 3 degrees.
      double a0 = std::atan2(pts[1].y - pts[0].y, pts[1].x - pts[0].x);
      size_t n = pts.size();
      double a1 = std::atan2(pts[n - 1].y - pts[n - 2].y, pts[n - 1].x - pts[n - 2].x);
      EXPECT_NEAR(a0, kPi / 2, 0.05);
      EXPECT_NEAR(a1, -kPi / 2, 0.05);
    }
    if (k.fit.size() == 2) {
      for (const auto& p : pts) EXPECT_NEAR(p.y, 0, 1e-9);
    }
    if (k.fit.size() == 3 && !k.tangents) {
      // Symmetric points give a symmetric arch, above the straight segments at x = 2.5.
      double y = 0;
      // The sample at or just past x = 2.5 gives the arch's height. The straight segment from (0,
      // 0) to (5, 5) has y = 2.5 there, and the arch must clear 2.9.
      for (size_t i = 1; i < pts.size(); ++i)
        if (pts[i - 1].x <= 2.5 && pts[i].x >= 2.5) y = pts[i].y;
      EXPECT_GT(y, 2.9);
    }
  }
}

// The ray from (0, 0) runs along +x and the construction line through (10, 10) along y. The
// extents must still reach more than half a unit past the line's box on every side, below y = 0
// too. A lone XLINE through (3, 4) gets extents of non-zero width centred on x = 3.
TEST(DrawnContentTest, RaysAndConstructionLinesLeaveRoomAroundTheirBasePoints) {
  test::Drawing d;
  d.Add(Line(0, 0, 10, 10));
  d.Add(Entity("RAY", {Tag::Text(8, "0"), Tag::Real(10, 0), Tag::Real(20, 0), Tag::Real(11, 1),
                       Tag::Real(21, 0)}));
  d.Add(Entity("XLINE", {Tag::Text(8, "0"), Tag::Real(10, 10), Tag::Real(20, 10),
                         Tag::Real(11, 0), Tag::Real(21, 1)}));
  Box e = LayoutExtents(d.db, d.ModelLayout());
  EXPECT_LT(e.x0, -0.5);
  EXPECT_LT(e.y0, -0.5);
  EXPECT_GT(e.x1, 10.5);
  EXPECT_GT(e.y1, 10.5);
  test::Drawing alone;
  alone.Add(Entity("XLINE", {Tag::Text(8, "0"), Tag::Real(10, 3), Tag::Real(20, 4),
                             Tag::Real(11, 1), Tag::Real(21, 1)}));
  Box a = LayoutExtents(alone.db, alone.ModelLayout());
  EXPECT_GT(a.Width(), 0) << "a single construction line gets a view around its base point";
  EXPECT_NEAR((a.x0 + a.x1) / 2, 3, 1e-9);
}

// An MLINE of style "TWO" (elements at +1 red and -1 dashed, fill, square start cap) along
// (0,0) -> (20,0) -> (20,20).
// An MLINE of style TWO through (0,0), (20,0), (20,20); `extra` adds elements at these
// offsets to the style's +1 and -1.
test::Drawing MLineDrawing(int64_t style_flags, std::vector<double> extra = {}) {
  // In the style, the first 62, 3, is checked later as the fill colour, green. Element +1 takes
  // colour 1 and the layer's linetype. Element -1 takes DASHED, pattern 2, -2.
  test::Drawing d;
  d.AddLinetype("DASHED", {2, -2});
  Object style;
  style.type = "MLINESTYLE";
  style.handle = d.db.NewHandle();
  style.tags = {Tag::Text(100, "AcDbMlineStyle"), Tag::Text(2, "TWO"), Tag::Int(70, style_flags),
                Tag::Text(3, ""), Tag::Int(62, 3), Tag::Real(51, 90), Tag::Real(52, 90),
                Tag::Int(71, 2), Tag::Real(49, 1), Tag::Int(62, 1), Tag::Text(6, "BYLAYER"),
                Tag::Real(49, -1), Tag::Int(62, 256), Tag::Text(6, "DASHED")};
  // Each extra element follows the style's two, with colour 256 and linetype BYLAYER.
  for (double off : extra)
    for (Tag x : {Tag::Real(49, off), Tag::Int(62, 256), Tag::Text(6, "BYLAYER")})
      style.tags.push_back(x);
  d.db.objects.push_back(style);
  std::vector<double> offsets = {1.0, -1.0};
  offsets.insert(offsets.end(), extra.begin(), extra.end());
  // 72 = 3 vertices and 73 the element count, two plus the extras; 10 / 20 / 30 is the start
  // point.
  std::vector<Tag> t = {Tag::Text(8, "0"), Tag::Text(100, "AcDbMline"), Tag::Text(2, "TWO"),
                        Tag::Handle(340, style.handle), Tag::Real(40, 1), Tag::Int(70, 1),
                        Tag::Int(71, 1), Tag::Int(72, 3),
                        Tag::Int(73, static_cast<int64_t>(offsets.size())), Tag::Real(10, 0),
                        Tag::Real(20, 0), Tag::Real(30, 0)};
  // Per vertex: position, segment direction and miter direction.
  struct V {
    double x, y, dx, dy, mx, my;
  };
  // sqrt(0.5) is about 0.7071, making (-s, s) the unit diagonal miter at the corner (20, 0).
  const double s = std::sqrt(0.5);
  for (V v : {V{0, 0, 1, 0, 0, 1}, V{20, 0, 0, 1, -s, s}, V{20, 20, 0, 1, -1, 0}}) {
    for (Tag x : {Tag::Real(11, v.x), Tag::Real(21, v.y), Tag::Real(31, 0), Tag::Real(12, v.dx),
                  Tag::Real(22, v.dy), Tag::Real(32, 0), Tag::Real(13, v.mx), Tag::Real(23, v.my),
                  Tag::Real(33, 0)})
      t.push_back(x);
    // Miter offsets: the corner's miter is longer by sqrt(2).
    double f = v.mx != 0 && v.my != 0 ? std::sqrt(2.0) : 1.0;
    // Offsets run along the miter: at the corner, element +1 sits at (20, 0) + sqrt 2 x (-0.7071,
    // 0.7071) = (19, 1), one unit from both segments. Each element writes 74 = 2 followed by two
    // 41 values, and 75 = 0 followed by none.
    for (double off : offsets) {
      t.push_back(Tag::Int(74, 2));
      t.push_back(Tag::Real(41, off * f));
      t.push_back(Tag::Real(41, 0));
      t.push_back(Tag::Int(75, 0));
    }
  }
  d.Add(Entity("MLINE", t));
  return d;
}

TEST(DrawnContentTest, MultilinesDrawTheirElementsCapsAndFill) {
  // The flags 1 | 16 are expected to give the fill and the square start cap counted below.
  test::Drawing d = MLineDrawing(1 | 16);
  RecordingCanvas c;
  PlotOptions o;
  // Unfitted, uncentred and without margin, page coordinates are drawing coordinates minus the
  // extents' corner.
  o.fit = false;
  o.center = false;
  o.margin_mm = 0;
  PlotLayout(d.db, d.ModelLayout(), o, c);
  Box e = LayoutExtents(d.db, d.ModelLayout());
  // Page = drawing shifted by the extents' corner, which is (0,-1) ... (21,20).
  EXPECT_NEAR(e.x0, 0, 0.2);
  EXPECT_NEAR(e.y0, -1, 0.2);
  EXPECT_NEAR(e.x1, 21, 0.2);
  size_t red = 0, dashes = 0, fills = 0, caps = 0;
  // Green fills count as the style's fill. Among polylines, red ones are element +1, and a
  // vertical two-point segment at drawing x = 0 is the start cap. Everything else counts as a dash
  // of element -1.
  for (const Recorded& r : c.items) {
    if (r.kind == Recorded::Kind::Fill && r.color == (Rgb{0, 255, 0})) ++fills;
    if (r.kind != Recorded::Kind::Polyline) continue;
    const Loop& l = r.loops[0];
    if (r.stroke.color == (Rgb{255, 0, 0})) {
      ++red;
      // The +1 element: along y = +1 from x = 0 to the corner at (19, 1), then x = 19 up.
      EXPECT_TRUE(std::fabs(l[0].y + e.y0 - 1) < 1e-6 || std::fabs(l[0].x + e.x0 - 19) < 1e-6);
    } else if (l.size() == 2 && std::fabs(l[0].x - l[1].x) < 1e-9 && std::fabs(l[0].x + e.x0) < 1e-9) {
      ++caps;  // the square start cap at x = 0
    } else {
      ++dashes;
    }
  }
  EXPECT_EQ(red, 2u) << "one red line per segment";
  EXPECT_GT(dashes, 4u) << "the other element follows its dashed linetype";
  EXPECT_EQ(fills, 1u) << "the style's fill, in its colour";
  EXPECT_EQ(caps, 1u) << "a square cap at the start only";
}

TEST(DrawnContentTest, MultilineCapsJoinOuterAndInnerElementsByArcs) {
  struct Case {
    const char* name;
    int64_t flags;
    std::vector<double> extra;  // elements beside +1 and -1
    std::vector<double> diameters;  // of the cap arcs drawn, smallest first
  };
  // With ±1 and ±2, the inner pair ±1 is 2 apart and the outer pair ±2 is 4 apart. With ±3 as
  // well, inner arcs join ±1 and ±2 but not the outer ±3. With 2, 1, 0, -1 the inner pair is 1 and
  // 0, one apart. A lone 0 between ±1 leaves no inner pair.
  const Case cases[] = {
      {"inner arcs at the start join the second pair", 32, {2, -2}, {2}},
      {"inner and outer arcs at the end", 512 | 1024, {2, -2}, {2, 4}},
      {"inner arcs of three pairs", 32, {2, -2, 3, -3}, {2, 4}},
      {"no inner pair around a middle element", 32, {0}, {}},
      {"an inner pair off the centre", 32, {0, 2}, {1}},
      {"outer arcs only", 64, {2, -2}, {4}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    test::Drawing d = MLineDrawing(k.flags, k.extra);
    RecordingCanvas c;
    PlotOptions o;
    o.fit = false;
    PlotLayout(d.db, d.ModelLayout(), o, c);
    std::vector<double> diameters;
    for (const Recorded& r : c.items) {
      // Arcs are sampled into three or more points; two-point element lines are skipped. The chord
      // from an arc's first point to its last is its diameter.
      if (r.kind != Recorded::Kind::Polyline || r.loops[0].size() < 3) continue;
      const Loop& l = r.loops[0];
      diameters.push_back(std::hypot(l.back().x - l.front().x, l.back().y - l.front().y));
    }
    std::sort(diameters.begin(), diameters.end());
    ASSERT_EQ(diameters.size(), k.diameters.size());
    for (size_t i = 0; i < diameters.size(); ++i) EXPECT_NEAR(diameters[i], k.diameters[i], 1e-6);
  }
}

}  // namespace
}  // namespace vz::engine::render

namespace vz::engine::render {
namespace {

// Modeler text as DXF stores it: every printable character c written as 159 - c, one group
// 1 per line.
std::vector<Tag> ModelerLines(const std::string& text) {
  // Layer 0 and 70 = 1 come first. Each line is encoded on its own: 'A' (65) becomes 94, while
  // spaces and characters outside 33 to 126 pass unchanged.
  std::vector<Tag> tags = {Tag::Text(8, "0"), Tag::Int(70, 1)};
  size_t at = 0;
  while (at < text.size()) {
    size_t nl = text.find('\n', at);
    // With no newline left, nl - at covers the rest of the text. A text ending in a newline ends
    // the loop without an empty last group.
    std::string line = text.substr(at, nl - at);
    for (char& c : line)
      if (c > 32 && c < 127) c = static_cast<char>(159 - c);
    tags.push_back(Tag::Text(1, line));
    if (nl == std::string::npos) break;
    at = nl + 1;
  }
  return tags;
}

TEST(DrawnContentTest, SolidsAndRegionsDrawTheirEdges) {
  // A region bounded by a circle of radius 20 about (50, 50), a whole sphere of radius 10
  // about (20, 80) that has no edges, and a surface.
  auto circle = [](const std::string& cx, const std::string& cy, const std::string& r,
                   const std::string& x_right) {
    // Only the centre, radius and the edge point on the right vary between the region and the
    // surface.
    return "700 0 1 0\n@1 x @1 y @1 z\n1 1e-06 1e-10\n"
           "edge $-1 -1 $-1 $1 0 $1 6.2831853071795862 $-1 $2 forward @7 unknown #\n"
           "vertex $-1 -1 $-1 $0 $3 #\n"
           "ellipse-curve $-1 -1 $-1 " + cx + " " + cy + " 0 0 0 1 " + r + " 0 0 1 I I #\n"
           "point $-1 -1 $-1 " + x_right + " " + cy + " 0 #\n"
           "End-of-ACIS-data\n";
  };
  const std::string sphere =
      "700 0 1 0\n@1 x @1 y @1 z\n1 1e-06 1e-10\n"
      "face $-1 -1 $-1 $-1 $-1 $-1 $-1 $1 forward double out #\n"
      "sphere-surface $-1 -1 $-1 20 80 5 10 1 0 0 0 0 1 forward_v I I I I #\n"
      "End-of-ACIS-data\n";
  test::Drawing d;
  d.Add(Entity("REGION", ModelerLines(circle("50", "50", "20", "70"))));
  d.Add(Entity("3DSOLID", ModelerLines(sphere)));
  // Surfaces carry the same data: a circle of radius 5 about (80, 15).
  d.Add(Entity("PLANESURFACE", ModelerLines(circle("80", "15", "5", "85"))));
  // NothingToPlot returns an empty string when something will be drawn, and a reason otherwise.
  EXPECT_EQ(NothingToPlot(d.db, d.ModelLayout()), "");
  Page page(d);
  // The region's circle, radius 20 about (50, 50), has its right end at x = 70 and its bottom at y
  // = 30; there is no fill inside it.
  EXPECT_GT(page.Ink(69.5, 49.5, 70.5, 50.5), 0);   // the circle's right end
  EXPECT_GT(page.Ink(49.5, 29.5, 50.5, 30.5), 0);   // its bottom
  EXPECT_EQ(page.Ink(45, 45, 55, 55), 0);           // nothing inside
  // The sphere, radius 10 about (20, 80), shows its outline at x = 30, while its middle stays
  // blank.
  EXPECT_GT(page.Ink(29.5, 79.5, 30.5, 80.5), 0);   // the sphere's outline
  EXPECT_EQ(page.Ink(17, 77, 23, 83), 0);
  EXPECT_GT(page.Ink(84.5, 14.5, 85.5, 15.5), 0);   // the surface's edge

  // Without readable edges the row says why nothing shows.
  test::Drawing empty;
  // A body with no faces or edges gives nothing to draw, and the reason must say so.
  empty.Add(Entity("3DSOLID", ModelerLines("700 0 1 0\n@1 x @1 y @1 z\n1 1e-06 1e-10\n"
                                           "body $-1 -1 $-1 $-1 $-1 $-1 #\nEnd-of-ACIS-data\n")));
  EXPECT_NE(NothingToPlot(empty.db, empty.ModelLayout()).find("no readable edges"),
            std::string::npos);
}

namespace proxy {

// Proxy graphics bytes: a header (size, chunk count), then chunks of size, type, fields.
struct Bytes {
  // The chunks written so far, without the header; `chunks` counts them for the header.
  std::vector<uint8_t> body;
  int chunks = 0;
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) body.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void Real(double d) {
    uint64_t v;
    std::memcpy(&v, &d, sizeof v);
    for (int i = 0; i < 8; ++i) body.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  // Writes the counts before the reals, so it serves only chunks whose integers all come first.
  // The size is 8 + 4 per count + 8 per real: a two-point line string is 8 + 4 + 48 = 60.
  void Chunk(uint32_t type, const std::vector<double>& reals, std::vector<uint32_t> counts = {}) {
    U32(static_cast<uint32_t>(8 + 4 * counts.size() + 8 * reals.size()));
    U32(type);
    for (uint32_t c : counts) U32(c);
    for (double r : reals) Real(r);
    ++chunks;
  }
  // The proxy entity's tags: 92 the size, 310 the bytes in hex.
  std::vector<Tag> Tags() const {
    // Prepends the header: body size plus its own 8 bytes, then the chunk count. Everything goes
    // out as upper-case hex in one 310 tag. 92 is the total byte count, header included.
    std::vector<uint8_t> all;
    const uint32_t size = static_cast<uint32_t>(body.size() + 8);
    for (uint32_t v : {size, static_cast<uint32_t>(chunks)})
      for (int i = 0; i < 4; ++i) all.push_back(static_cast<uint8_t>(v >> (8 * i)));
    all.insert(all.end(), body.begin(), body.end());
    std::string hex;
    for (uint8_t b : all) {
      static const char* kHex = "0123456789ABCDEF";
      hex += kHex[b >> 4];
      hex += kHex[b & 15];
    }
    return {Tag::Text(8, "0"), Tag::Int(92, static_cast<int64_t>(all.size())), Tag::Text(310, hex)};
  }
};

}  // namespace proxy

TEST(DrawnContentTest, ProxyGraphicsClipTheirLines) {
  // A line from (10, 50) to (90, 50) drawn inside a clip boundary 20 wide from (40, 40).
  proxy::Bytes b;
  // Clip: normal, origin, 4 points; then the two matrices, front and back clipping, frame.
  std::vector<double> clip = {0, 0, 1, 40, 40, 0};
  // Corners relative to the origin (40, 40): the boundary spans 40 to 60 in both x and y.
  std::vector<double> square = {0, 0, 20, 0, 20, 20, 0, 20};
  std::vector<double> rest;
  for (int i = 0; i < 32; ++i) rest.push_back(i % 5 == 0 ? 1 : 0);
  // Fields in file order: 6 reals, the count, 8 reals, 32 reals, 2 counts, 2 reals, 1 count.
  b.U32(static_cast<uint32_t>(8 + 6 * 8 + 4 + 8 * 8 + 32 * 8 + 8 + 16 + 4));
  // The clip chunk mixes counts among its reals, so it is written by hand; its size is 8 + 48 + 4
  // + 64 + 256 + 8 + 16 + 4 = 408.
  b.U32(27);
  for (double r : clip) b.Real(r);
  b.U32(4);
  for (double r : square) b.Real(r);
  for (double r : rest) b.Real(r);
  b.U32(0);
  b.U32(0);
  b.Real(0);
  b.Real(0);
  b.U32(0);
  // Written without Chunk, so the count for the header is raised by hand.
  ++b.chunks;
  // The line at y = 50 from x = 10 to 90, cut by the boundary to x 40 to 60.
  b.Chunk(6, {10, 50, 0, 90, 50, 0}, {2});
  b.Chunk(28, {});
  b.Chunk(6, {10, 30, 0, 90, 30, 0}, {2});  // after the clip is popped: whole
  test::Drawing d;
  d.Add(Entity("ACAD_PROXY_ENTITY", b.Tags()));
  Page page(d);
  EXPECT_GT(page.Ink(45, 49, 55, 51), 0);    // inside the boundary
  EXPECT_EQ(page.Ink(15, 49, 35, 51), 0);    // left of it
  EXPECT_EQ(page.Ink(65, 49, 85, 51), 0);    // right of it
  // The second line lies wholly outside the boundary, so any ink there shows the pop took effect.
  EXPECT_GT(page.Ink(15, 29, 35, 31), 0);    // the line after the pop
}

}  // namespace
}  // namespace vz::engine::render
