/*
 * Plots small in-memory drawings onto a RecordingCanvas and checks what the plotter draws for
 * infinite lines, raster images, PDF underlays, paper-space viewports and multileaders. It also
 * checks the reasons NothingToPlot gives when a layout draws nothing. Each test builds a
 * test::Drawing, plots one layout with PlotLayout and reads the recorded items, indexing them in
 * the order their entities were added. LayoutExtents is checked alongside because page positions
 * follow from it. With fitting on, the extents fill the page; with fitting off, recorded points
 * are drawing coordinates less the extents' lower corner.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/image/png_encoder.h"
#include "engine/render/plotter.h"
#include "engine/render/recording_canvas.h"
#include "render_fixture.h"

namespace vz::engine::render {
namespace {

using model::Tag;
using test::Entity;
using test::Line;

// Each comparison adds 1 or 0, so n is the number of recorded items of kind k.
size_t Count(const RecordingCanvas& c, Recorded::Kind k) {
  size_t n = 0;
  for (const auto& r : c.items) n += r.kind == k;
  return n;
}

// A 100 x 100 mm page fitted to the extents with no margin.
RecordingCanvas PlotFitted(test::Drawing& d, uint64_t layout, const std::string& support = {}) {
  // With no margin the extents fill the 100 mm page: extents of 10 x 10 units draw at 10 mm a
  // unit, and 40 x 40 at 2.5 mm.
  PlotOptions o;
  o.page_width_mm = o.page_height_mm = 100;
  o.margin_mm = 0;
  // A ;-separated list of folders searched for referenced files, as the image cases show; it is
  // empty unless a case passes one.
  o.support_path = support;
  RecordingCanvas c;
  PlotLayout(d.db, layout, o, c);
  return c;
}

TEST(ReferenceDrawerTest, InfiniteLinesCrossThePlotWithoutWideningItsExtents) {
  struct Case {
    const char* type;
    Pt base, dir;
    double x_from, x_to;  // page x range the line must span (it runs along y = 50)
  };
  // The drawing: a box 0..10 x 0..10 (drawn 0..100 mm), a horizontal line through y = 5.
  const Case cases[] = {
      {"XLINE", {5, 5}, {1, 0}, 0, 100},
      {"RAY", {5, 5}, {1, 0}, 50, 100},
      {"RAY", {5, 5}, {-2, 0}, 0, 50},
  };
  // The two lines give 0..10 extents both ways, so 10 mm a unit, and y = 5 lands at page y 50. The
  // XLINE runs both ways across the page. A RAY from x = 5 (page 50) runs only one way, and the
  // length of its direction does not matter: (-2, 0) still reaches page x 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " towards x " + std::to_string(c.dir.x));
    test::Drawing d;
    d.Add(Line(0, 0, 10, 0));
    d.Add(Line(10, 0, 10, 10));
    // Layer 0, then the case's base point and direction.
    d.Add(Entity(c.type, {Tag::Text(8, "0"), Tag::Real(10, c.base.x), Tag::Real(20, c.base.y),
                          Tag::Real(11, c.dir.x), Tag::Real(21, c.dir.y)}));
    // The extents stay the 10 x 10 of the two lines; if the infinite line widened them, the page
    // scale and every expected x would change.
    Box e = LayoutExtents(d.db, d.ModelLayout());
    EXPECT_NEAR(e.x1 - e.x0, 10, 1e-9);
    EXPECT_NEAR(e.y1 - e.y0, 10, 1e-9);
    RecordingCanvas rc = PlotFitted(d, d.ModelLayout());
    // The two lines, then the clipped infinite line, in that order.
    ASSERT_EQ(rc.items.size(), 3u);
    const auto& line = rc.items[2].loops[0];
    ASSERT_EQ(line.size(), 2u);
    EXPECT_NEAR(std::min(line[0].x, line[1].x), c.x_from, 1e-9);
    EXPECT_NEAR(std::max(line[0].x, line[1].x), c.x_to, 1e-9);
    EXPECT_NEAR(line[0].y, 50, 1e-9);
  }
  // A drawing of one construction line still draws it across the page.
  test::Drawing alone;
  // No other entity gives extents here, yet the line must still be drawn, longer than the page's
  // 100 mm side.
  alone.Add(Entity("XLINE", {Tag::Text(8, "0"), Tag::Real(10, 3), Tag::Real(20, 4),
                             Tag::Real(11, 0.6), Tag::Real(21, 0.8)}));
  RecordingCanvas rc = PlotFitted(alone, alone.ModelLayout());
  ASSERT_EQ(Count(rc, Recorded::Kind::Polyline), 1u);
  const auto& l = rc.items[0].loops[0];
  EXPECT_GT(std::hypot(l[1].x - l[0].x, l[1].y - l[0].y), 100);
}

// A uniquely named folder under the system temp folder, removed with all its content when the
// object goes out of scope. mkdtemp fills in the XXXXXX in place, which is why the string's own
// buffer is passed.
struct TempFolder {
  std::filesystem::path path;
  TempFolder() {
    std::string t = (std::filesystem::temp_directory_path() / "vz_ref_XXXXXX").string();
    path = mkdtemp(t.data());
  }
  ~TempFolder() { std::filesystem::remove_all(path); }
};

// An IMAGE of 4 x 2 pixels of 2.5 x 5 drawing units each at (10, 20), naming `file`.
void AddImage(test::Drawing& d, const std::string& file, std::vector<Tag> extra = {}) {
  // The object carries the file name, and its handle is what the IMAGE's handle tag points at, so
  // the handle is set before the entity's tags are built.
  model::Object def;
  def.type = "IMAGEDEF";
  def.handle = d.db.NewHandle();
  def.tags = {Tag::Text(1, file), Tag::Real(10, 4), Tag::Real(20, 2)};
  d.db.objects.push_back(def);
  std::vector<Tag> t = {Tag::Text(8, "0"), Tag::Real(10, 10), Tag::Real(20, 20),
                        Tag::Real(11, 2.5), Tag::Real(21, 0), Tag::Real(12, 0), Tag::Real(22, 5),
                        Tag::Real(13, 4), Tag::Real(23, 2), Tag::Handle(340, def.handle),
                        Tag::Int(70, 7)};
  // Extras go after the defaults, so a repeated code in `extra` follows the default one rather
  // than taking its place.
  t.insert(t.end(), extra.begin(), extra.end());
  d.Add(Entity("IMAGE", t));
}

TEST(ReferenceDrawerTest, ImagesDrawTheirPictureWhenFoundElseTheirFrame) {
  TempFolder pictures;
  image::RasterImage picture;
  picture.width = 8;  // twice the stored pixel count: the picture still fills the frame
  picture.height = 4;
  picture.pixels.assign(8 * 4 * 3, 90);
  // The file is written as Site.png while the cases ask for site.png, a backslash path or
  // ./Site.png, so a match does not need the same case or the stored folder.
  image::WritePng(picture, (pictures.path / "Site.png").string());

  struct Case {
    const char* name;
    std::string file, support;
    std::vector<Tag> extra;
    bool picture;
    Box clip;  // drawing units
  };
  auto box = [](double x0, double y0, double x1, double y1) { return Box{x0, y0, x1, y1}; };
  // Clip boxes are in drawing units: 4 pixels of 2.5 across and 2 of 5 up from (10, 20) cover
  // 10..20 by 20..30. The clipped case's corners are in pixel units: x runs 10 + (-0.5 + 0.5) *
  // 2.5 = 10 to 10 + 2 * 2.5 = 15, and y, counted down from the top edge, runs 30 down to 25.
  const Case cases[] = {
      {"found by file name on the search path", "C:\\pictures\\site.png",
       "/nonexistent;" + pictures.path.string(), {}, true, box(10, 20, 20, 30)},
      {"found by its relative path", "./Site.png", pictures.path.string(), {}, true,
       box(10, 20, 20, 30)},
      {"clipped to a boundary of two corners", "site.png", pictures.path.string(),
       {Tag::Int(280, 1), Tag::Int(71, 1), Tag::Real(14, -0.5), Tag::Real(24, -0.5),
        Tag::Real(14, 1.5), Tag::Real(24, 0.5)},
       true, box(10, 25, 15, 30)},
      {"missing: its frame", "gone.png", pictures.path.string(), {}, false,
       box(10, 20, 20, 30)},
      {"not shown: its frame", "site.png", pictures.path.string(), {Tag::Int(70, 0)}, false,
       box(10, 20, 20, 30)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::Drawing d;
    d.Add(Line(0, 0, 40, 40));
    AddImage(d, c.file, c.extra);
    // AddImage only appends, so a code 70 among the extras is also applied with Set to replace the
    // value AddImage gave.
    for (const Tag& t : c.extra)
      if (t.code == 70) d.db.entities.back().Set(t);  // display flags replaced
    RecordingCanvas rc = PlotFitted(d, d.ModelLayout(), c.support);  // 2.5 mm a unit
    Box drawn;
    // A found picture records one clip and one picture, and the clip's outline gives the drawn
    // box. The file has twice the stored pixels across, so each of its pixels spans half a stored
    // one: 2.5 units * 2.5 mm / 2.
    if (c.picture) {
      ASSERT_EQ(Count(rc, Recorded::Kind::Picture), 1u);
      ASSERT_EQ(Count(rc, Recorded::Kind::PushClip), 1u);
      for (const auto& r : rc.items) {
        if (r.kind == Recorded::Kind::PushClip)
          for (Pt p : r.loops[0]) drawn.Add(p);
        if (r.kind == Recorded::Kind::Picture) {
          EXPECT_EQ(r.picture.width, 8);
          // The origin is the insertion point (10, 20) at 2.5 mm a unit.
          EXPECT_NEAR(r.picture.origin.x, 25, 1e-9);
          EXPECT_NEAR(r.picture.origin.y, 50, 1e-9);
          EXPECT_NEAR(r.picture.u.x, 2.5 * 2.5 / 2, 1e-9) << "half a stored pixel";
          EXPECT_NEAR(r.picture.v.y, 5 * 2.5 / 2, 1e-9);
        }
      }
    } else {
      // Otherwise the frame is the second polyline, after the line, and its corners give the box.
      EXPECT_EQ(Count(rc, Recorded::Kind::Picture), 0u);
      ASSERT_EQ(Count(rc, Recorded::Kind::Polyline), 2u);
      for (Pt p : rc.items[1].loops[0]) drawn.Add(p);
    }
    EXPECT_NEAR(drawn.x0, c.clip.x0 * 2.5, 1e-9);
    EXPECT_NEAR(drawn.y0, c.clip.y0 * 2.5, 1e-9);
    EXPECT_NEAR(drawn.x1, c.clip.x1 * 2.5, 1e-9);
    EXPECT_NEAR(drawn.y1, c.clip.y1 * 2.5, 1e-9);
  }
}

TEST(ReferenceDrawerTest, UnderlaysDrawTheirBoundaryFrame) {
  test::Drawing d;
  d.Add(Line(0, 0, 40, 40));
  // Boundary (0,0)-(4,2) in underlay units, scale 2, rotated 90 degrees, at (20, 10).
  d.Add(Entity("PDFUNDERLAY", {Tag::Text(8, "0"), Tag::Real(10, 20), Tag::Real(20, 10),
                               Tag::Real(41, 2), Tag::Real(42, 2), Tag::Real(50, 90),
                               Tag::Real(11, 0), Tag::Real(21, 0), Tag::Real(11, 4),
                               Tag::Real(21, 2)}));
  // The boundary (0,0)-(4,2) times scale 2 is 8 by 4. Turned 90 degrees it spans x -4..0 and y
  // 0..8. Moved to (20, 10) it covers x 16..20 and y 10..18. The line keeps the extents at 0..40,
  // so 2.5 mm a unit.
  RecordingCanvas rc = PlotFitted(d, d.ModelLayout());
  ASSERT_EQ(Count(rc, Recorded::Kind::Polyline), 2u);
  Box frame;
  for (Pt p : rc.items[1].loops[0]) frame.Add(p);
  EXPECT_TRUE(rc.items[1].closed);
  EXPECT_NEAR(frame.x0, 16 * 2.5, 1e-9);
  EXPECT_NEAR(frame.x1, 20 * 2.5, 1e-9);
  EXPECT_NEAR(frame.y0, 10 * 2.5, 1e-9);
  EXPECT_NEAR(frame.y1, 18 * 2.5, 1e-9);
}

TEST(ReferenceDrawerTest, ViewportsOfALayoutNeverShownComeOn) {
  // All viewports numbered 0 and off: the first is the sheet, the others show model space.
  test::Drawing d;
  d.Add(Line(0, 0, 10, 0));
  // Only the frame's centre x and width vary; the height is 100 around y 50, with view centre (5,
  // 0) and view height vh. A view height of 100 in a frame 100 high shows model space at scale 1.
  auto viewport = [](double cx, double w, double vh) {
    return Entity("VIEWPORT", {Tag::Int(67, 1), Tag::Text(8, "0"), Tag::Real(10, cx),
                               Tag::Real(20, 50), Tag::Real(40, w), Tag::Real(41, 100),
                               Tag::Int(68, 0), Tag::Int(69, 0), Tag::Real(12, 5),
                               Tag::Real(22, 0), Tag::Real(45, vh)});
  };
  // The first viewport, 300 wide at x 150, is taken as the sheet: it is not drawn through, and it
  // is left out of the extents, which end at 100.
  d.Add(viewport(150, 300, 100));
  d.Add(viewport(50, 100, 100));
  // The layout's extents are the viewport's frame, in layout units.
  Box e = LayoutExtents(d.db, d.PaperLayout());
  EXPECT_NEAR(e.x0, 0, 1e-9);
  EXPECT_NEAR(e.x1, 100, 1e-9);
  EXPECT_NEAR(e.y1, 100, 1e-9);
  RecordingCanvas rc = PlotFitted(d, d.PaperLayout());
  // Only the second viewport clips and draws model space.
  EXPECT_EQ(Count(rc, Recorded::Kind::PushClip), 1u);
  ASSERT_EQ(Count(rc, Recorded::Kind::Polyline), 1u);
  // Model (0,0)-(10,0) seen at scale 1 around (5, 0) in the frame centred at (50, 50).
  for (const auto& r : rc.items)
    if (r.kind == Recorded::Kind::Polyline) {
      // Model x 0 and 10 lie 5 either side of the view centre, so they land at page 45 and 55 (1
      // mm a unit on the 0..100 extents). Model y 0 is the view centre's, so it lands at page 50.
      EXPECT_NEAR(r.loops[0][0].x, 45, 1e-9);
      EXPECT_NEAR(r.loops[0][1].x, 55, 1e-9);
      EXPECT_NEAR(r.loops[0][0].y, 50, 1e-9);
    }

  // Once a layout was shown, a viewport with status 0 is off.
  d.db.entities.back().Set(Tag::Int(69, 2));
  rc = PlotFitted(d, d.PaperLayout());
  EXPECT_EQ(Count(rc, Recorded::Kind::PushClip), 0u);
}

TEST(ReferenceDrawerTest, MultiLeadersDrawLinesArrowsDoglegAndText) {
  test::Drawing d;
  // Sections open with CONTEXT_DATA{, LEADER{ and LEADER_LINE{ and each closes with a "}" text
  // tag. The assertions below expect the leader line from (0, 0) to a landing at y 10, a dogleg
  // ending at (12, 10), and text hanging from (12.5, 11).
  d.Add(Entity("MULTILEADER",
               {Tag::Text(8, "0"), Tag::Text(300, "CONTEXT_DATA{"), Tag::Real(40, 1),
                Tag::Real(41, 1), Tag::Real(140, 0.5), Tag::Int(290, 1), Tag::Text(304, "AB"),
                Tag::Real(12, 12.5), Tag::Real(22, 11), Tag::Real(13, 1), Tag::Real(23, 0),
                Tag::Int(171, 1), Tag::Text(302, "LEADER{"), Tag::Int(291, 1),
                Tag::Real(10, 10), Tag::Real(20, 10), Tag::Real(11, 1), Tag::Real(21, 0),
                Tag::Real(40, 2), Tag::Text(304, "LEADER_LINE{"), Tag::Real(10, 0),
                Tag::Real(20, 0), Tag::Text(305, "}"), Tag::Text(303, "}"),
                Tag::Text(301, "}"), Tag::Real(10, 1), Tag::Real(20, 1)}));
  // With fitting and centring off on a 1000 mm page, points keep drawing scale and are only
  // shifted by the extents' lower corner, which `at` adds back.
  PlotOptions o;
  o.fit = false;
  o.center = false;
  o.margin_mm = 0;
  o.page_width_mm = o.page_height_mm = 1000;
  RecordingCanvas rc;
  PlotLayout(d.db, d.ModelLayout(), o, rc);
  Box e = LayoutExtents(d.db, d.ModelLayout());
  // The items come in this order: leader line, arrowhead fill, dogleg, then the text's strokes.
  ASSERT_GE(rc.items.size(), 4u);
  auto at = [&](Pt p) { return Pt{p.x + e.x0, p.y + e.y0}; };
  // The leader line runs from its first point to the landing; the arrow sits at the first.
  const auto& line = rc.items[0].loops[0];
  ASSERT_EQ(line.size(), 2u);
  EXPECT_NEAR(at(line[0]).x, 0, 1e-9);
  EXPECT_NEAR(at(line[1]).y, 10, 1e-9);
  ASSERT_EQ(rc.items[1].kind, Recorded::Kind::Fill);
  EXPECT_NEAR(at(rc.items[1].loops[0][0]).x, 0, 1e-9);
  const auto& dogleg = rc.items[2].loops[0];
  EXPECT_NEAR(at(dogleg[1]).x, 12, 1e-9);
  EXPECT_NEAR(at(dogleg[1]).y, 10, 1e-9);
  // The text hangs from its location (top left attachment): one cap height below y = 11.
  Box text;
  // Every item from index 3 on is text. Their joint box must span one cap height, 10 to 11, and
  // start at or right of 12.5.
  for (size_t i = 3; i < rc.items.size(); ++i)
    for (Pt p : rc.items[i].loops[0]) text.Add(at(p));
  EXPECT_GE(text.x0, 12.5 - 1e-9);
  EXPECT_NEAR(text.y1, 11, 0.05);
  EXPECT_NEAR(text.y0, 10, 0.05);
}

TEST(ReferenceDrawerTest, NothingToPlotTellsWhyALayoutDrawsNothing) {
  auto solid = [] { return Entity("3DSOLID", {Tag::Text(8, "0"), Tag::Int(70, 1)}); };
  auto circle = [](double r) {
    return Entity("CIRCLE", {Tag::Text(8, "0"), Tag::Real(10, 0), Tag::Real(20, 0), Tag::Real(40, r)});
  };
  auto insert = [](const char* block) {
    return Entity("INSERT", {Tag::Text(8, "0"), Tag::Text(2, block), Tag::Real(10, 0), Tag::Real(20, 0)});
  };
  struct Case {
    const char* name;
    std::vector<model::Object> model;
    const char* reason;  // part of it; "" for drawable
  };
  // The line is moved to layer "Off", which each drawing adds with colour -1, the tests' way of
  // making a layer that is off.
  model::Object hidden_line = Line(0, 0, 1, 1);
  hidden_line.tags[0] = Tag::Text(8, "Off");
  // `reason` holds a part of the expected message, and "" means the layout draws something. A
  // solid beside a hidden line reports the solids. An INSERT is judged by its block's entities,
  // and a missing block counts as no entities.
  const Case cases[] = {
      {"empty", {}, "no entities"},
      {"a line", {Line(0, 0, 1, 1)}, ""},
      {"solids only", {solid(), solid()}, "solid-modeler data"},
      {"circles of radius 0", {circle(0), circle(-1)}, "without a positive radius"},
      {"a circle", {circle(0), circle(2)}, ""},
      {"a line on a layer that is off", {hidden_line}, "off, frozen"},
      {"solid and hidden line", {solid(), hidden_line}, "solid-modeler data"},
      {"insert of a block of solids", {insert("Solids")}, "solid-modeler data"},
      {"insert of a block with a line", {insert("Lines")}, ""},
      {"insert of a missing block", {insert("Nowhere")}, "no entities"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::Drawing d;
    d.AddLayer("Off", -1);
    d.AddBlock("Solids", {solid()});
    d.AddBlock("Lines", {Line(0, 0, 1, 1)});
    for (const auto& e : c.model) d.Add(e);
    std::string reason = NothingToPlot(d.db, d.ModelLayout());
    // *c.reason == 0 tests for the empty string.
    if (*c.reason == 0) EXPECT_EQ(reason, "");
    else EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
  }
  // A paper layout draws model space through a viewport that is on.
  test::Drawing p;
  p.Add(Line(0, 0, 1, 1));
  EXPECT_NE(NothingToPlot(p.db, p.PaperLayout()), "");
  for (int id : {1, 2})
    p.Add(Entity("VIEWPORT", {Tag::Int(67, 1), Tag::Text(8, "0"), Tag::Real(10, 0),
                              Tag::Real(20, 0), Tag::Real(40, 10), Tag::Real(41, 10),
                              Tag::Int(68, 1), Tag::Int(69, id), Tag::Real(45, 10)}));
  EXPECT_EQ(NothingToPlot(p.db, p.PaperLayout()), "");
}

}  // namespace
}  // namespace vz::engine::render
