// The views of the kinds that walk repeated groups read their fields where the kind
// descriptions put them. Kinds with a field description: each (part, code) the view names is
// described for the kind under that part and held in the latest release. Kinds whose groups
// a codec of their own reads and writes (HATCH, SPLINE, LWPOLYLINE, MLINE) have no such table:
// for them, and for the others too, a record written by our DXF and DWG writers and read back
// by our readers gives the view the same values, so the view's parts and codes are the ones
// those codecs use.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/dwg/dwg_database.h"
#include "engine/dwg/dwg_writer.h"
#include "engine/dxf/dxf_reader.h"
#include "engine/dxf/dxf_writer.h"
#include "engine/kinds/kind_codes.h"
#include "engine/model/kind_id.h"
#include "engine/model/structure.h"
#include "engine/model/views/hatch_view.h"
#include "engine/model/views/leader_view.h"
#include "engine/model/views/lwpolyline_view.h"
#include "engine/model/views/mline_view.h"
#include "engine/model/views/raster_views.h"
#include "engine/model/views/spline_view.h"

namespace vz::engine::model {
namespace {

// One row per view checked against the DWG descriptions. It holds the view's name, which is used
// only in traces, and each kind the view reads, so RasterImageView is checked once for IMAGE and
// once for WIPEOUT. It also holds the view's single fields, the one part they must all lie under,
// and the codes its repeated groups use.
struct DescribedView {
  const char* view;
  std::vector<std::string_view> forms;  // names of the DWG descriptions
  std::span<const FieldAt> fields;
  std::string_view part;
  std::span<const int> group_codes;  // x codes of the repeated groups
};

// Built once, on the first call, as a function-local static. The rows take each view's own
// kFields, kPart and kGroupCodes, so a change there is checked with no edit here.
const std::vector<DescribedView>& Described() {
  static const std::vector<DescribedView> views = {
      {"LeaderView", {"LEADER"}, LeaderView::kFields, LeaderView::kPart, LeaderView::kGroupCodes},
      {"RasterImageView", {"IMAGE", "WIPEOUT"}, RasterImageView::kFields, RasterImageView::kPart,
       RasterImageView::kGroupCodes},
      {"UnderlayView", {"PDFUNDERLAY", "DWFUNDERLAY", "DGNUNDERLAY"}, UnderlayView::kFields,
       UnderlayView::kPart, UnderlayView::kGroupCodes},
  };
  return views;
}

// For each view and each of its kinds, every single field and every group code must match some
// description of that kind by both code and part marker. At least one such match must still be
// described in R2018, the release the test takes as latest.
TEST(GroupViewDescriptions, EveryFieldIsDescribedUnderItsPart) {
  for (const DescribedView& v : Described())
    for (std::string_view form : v.forms) {
      // The fields come as a read-only span, so they are copied into a vector that the group codes
      // can be appended to.
      std::vector<FieldAt> all(v.fields.begin(), v.fields.end());
      // Group codes carry no part of their own, so each is paired with the view's part.
      for (int code : v.group_codes) all.push_back({v.part, code});
      for (const FieldAt& at : all) {
        // The trace names view, kind, part and code, so a failure shows which pair is missing from
        // which kind's table.
        SCOPED_TRACE(std::string(v.view) + " " + std::string(form) + " " +
                     std::string(at.subclass) + " " + std::to_string(at.code));
        // Fails when a view lists one of its single fields under a part other than its own. Group
        // codes pass this trivially, since they were given v.part just above.
        EXPECT_EQ(at.subclass, v.part);
        bool under_part = false, latest = false;
        for (const dwg::DescribedCode& d : dwg::DescribedCodes(form)) {
          // A code described for the kind under a different marker does not count, so the same
          // code used by two parts of one record is told apart.
          if (d.code != at.code || d.marker != at.subclass) continue;
          under_part = true;
          // Or-ed across matches: if a code has one description ending before R2018 and another
          // reaching it, latest still ends true.
          latest |= d.last == Release::R2018;
        }
        EXPECT_TRUE(under_part) << "no description puts the code in this part";
        EXPECT_TRUE(latest) << "no description holds the code in the latest release";
      }
    }
}

// ---- Written and read back by our own codecs

std::string Num(double v) {
  // Up to nine significant digits: 0.5 prints "0.5" and 1e-10 prints "1e-10". Two values that
  // agree to nine significant digits print the same text.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}
// A point as "(x y z)"; points the views keep in 2D still print their z.
std::string Pt(const Vec3& p) { return "(" + Num(p.x) + " " + Num(p.y) + " " + Num(p.z) + ")"; }

// What a view read, as text to compare.
std::string SplineText(const Object& e) {
  // Each list's values carry their own prefix (k, w, c, f), so a value moved from one list to
  // another changes the text even when the numbers stay the same.
  const SplineView v = SplineView::Of(e);
  std::string s = "flags " + std::to_string(v.flags) + " degree " + std::to_string(v.degree);
  for (double k : v.knots) s += " k" + Num(k);
  for (double w : v.weights) s += " w" + Num(w);
  for (const Vec3& p : v.control) s += " c" + Pt(p);
  for (const Vec3& p : v.fit) s += " f" + Pt(p);
  return s;
}

// A vertex without its own width prints the constant width in its place, so the text does not tell
// an absent width from one equal to the constant.
std::string LwPolylineText(const Object& e) {
  const LwPolylineView v = LwPolylineView::Of(e);
  std::string s = "closed " + std::to_string(v.Closed()) + " width " + Num(v.const_width) +
                  " elevation " + Num(v.elevation) + " thickness " + Num(v.thickness) + " " +
                  Pt(v.extrusion);
  for (const auto& q : v.vertices)
    s += " v(" + Num(q.x) + " " + Num(q.y) + " " + Num(q.start_width.value_or(v.const_width)) +
         " " + Num(q.end_width.value_or(v.const_width)) + " " + Num(q.bulge) + ")";
  return s;
}

// Flags, directions and text height come in a fixed order, then the vertices. The annotation
// handle and the style name do not enter the text.
std::string LeaderText(const Object& e) {
  const LeaderView v = LeaderView::Of(e);
  std::string s = "arrow " + std::to_string(v.arrowhead) + " path " + std::to_string(v.path_type) +
                  " annotation " + std::to_string(v.annotation_type) + " hook " +
                  std::to_string(v.hookline_direction) + " " + Pt(v.normal) + " " +
                  Pt(v.horizontal_direction) + " height " + Num(v.text_height);
  for (const Vec3& p : v.vertices) s += " " + Pt(p);
  return s;
}

// Each element of each vertex prints as [segment parameters | fill parameters], so an element with
// an empty fill still shows where its segment list ends.
std::string MLineText(const Object& e) {
  const MLineView v = MLineView::Of(e);
  std::string s = "scale " + Num(v.scale) + " just " + std::to_string(v.justification) +
                  " flags " + std::to_string(v.flags) + " " + Pt(v.start) + " " + Pt(v.normal);
  for (const auto& q : v.vertices) {
    s += " v" + Pt(q.point) + Pt(q.direction) + Pt(q.miter);
    for (const auto& el : q.elements) {
      s += " [";
      for (double x : el.segment) s += Num(x) + " ";
      s += "|";
      for (double x : el.fill) s += Num(x) + " ";
      s += "]";
    }
  }
  return s;
}

// Frame, pixel size, display, clip and look fields, then v.clip as the view holds it rather than
// ClipPolygon().
std::string ImageText(const Object& e) {
  const RasterImageView v = RasterImageView::Of(e);
  std::string s = Pt(v.insert) + Pt(v.u) + Pt(v.v) + " size " + Num(v.width) + " " +
                  Num(v.height) + " display " + std::to_string(v.display) + " clip " +
                  std::to_string(v.clipping) + " type " + std::to_string(v.clip_type) +
                  " look " + std::to_string(v.brightness) + " " + std::to_string(v.contrast) +
                  " " + std::to_string(v.fade);
  for (const Vec3& p : v.clip) s += " " + Pt(p);
  return s;
}

// The underlay counterpart of ImageText: placement, rotation, extrusion, flags and look, then
// v.clip rather than ClipPolygon().
std::string UnderlayText(const Object& e) {
  const UnderlayView v = UnderlayView::Of(e);
  std::string s = Pt(v.insert) + Pt(v.scale) + " rot " + Num(v.rotation) + " " + Pt(v.extrusion) +
                  " flags " + std::to_string(v.flags) + " " + std::to_string(v.contrast) + " " +
                  std::to_string(v.fade);
  for (const Vec3& p : v.clip) s += " " + Pt(p);
  return s;
}

// Header fields first, then each path's flags with either its polyline vertices and bulges or its
// edges, then the pattern lines, the seeds and the gradient flag. A spline edge enters only by its
// knot and control counts.
std::string HatchText(const Object& e) {
  const HatchView v = HatchView::Of(e);
  std::string s = "elev " + Num(v.elevation) + " " + Pt(v.extrusion) + " " +
                  std::string(v.pattern_name) + " solid " + std::to_string(v.solid) + " style " +
                  std::to_string(v.style) + " type " + std::to_string(v.pattern_type) + " angle " +
                  Num(v.pattern_angle) + " scale " + Num(v.pattern_scale);
  for (const HatchPath& p : v.paths) {
    s += " path " + std::to_string(p.flags);
    // bulges[k] is read for each vertex, so this relies on the view giving a polyline path one
    // bulge per vertex.
    for (size_t k = 0; k < p.vertices.size(); ++k)
      s += " " + Pt(p.vertices[k]) + "b" + Num(p.bulges[k]);
    for (const HatchEdge& ed : p.edges)
      s += " e" + std::to_string(ed.type) + Pt(ed.start) + Pt(ed.end) + Pt(ed.center) +
           Pt(ed.major_axis) + Num(ed.radius) + " " + Num(ed.ratio) + " " + Num(ed.start_angle) +
           " " + Num(ed.end_angle) + " " + std::to_string(ed.counter_clockwise) + " k" +
           std::to_string(ed.spline.knots.size()) + " c" + std::to_string(ed.spline.control.size());
  }
  for (const HatchPatternDefLine& l : v.pattern) {
    s += " line " + Num(l.angle) + Pt(l.base) + Pt(l.offset);
    for (double d : l.dashes) s += " " + Num(d);
  }
  for (const Vec3& p : v.seeds) s += " seed" + Pt(p);
  s += " gradient " + std::to_string(v.gradient);
  return s;
}

// Real codes keep v, while integer codes take it truncated toward zero, so N(code, 2.9) on an
// integer code stores 2. Which codes are integer is decided by ValueTypeOf.
Tag N(int code, double v) {
  return IsIntegerType(ValueTypeOf(code)) ? Tag::Int(code, static_cast<int64_t>(v))
                                          : Tag::Real(code, v);
}

// The text function is the only judge, so a codec may write the tags in another form as long as
// the view reads the same values back.
struct RoundTrip {
  const char* kind;
  std::string part;
  std::vector<Tag> fields;  // the kind's part, after its marker
  std::function<std::string(const Object&)> text;
  // Every row below gives R2000, so each kind is tried in all three DWG releases the test loops
  // over.
  Release first_dwg;        // the oldest DWG release the check writes it to
};

// Each count in a row matches the groups that follow it. For example, the SPLINE's 72 8 and 73 4
// stand over eight 40s and four points, and the HATCH's 91 2 over two paths. So these records are
// whole, unlike the short records of the view tests.
std::vector<RoundTrip> RoundTrips() {
  return {
      {"SPLINE", "AcDbSpline",
       {N(210, 0), N(220, 0), N(230, 1), N(70, 8), N(71, 3), N(72, 8), N(73, 4), N(74, 0),
        N(42, 1e-10), N(43, 1e-10), N(40, 0), N(40, 0), N(40, 0), N(40, 0), N(40, 1), N(40, 1),
        N(40, 1), N(40, 1), N(10, 0), N(20, 0), N(30, 0), N(10, 3), N(20, 6), N(30, 0), N(10, 7),
        N(20, 6), N(30, 0), N(10, 10), N(20, 0), N(30, 0)},
       SplineText, Release::R2000},
      {"LWPOLYLINE", "AcDbPolyline",
       {N(90, 3), N(70, 1), N(43, 0), N(38, 2), N(10, 0), N(20, 0), N(10, 10), N(20, 0), N(42, 1),
        N(10, 10), N(20, 10)},
       LwPolylineText, Release::R2000},
      {"LEADER", "AcDbLeader",
       {N(71, 1), N(72, 0), N(73, 3), N(74, 1), N(75, 0), N(40, 2.5), N(41, 0), N(76, 3),
        N(10, 0), N(20, 0), N(30, 0), N(10, 5), N(20, 5), N(30, 0), N(10, 9), N(20, 5), N(30, 0),
        N(210, 0), N(220, 0), N(230, 1), N(211, 1), N(221, 0), N(231, 0), N(212, 0), N(222, 0),
        N(232, 0)},
       LeaderText, Release::R2000},
      {"MLINE", "AcDbMline",
       {Tag::Text(2, "STANDARD"), N(40, 1), N(70, 0), N(71, 1), N(72, 2), N(73, 2), N(10, 0),
        N(20, 0), N(30, 0), N(210, 0), N(220, 0), N(230, 1), N(11, 0), N(21, 0), N(31, 0),
        N(12, 1), N(22, 0), N(32, 0), N(13, 0), N(23, 1), N(33, 0), N(74, 2), N(41, 0.5),
        N(41, 0), N(75, 0), N(74, 2), N(41, -0.5), N(41, 0), N(75, 0), N(11, 10), N(21, 0),
        N(31, 0), N(12, 1), N(22, 0), N(32, 0), N(13, 0), N(23, 1), N(33, 0), N(74, 2),
        N(41, 0.5), N(41, 10), N(75, 0), N(74, 2), N(41, -0.5), N(41, 10), N(75, 0)},
       MLineText, Release::R2000},
      {"IMAGE", "AcDbRasterImage",
       {N(90, 0), N(10, 1), N(20, 2), N(30, 0), N(11, 0.5), N(21, 0), N(31, 0), N(12, 0),
        N(22, 0.5), N(32, 0), N(13, 640), N(23, 480), N(70, 7), N(280, 1), N(281, 60), N(282, 40),
        N(283, 10), N(71, 2), N(91, 3), N(14, 0), N(24, 0), N(14, 100), N(24, 0), N(14, 50),
        N(24, 80)},
       ImageText, Release::R2000},
      {"PDFUNDERLAY", "AcDbUnderlayReference",
       {N(10, 3), N(20, 4), N(30, 0), N(41, 2), N(42, 3), N(43, 1), N(50, 30), N(210, 0),
        N(220, 0), N(230, 1), N(280, 3), N(281, 80), N(282, 5), N(11, 0), N(21, 0), N(11, 8),
        N(21, 0), N(11, 8), N(21, 5)},
       UnderlayText, Release::R2000},
      {"HATCH", "AcDbHatch",
       {N(10, 0), N(20, 0), N(30, 0), N(210, 0), N(220, 0), N(230, 1), Tag::Text(2, "USER"),
        N(70, 0), N(71, 0), N(91, 2), N(92, 1), N(93, 3), N(72, 1), N(10, 0), N(20, 0), N(11, 10),
        N(21, 0), N(72, 2), N(10, 10), N(20, 5), N(40, 5), N(50, 270), N(51, 90), N(73, 1),
        N(72, 3), N(10, 5), N(20, 10), N(11, 5), N(21, 0), N(40, 0.5), N(50, 0), N(51, 180),
        N(73, 0), N(97, 0), N(92, 2), N(72, 1), N(73, 1), N(93, 3), N(10, 2), N(20, 2), N(42, 0),
        N(10, 4), N(20, 2), N(42, 1), N(10, 3), N(20, 4), N(42, 0), N(97, 0), N(75, 1), N(76, 0),
        N(52, 45), N(41, 1), N(77, 0), N(78, 1), N(53, 45), N(43, 0), N(44, 0), N(45, -1),
        N(46, 1), N(79, 2), N(49, 0.5), N(49, -0.25), N(98, 1), N(10, 1), N(20, 1)},
       HatchText, Release::R2000},
  };
}

// Linear scan of db.entities in order, returning the first object of that type, or nullptr when
// there is none.
const Object* FirstOf(const Database& db, std::string_view kind) {
  for (const Object& e : db.entities)
    if (e.type == kind) return &e;
  return nullptr;
}

// For each row the test builds the record and takes the view's text of it in memory. It writes the
// database as DXF R2018 and as DWG in R2000, R2004 and R2007, reads each back, and compares the
// first record of the kind with the expected text.
TEST(GroupViewDescriptions, OurCodecsKeepWhatTheViewsRead) {
  for (const RoundTrip& c : RoundTrips()) {
    SCOPED_TRACE(c.kind);
    Database db = NewDatabase();
    Object e;
    e.type = c.kind;
    e.handle = db.NewHandle();
    // The entity part with layer "0" comes first, then the kind's marker, followed by the row's
    // fields.
    e.tags = {Tag::Text(100, "AcDbEntity"), Tag::Text(8, "0"), Tag::Text(100, c.part)};
    e.tags.insert(e.tags.end(), c.fields.begin(), c.fields.end());
    // The expected text comes from the record before it is copied into db and before
    // CompleteStructure runs, so it reflects only the tags built here.
    const std::string expected = c.text(e);
    db.entities.push_back(e);
    CompleteStructure(db);
    {
      SCOPED_TRACE("DXF 2018");
      dxf::ReadResult back = dxf::ReadDxf(dxf::WriteDxf(db, Release::R2018), "v.dxf", {});
      const Object* read = FirstOf(back.database, c.kind);
      // ASSERT returns from the whole test body, so when a record is not read back, no later kind
      // or release is checked in that run.
      ASSERT_NE(read, nullptr);
      EXPECT_EQ(c.text(*read), expected);
    }
    for (Release release : {Release::R2000, Release::R2004, Release::R2007}) {
      // Releases compare by order; any release older than first_dwg is skipped.
      if (release < c.first_dwg) continue;
      SCOPED_TRACE("DWG " + std::string(ReleaseName(release)));
      dwg::DwgWriteResult written = dwg::WriteDwg(db, release);
      dwg::DwgReadResult back = dwg::ReadDwgDatabase(written.bytes, "v.dwg", false);
      const Object* read = FirstOf(back.database, c.kind);
      ASSERT_NE(read, nullptr);
      EXPECT_EQ(c.text(*read), expected);
    }
  }
}

}  // namespace
}  // namespace vz::engine::model
