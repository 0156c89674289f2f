// Views of the kinds that walk repeated groups (SPLINE, LWPOLYLINE, LEADER, MLINE, IMAGE,
// WIPEOUT, underlays, HATCH) read each group from the kind's own part, in order, whatever the
// record's origin, and take what a short or damaged record holds without reading past it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/model/curves.h"
#include "engine/model/hatch_pattern.h"
#include "engine/model/views/hatch_view.h"
#include "engine/model/views/leader_view.h"
#include "engine/model/views/lwpolyline_view.h"
#include "engine/model/views/mline_view.h"
#include "engine/model/views/raster_views.h"
#include "engine/model/views/spline_view.h"
#include "view_records.h"

namespace vz::engine::model {
namespace {

// A tag of `code` with the value `v`, stored as the code's value type holds it.
Tag N(int code, double v) {
  return IsIntegerType(ValueTypeOf(code)) ? Tag::Int(code, static_cast<int64_t>(v))
                                          : Tag::Real(code, v);
}
Tag S(int code, std::string v) { return Tag::Text(code, std::move(v)); }
// A 100 tag, the marker that opens a part, as AcDbSpline and AcDbHelix do in the HELIX case.
Tag M(std::string marker) { return Tag::Text(100, std::move(marker)); }

// The common part with a field under codes the kinds below use for their own groups.
std::vector<Tag> Common(std::vector<Tag> tail) {
  // This 92 carries 16 while the HATCH test expects path flags 1 and 10, so a view that took the
  // common part's 92 as a path flag would fail there.
  std::vector<Tag> out = {M("AcDbEntity"), S(8, "walls"), N(92, 16), S(310, "00FF")};
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

// z defaults to 0 so 2D expectations need only x and y; EXPECT_DOUBLE_EQ allows a few units in the
// last place.
void ExpectPoint(const Vec3& p, double x, double y, double z = 0) {
  EXPECT_DOUBLE_EQ(p.x, x);
  EXPECT_DOUBLE_EQ(p.y, y);
  EXPECT_DOUBLE_EQ(p.z, z);
}

// ---- SPLINE and the spline part of a HELIX

TEST(SplineView, ReadsTheListsOfItsPart) {
  // Flags 70 9 set 1 and 8, which the view reads as closed and planar. Each weight 41 comes before
  // its control point, giving weights {1, 0.5, 1} in point order. Of the two tolerances, 43 1e-8
  // is the one read as the control tolerance.
  const Object closed = Record(
      "SPLINE",
      Common({M("AcDbSpline"), N(210, 0), N(220, 0), N(230, -1), N(70, 9), N(71, 2), N(72, 6),
              N(73, 3), N(74, 0), N(42, 1e-9), N(43, 1e-8), N(40, 0), N(40, 0), N(40, 0),
              N(40, 1), N(40, 1), N(40, 1), N(41, 1), N(10, 0), N(20, 0), N(30, 0), N(41, 0.5),
              N(10, 5), N(20, 5), N(30, 1), N(41, 1), N(10, 10), N(20, 0), N(30, 2)}));
  struct Case {
    const char* what;
    Object record;
  };
  // Both forms must give the same values: the record as built, and the record passed through
  // WithoutMarkers.
  for (const Case& c : {Case{"with markers", closed}, Case{"without", WithoutMarkers(closed)}}) {
    SCOPED_TRACE(c.what);
    const SplineView v = SplineView::Of(c.record);
    EXPECT_TRUE(v.Closed());
    EXPECT_TRUE(v.Planar());
    EXPECT_EQ(v.degree, 2);
    EXPECT_EQ(v.knot_count, 6);
    EXPECT_DOUBLE_EQ(v.control_tolerance, 1e-8);
    ExpectPoint(v.normal, 0, 0, -1);
    EXPECT_EQ(v.knots, (std::vector<double>{0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(v.weights, (std::vector<double>{1, 0.5, 1}));
    ASSERT_EQ(v.control.size(), 3u);
    ExpectPoint(v.control[1], 5, 5, 1);
    ExpectPoint(v.control[2], 10, 0, 2);
    EXPECT_TRUE(v.fit.empty());
    // Curve() carries the closed bit and the control points over into SplineData.
    const SplineData curve = v.Curve();
    EXPECT_TRUE(curve.closed);
    EXPECT_EQ(curve.control.size(), 3u);
  }
}

TEST(SplineView, ShortAndForeignGroupsGiveWhatIsThere) {
  struct Case {
    const char* what;
    Object record;
    size_t knots, control, fit;
    Vec3 last;  // the last control point, else the last fit point
    bool start_tangent, end_tangent;
  };
  // In the first case, the counts 72 8 and 73 4 stand over two knots and one and a half points,
  // which give two knots and two control points, the last (4, 0, 0). The HELIX's 10, 11 and 40
  // after its AcDbHelix marker add nothing to the spline's one knot, control point and fit point.
  // The 1010 to 1040 after 1001 are not spline points.
  const std::vector<Case> cases = {
      {"counts above the lists: the lists as they stand",
       Record("SPLINE", Common({M("AcDbSpline"), N(70, 0), N(71, 3), N(72, 8), N(73, 4), N(40, 0),
                                N(40, 1), N(10, 1), N(20, 2), N(30, 3), N(10, 4)})),
       2, 2, 0, {4, 0, 0}, false, false},
      {"a point cut after its x keeps x",
       Record("SPLINE", Common({M("AcDbSpline"), N(74, 2), N(11, 7), N(21, 8), N(11, 9)})), 0, 0,
       2, {9, 0, 0}, false, false},
      {"a helix's axis, start and turns are not the spline's",
       Record("HELIX", Common({M("AcDbSpline"), N(71, 3), N(40, 0), N(10, 1), N(20, 1), N(30, 0),
                               N(11, 2), N(21, 2), N(31, 0), M("AcDbHelix"), N(90, 29), N(10, 0),
                               N(20, 0), N(30, 0), N(11, 5), N(21, 0), N(31, 0), N(12, 0),
                               N(22, 0), N(32, 1), N(40, 5), N(41, 3), N(42, 1)})),
       1, 1, 1, {1, 1, 0}, false, false},
      {"end tangents with the fit points",
       Record("SPLINE", Common({M("AcDbSpline"), N(74, 2), N(12, 1), N(22, 0), N(32, 0), N(13, 0),
                                N(23, 1), N(33, 0), N(11, 0), N(21, 0), N(31, 0), N(11, 3),
                                N(21, 4), N(31, 0)})),
       0, 0, 2, {3, 4, 0}, true, true},
      {"extended data is not the spline's",
       Record("SPLINE", Common({M("AcDbSpline"), N(10, 1), N(20, 1), N(30, 1), S(1001, "APP"),
                                N(1010, 9), N(1020, 9), N(1030, 9), N(1040, 9)})),
       0, 1, 0, {1, 1, 1}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SplineView v = SplineView::Of(c.record);
    EXPECT_EQ(v.knots.size(), c.knots);
    EXPECT_EQ(v.control.size(), c.control);
    EXPECT_EQ(v.fit.size(), c.fit);
    // The last point comes from the control points, or from the fit points when the record has
    // none, as in the fit-only cases.
    const std::vector<Vec3>& last = v.control.empty() ? v.fit : v.control;
    ASSERT_FALSE(last.empty());
    ExpectPoint(last.back(), c.last.x, c.last.y, c.last.z);
    EXPECT_EQ(v.has_start_tangent, c.start_tangent);
    EXPECT_EQ(v.has_end_tangent, c.end_tangent);
  }
}

// ---- LWPOLYLINE

TEST(LwPolylineView, VerticesCarryTheWidthsAndBulgeAfterTheirPoint) {
  // Flags 129 hold 128 and 1, so Closed() is true. The 40, 41, 42 and 91 follow the second point
  // and attach to it, which leaves the first vertex without widths and the third with bulge 0.
  const Object polyline = Record(
      "LWPOLYLINE",
      Common({M("AcDbPolyline"), N(90, 3), N(70, 129), N(43, 0.5), N(38, 2), N(39, 4), N(10, 0),
              N(20, 0), N(10, 10), N(20, 0), N(40, 1), N(41, 2), N(42, -1), N(91, 7), N(10, 10),
              N(20, 10), N(210, 0), N(220, 0), N(230, -1)}));
  struct Case {
    const char* what;
    Object record;
  };
  for (const Case& c : {Case{"with markers", polyline}, Case{"without", WithoutMarkers(polyline)}}) {
    SCOPED_TRACE(c.what);
    const LwPolylineView v = LwPolylineView::Of(c.record);
    EXPECT_TRUE(v.Closed());
    EXPECT_EQ(v.flags, 129);
    EXPECT_DOUBLE_EQ(v.const_width, 0.5);
    EXPECT_DOUBLE_EQ(v.elevation, 2);
    EXPECT_DOUBLE_EQ(v.thickness, 4);
    ExpectPoint(v.extrusion, 0, 0, -1);
    ASSERT_EQ(v.vertices.size(), 3u);
    EXPECT_FALSE(v.vertices[0].start_width.has_value());
    // start_width is optional; comparing it to 1.0 also requires that it is set.
    EXPECT_EQ(v.vertices[1].start_width, 1.0);
    EXPECT_EQ(v.vertices[1].end_width, 2.0);
    EXPECT_DOUBLE_EQ(v.vertices[1].bulge, -1);
    EXPECT_EQ(v.vertices[1].id, 7);
    EXPECT_DOUBLE_EQ(v.vertices[2].y, 10);
    EXPECT_DOUBLE_EQ(v.vertices[2].bulge, 0);
  }
}

TEST(LwPolylineView, ShortRecordsGiveTheVerticesThereAre) {
  struct Case {
    const char* what;
    Object record;
    size_t vertices;
    double last_y;
  };
  // The count 90 5 stands over two vertices, and the second is cut after its x, so its y is 0. In
  // the second case, the 40 and 42 before the first 10 are dropped, so the one vertex has no width
  // and bulge 0.
  const std::vector<Case> cases = {
      {"a count above the vertices",
       Record("LWPOLYLINE", Common({M("AcDbPolyline"), N(90, 5), N(10, 1), N(20, 2), N(10, 3)})), 2,
       0},
      {"widths and bulges before any point belong to none",
       Record("LWPOLYLINE",
              Common({M("AcDbPolyline"), N(90, 1), N(40, 9), N(42, 9), N(10, 1), N(20, 2)})),
       1, 2},
      {"no vertices", Record("LWPOLYLINE", Common({M("AcDbPolyline"), N(90, 2)})), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LwPolylineView v = LwPolylineView::Of(c.record);
    ASSERT_EQ(v.vertices.size(), c.vertices);
    // front() and back() need a vertex, so the empty case stops after its size check.
    if (c.vertices == 0) continue;
    EXPECT_DOUBLE_EQ(v.vertices.back().y, c.last_y);
    EXPECT_FALSE(v.vertices.front().start_width.has_value());
    EXPECT_DOUBLE_EQ(v.vertices.front().bulge, 0);
  }
}

// ---- LEADER

TEST(LeaderView, ReadsFlagsAndVertices) {
  struct Case {
    const char* what;
    Object record;
    bool arrowhead, spline;
    size_t vertices;
    Vec3 last;
  };
  // Here 71 0 turns the arrowhead off, 72 1 gives a spline path and 76 3 matches the three points.
  // The 3 style name and the 340 handle are checked after the loop.
  const Object full = Record(
      "LEADER", Common({M("AcDbLeader"), S(3, "ISO-25"), N(71, 0), N(72, 1), N(73, 3), N(74, 1),
                        N(75, 0), N(40, 2.5), N(41, 10), N(76, 3), N(10, 0), N(20, 0), N(30, 0),
                        N(10, 5), N(20, 5), N(30, 0), N(10, 9), N(20, 5), N(30, 1),
                        S(340, "2A"), N(210, 0), N(220, 0), N(230, 1), N(211, 1), N(221, 0),
                        N(231, 0)}));
  // When 71 and 72 are absent, the view gives an arrowhead and a straight path. With 76 4 over one
  // full vertex and one x-only vertex, it gives two vertices, the last (7, 0, 0).
  const std::vector<Case> cases = {
      {"with markers", full, false, true, 3, {9, 5, 1}},
      {"without markers", WithoutMarkers(full), false, true, 3, {9, 5, 1}},
      {"arrowhead when 71 is absent, straight when 72 is",
       Record("LEADER", Common({M("AcDbLeader"), N(76, 2), N(10, 1), N(20, 1), N(10, 2), N(20, 3)})),
       true, false, 2, {2, 3, 0}},
      {"a count above the vertices; a vertex cut after x",
       Record("LEADER", Common({M("AcDbLeader"), N(76, 4), N(10, 1), N(20, 1), N(10, 7)})), true,
       false, 2, {7, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LeaderView v = LeaderView::Of(c.record);
    EXPECT_EQ(v.arrowhead, c.arrowhead);
    EXPECT_EQ(v.SplinePath(), c.spline);
    ASSERT_EQ(v.vertices.size(), c.vertices);
    // back() is reached only after the size assertion, and every case has vertices.
    ExpectPoint(v.vertices.back(), c.last.x, c.last.y, c.last.z);
  }
  const LeaderView v = LeaderView::Of(full);
  EXPECT_EQ(v.dimension_style, "ISO-25");
  EXPECT_EQ(v.annotation_type, 3);
  // The annotation points at the 340 tag, whose text is the handle as written.
  ASSERT_NE(v.annotation, nullptr);
  EXPECT_EQ(v.annotation->text, "2A");
  EXPECT_DOUBLE_EQ(v.text_height, 2.5);
}

// ---- MLINE

TEST(MLineView, VerticesHoldTheParametersOfEachElement) {
  // 72 2 vertices with 73 2 elements each. At vertex 0 the first element has two segment
  // parameters and no fill, and the second has one segment parameter and, after 75 1, the fill
  // parameter 3 from 42. At vertex 1 each element has one segment parameter and no fill.
  const Object mline = Record(
      "MLINE",
      Common({M("AcDbMline"), S(2, "DOUBLE"), S(340, "1F"), N(40, 2), N(70, 1), N(71, 5),
              N(72, 2), N(73, 2), N(10, 0), N(20, 0), N(30, 0), N(210, 0), N(220, 0), N(230, 1),
              N(11, 0), N(21, 0), N(31, 0), N(12, 1), N(22, 0), N(32, 0), N(13, 0), N(23, 1),
              N(33, 0), N(74, 2), N(41, 0.5), N(41, 0), N(75, 0), N(74, 1), N(41, -0.5), N(75, 1),
              N(42, 3), N(11, 10), N(21, 0), N(31, 0), N(12, 1), N(22, 0), N(32, 0), N(13, 0),
              N(23, 1), N(33, 0), N(74, 1), N(41, 0.5), N(75, 0), N(74, 1), N(41, -0.5),
              N(75, 0)}));
  struct Case {
    const char* what;
    Object record;
  };
  for (const Case& c : {Case{"with markers", mline}, Case{"without", WithoutMarkers(mline)}}) {
    SCOPED_TRACE(c.what);
    const MLineView v = MLineView::Of(c.record);
    EXPECT_EQ(v.style_name, "DOUBLE");
    ASSERT_NE(v.style, nullptr);
    EXPECT_EQ(v.style->text, "1F");
    EXPECT_DOUBLE_EQ(v.scale, 2);
    EXPECT_EQ(v.flags, 5);
    // Flags 5 set 1 and 4, yet Closed() is false, so neither bit is the one the view reads as
    // closed.
    EXPECT_FALSE(v.Closed());
    ASSERT_EQ(v.vertices.size(), 2u);
    ExpectPoint(v.vertices[0].miter, 0, 1, 0);
    ASSERT_EQ(v.vertices[0].elements.size(), 2u);
    // segment is compared as a whole vector, so an extra or missing parameter fails.
    EXPECT_EQ(v.vertices[0].elements[0].segment, (std::vector<double>{0.5, 0}));
    EXPECT_EQ(v.vertices[0].elements[1].fill, (std::vector<double>{3}));
    ExpectPoint(v.vertices[1].point, 10, 0, 0);
    ASSERT_EQ(v.vertices[1].elements.size(), 2u);
    EXPECT_EQ(v.vertices[1].elements[1].segment, (std::vector<double>{-0.5}));
  }
}

TEST(MLineView, ShortRecordsGiveWhatIsThere) {
  struct Case {
    const char* what;
    Object record;
    size_t vertices, first_elements;
  };
  // In the first case, 41 5 and 74 1 come before the vertex and go nowhere, and 41 7 after the
  // vertex has no 74 before it, so the one vertex has no elements. In the second, 72 3 stands over
  // one vertex, which keeps its one element.
  const std::vector<Case> cases = {
      {"parameters before any vertex or element belong to none",
       Record("MLINE", Common({M("AcDbMline"), N(72, 1), N(41, 5), N(74, 1), N(11, 1), N(21, 2),
                               N(31, 0), N(41, 7)})),
       1, 0},
      {"a count above the vertices",
       Record("MLINE", Common({M("AcDbMline"), N(72, 3), N(11, 1), N(21, 2), N(31, 0), N(74, 1),
                               N(41, 0)})),
       1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MLineView v = MLineView::Of(c.record);
    ASSERT_EQ(v.vertices.size(), c.vertices);
    // vertices[0] follows the size assertion, and each case has one vertex.
    EXPECT_EQ(v.vertices[0].elements.size(), c.first_elements);
    ExpectPoint(v.vertices[0].point, 1, 2, 0);
  }
}

// ---- IMAGE, WIPEOUT and the underlays

TEST(RasterImageView, ReadsFrameAndClipBoundary) {
  struct Case {
    const char* what;
    Object record;
    size_t clip_polygon;
    bool clipping;
    int64_t display;
  };
  // 71 1 with two corners under 91 2 gives a four-point rectangle from ClipPolygon(). Here 280 1
  // turns clipping on and 70 7 is the display value.
  const std::vector<Tag> image_part = {
      M("AcDbRasterImage"), N(90, 0), N(10, 1), N(20, 2), N(30, 0), N(11, 0.5), N(21, 0),
      N(31, 0), N(12, 0), N(22, 0.5), N(32, 0), N(13, 640), N(23, 480), S(340, "3C"), N(70, 7),
      N(280, 1), N(281, 60), N(282, 40), N(283, 10), S(360, "3D"), N(71, 1), N(91, 2),
      N(14, -0.5), N(24, -0.5), N(14, 639.5), N(24, 479.5)};
  // The WIPEOUT record is the image part with an AcDbWipeout marker after it, and the view reads
  // the same values from it.
  std::vector<Tag> wipeout_part = image_part;
  wipeout_part.push_back(M("AcDbWipeout"));
  // With no 70, display comes out 1. 71 2 asks for a polygon, and 91 5 stands over two full points
  // and one x-only point, which gives three vertices.
  const std::vector<Tag> short_part = {M("AcDbRasterImage"), N(10, 1), N(20, 2), N(13, 640),
                                       N(23, 480), N(280, 1), N(71, 2), N(91, 5), N(14, 0),
                                       N(24, 0), N(14, 4), N(24, 0), N(14, 4)};
  const std::vector<Case> cases = {
      {"image", Record("IMAGE", Common(image_part)), 4, true, 7},
      {"image without markers", WithoutMarkers(Record("IMAGE", Common(image_part))), 4, true, 7},
      {"wipeout", Record("WIPEOUT", Common(wipeout_part)), 4, true, 7},
      {"a polygon cut short: the vertices there are; shown when 70 is absent",
       Record("IMAGE", Common(short_part)), 3, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RasterImageView v = RasterImageView::Of(c.record);
    ExpectPoint(v.insert, 1, 2);
    EXPECT_DOUBLE_EQ(v.width, 640);
    EXPECT_DOUBLE_EQ(v.height, 480);
    EXPECT_EQ(v.clipping, c.clipping);
    EXPECT_EQ(v.display, c.display);
    EXPECT_EQ(v.ClipPolygon().size(), c.clip_polygon);
  }
  const Object image = Record("IMAGE", Common(image_part));
  const RasterImageView v = RasterImageView::Of(image);
  ExpectPoint(v.u, 0.5, 0);
  ExpectPoint(v.v, 0, 0.5);
  ASSERT_NE(v.definition, nullptr);
  EXPECT_EQ(v.definition->text, "3C");
  EXPECT_EQ(v.fade, 10);
  // Two corners stand for the rectangle they span, in order round it.
  const std::vector<Vec3> box = v.ClipPolygon();
  // For corners (-0.5, -0.5) and (639.5, 479.5), the second point pairs the far x with the near y
  // and the fourth pairs the near x with the far y.
  ExpectPoint(box[1], 639.5, -0.5);
  ExpectPoint(box[3], -0.5, 479.5);
}

TEST(UnderlayView, ReadsPlacementAndBoundary) {
  struct Case {
    const char* what;
    Object record;
    Vec3 scale;
    size_t boundary;
  };
  // A two-point boundary gives four points, as for an image rectangle, while a three-point one is
  // kept as a polygon. With no 42 the y scale copies x 2, and with no 41 to 43 every scale is 1.
  const std::vector<Case> cases = {
      {"every field",
       Record("PDFUNDERLAY",
              Common({M("AcDbUnderlayReference"), S(340, "4A"), N(10, 3), N(20, 4), N(30, 0),
                      N(41, 2), N(42, 3), N(43, 1), N(50, 90), N(280, 3), N(281, 80), N(282, 5),
                      N(11, 0), N(21, 0), N(11, 8), N(21, 5)})),
       {2, 3, 1}, 4},
      {"y scale as x when absent; a polygon boundary",
       Record("DWFUNDERLAY",
              Common({M("AcDbUnderlayReference"), N(10, 3), N(20, 4), N(41, 2), N(11, 0),
                      N(21, 0), N(11, 8), N(21, 0), N(11, 8), N(21, 5)})),
       {2, 2, 1}, 3},
      {"no scale, no boundary", Record("DGNUNDERLAY", Common({M("AcDbUnderlayReference"), N(10, 3),
                                                                N(20, 4)})),
       {1, 1, 1}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const UnderlayView v = UnderlayView::Of(c.record);
    ExpectPoint(v.insert, 3, 4);
    ExpectPoint(v.scale, c.scale.x, c.scale.y, c.scale.z);
    EXPECT_EQ(v.ClipPolygon().size(), c.boundary);
  }
}

// ---- HATCH

// An edge path of a line, an arc, an elliptic arc and a spline (its fit count 0, then the
// path's source count); a polyline path with bulges
// around a text; pattern lines; seed points; a gradient.
std::vector<Tag> FullHatch() {
  // In the edge path, 93 4 counts the line, arc, elliptic arc and spline edges. The spline edge
  // has 95 eight knots and 96 four control points. The polyline path has flags 2|8 = 10, 72 1 for
  // bulges and 93 3 vertices. The pattern has 78 2 lines with dash counts 79 0 and 2, and there
  // are 98 2 seeds.
  return Common(
      {M("AcDbHatch"), N(10, 0), N(20, 0), N(30, 4), N(210, 0), N(220, 0), N(230, 1),
       S(2, "ANSI31"), N(70, 0), N(71, 1), N(91, 2),
       // edges
       N(92, 1), N(93, 4), N(72, 1), N(10, 0), N(20, 0), N(11, 10), N(21, 0), N(72, 2),
       N(10, 10), N(20, 5), N(40, 5), N(50, 270), N(51, 90), N(73, 1), N(72, 3), N(10, 5),
       N(20, 10), N(11, 5), N(21, 0), N(40, 0.5), N(50, 0), N(51, 180), N(73, 0), N(72, 4),
       N(94, 3), N(73, 0), N(74, 0), N(95, 8), N(96, 4), N(40, 0), N(40, 0), N(40, 0), N(40, 0),
       N(40, 1), N(40, 1), N(40, 1), N(40, 1), N(10, 0), N(20, 10), N(10, -3), N(20, 7),
       N(10, -3), N(20, 3), N(10, 0), N(20, 0), N(97, 0), N(97, 1), S(330, "AB"),
       // a polyline around a text
       N(92, 2 | 8), N(72, 1), N(73, 1), N(93, 3), N(10, 2), N(20, 2), N(42, 0), N(10, 4),
       N(20, 2), N(42, 1), N(10, 3), N(20, 4), N(42, 0), N(97, 0),
       // pattern
       N(75, 1), N(76, 1), N(52, 45), N(41, 2), N(77, 0), N(78, 2), N(53, 45), N(43, 0),
       N(44, 0), N(45, -2.2), N(46, 2.2), N(79, 0), N(53, 135), N(43, 1), N(44, 0), N(45, -2.2),
       N(46, -2.2), N(79, 2), N(49, 3), N(49, -1), N(47, 0.05), N(98, 2), N(10, 1), N(20, 1),
       N(10, 6), N(20, 2),
       // gradient
       N(450, 1), N(451, 0), N(452, 0), N(453, 2), N(460, 0.5), N(461, 0), N(463, 0), N(63, 5),
       N(421, 0xFF0000), N(463, 1), N(63, 2), N(421, 0x00FF00), S(470, "LINEAR")});
}

TEST(HatchView, ReadsPathsPatternSeedsAndGradient) {
  struct Case {
    const char* what;
    Object record;
  };
  const Object hatch = Record("HATCH", FullHatch());
  for (const Case& c : {Case{"with markers", hatch}, Case{"without", WithoutMarkers(hatch)}}) {
    SCOPED_TRACE(c.what);
    const HatchView v = HatchView::Of(c.record);
    EXPECT_DOUBLE_EQ(v.elevation, 4);
    EXPECT_EQ(v.pattern_name, "ANSI31");
    EXPECT_FALSE(v.solid);
    // Read from 71 1 in FullHatch.
    EXPECT_TRUE(v.associative);
    EXPECT_DOUBLE_EQ(v.pattern_scale, 2);
    ASSERT_EQ(v.paths.size(), 2u);
    const HatchPath& edges = v.paths[0];
    ASSERT_EQ(edges.edges.size(), 4u);
    EXPECT_EQ(edges.edges[0].type, HatchEdge::kLine);
    ExpectPoint(edges.edges[0].end, 10, 0);
    EXPECT_EQ(edges.edges[1].type, HatchEdge::kArc);
    EXPECT_DOUBLE_EQ(edges.edges[1].radius, 5);
    EXPECT_TRUE(edges.edges[1].counter_clockwise);
    EXPECT_EQ(edges.edges[2].type, HatchEdge::kEllipse);
    EXPECT_DOUBLE_EQ(edges.edges[2].ratio, 0.5);
    EXPECT_FALSE(edges.edges[2].counter_clockwise);
    EXPECT_EQ(edges.edges[3].spline.knots.size(), 8u);
    EXPECT_EQ(edges.edges[3].spline.control.size(), 4u);
    // The 330 text "AB" is read as a hexadecimal handle, 0xAB.
    EXPECT_EQ(edges.sources, (std::vector<uint64_t>{0xAB}));
    // The path flags are the paths' own: the common part's 92 (the size of the entity's
    // graphics) is none of them.
    EXPECT_EQ(edges.flags, 1);
    const HatchPath& box = v.paths[1];
    EXPECT_TRUE(box.IsPolyline());
    EXPECT_EQ(box.flags, 10);
    ASSERT_EQ(box.vertices.size(), 3u);
    EXPECT_EQ(box.bulges, (std::vector<double>{0, 1, 0}));
    ASSERT_EQ(v.pattern.size(), 2u);
    EXPECT_DOUBLE_EQ(v.pattern[1].angle, 135);
    // The second line's offset comes from 45 and 46. Its dashes are the two 49s after 79 2, and
    // the 47 after them is not a dash.
    ExpectPoint(v.pattern[1].offset, -2.2, -2.2);
    EXPECT_EQ(v.pattern[1].dashes, (std::vector<double>{3, -1}));
    ASSERT_EQ(v.seeds.size(), 2u);
    ExpectPoint(v.seeds[1], 6, 2);
    EXPECT_TRUE(v.gradient);
    EXPECT_DOUBLE_EQ(v.gradient_angle, 0.5);
    EXPECT_EQ(v.gradient_colors, (std::vector<int64_t>{0xFF0000, 0x00FF00}));
    EXPECT_EQ(v.gradient_name, "LINEAR");
  }
}

TEST(HatchView, ShortAndDamagedPathsGiveWhatIsThere) {
  struct Case {
    const char* what;
    std::vector<Tag> part;
    std::vector<size_t> sizes;  // per path: vertices of a polyline, edges otherwise
  };
  // 91 3 over one path gives one path, and 93 5 cut short by the next 92 gives sizes 2 and 1. 72 9
  // ends the first path after its line edge, and 93 6 with no edges gives an empty path. A spline
  // edge with short lists is still one edge, and 91 4 alone gives no paths.
  const std::vector<Case> cases = {
      {"more paths counted than there are",
       {N(10, 0), N(20, 0), N(30, 0), N(91, 3), N(92, 2), N(72, 0), N(73, 1), N(93, 2), N(10, 0),
        N(20, 0), N(10, 1), N(20, 1), N(97, 0), N(75, 0)},
       {2}},
      {"a polyline cut short ends where the next path starts",
       {N(10, 0), N(20, 0), N(30, 0), N(91, 2), N(92, 2), N(72, 0), N(73, 1), N(93, 5), N(10, 0),
        N(20, 0), N(10, 1), N(20, 1), N(92, 2), N(72, 0), N(73, 1), N(93, 1), N(10, 5),
        N(20, 5)},
       {2, 1}},
      {"an unknown edge type ends its path; the next path is still read",
       {N(10, 0), N(20, 0), N(30, 0), N(91, 2), N(92, 1), N(93, 3), N(72, 1), N(10, 0), N(20, 0),
        N(11, 1), N(21, 0), N(72, 9), N(10, 1), N(92, 1), N(93, 1), N(72, 1), N(10, 0),
        N(20, 0), N(11, 0), N(21, 1)},
       {1, 1}},
      {"an edge count without edges",
       {N(10, 0), N(20, 0), N(30, 0), N(91, 1), N(92, 1), N(93, 6)}, {0}},
      {"a spline edge whose lists are shorter than their counts",
       {N(10, 0), N(20, 0), N(30, 0), N(91, 1), N(92, 1), N(93, 1), N(72, 4), N(94, 3), N(73, 0),
        N(74, 0), N(95, 8), N(96, 4), N(40, 0), N(40, 1), N(10, 0), N(20, 0)},
       {1}},
      {"a path count without paths", {N(10, 0), N(20, 0), N(30, 0), N(91, 4)}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each part gets the AcDbHatch marker in front, and Common then puts the entity part, with its
    // 92 16, ahead of it.
    std::vector<Tag> tags = {M("AcDbHatch")};
    tags.insert(tags.end(), c.part.begin(), c.part.end());
    const Object hatch = Record("HATCH", Common(tags));
    const HatchView v = HatchView::Of(hatch);
    // ASSERT returns from the whole test, so a case with the wrong path count ends the run before
    // the later cases.
    ASSERT_EQ(v.paths.size(), c.sizes.size());
    for (size_t k = 0; k < c.sizes.size(); ++k)
      EXPECT_EQ(v.paths[k].IsPolyline() ? v.paths[k].vertices.size() : v.paths[k].edges.size(),
                c.sizes[k])
          << "path " << k;
    // The boundary loops follow the paths one for one.
    EXPECT_EQ(HatchBoundariesOf(v).loops.size(), c.sizes.size());
  }
}

// The loops and pattern lines the drawing code takes: an arc edge becomes its start point with
// the arc's bulge; a polyline keeps its bulges; pattern angles turn to radians.
TEST(HatchView, BoundariesAndPatternFollowTheView) {
  const Object hatch = Record("HATCH", FullHatch());
  const HatchView v = HatchView::Of(hatch);
  const HatchBoundaries b = HatchBoundariesOf(v);
  EXPECT_DOUBLE_EQ(b.elevation, 4);
  ASSERT_EQ(b.loops.size(), 2u);
  // Only the first two points are checked, so how many points the elliptic arc and the spline
  // become is left open.
  ASSERT_GE(b.loops[0].points.size(), 4u);
  ExpectPoint(b.loops[0].points[0], 0, 0);
  // The arc starts at (10, 5) + 5 × (cos 270°, sin 270°) = (10, 0). It sweeps 180°
  // counter-clockwise to 90°, so its bulge is tan(180° / 4) = 1.
  ExpectPoint(b.loops[0].points[1], 10, 0);  // the arc from 270 degrees round (10, 5)
  EXPECT_NEAR(b.loops[0].bulges[1], 1, 1e-12);  // a half turn counter-clockwise
  EXPECT_EQ(b.loops[1].bulges, (std::vector<double>{0, 1, 0}));
  const std::vector<HatchPatternLine> lines = PatternLinesOf(v);
  ASSERT_EQ(lines.size(), 2u);
  // 45 degrees becomes π/4.
  EXPECT_NEAR(lines[0].angle, 3.14159265358979323846 / 4, 1e-15);
  // The dashes pass through unchanged; only the angles are converted.
  EXPECT_EQ(lines[1].dashes, (std::vector<double>{3, -1}));
}

}  // namespace
}  // namespace vz::engine::model
