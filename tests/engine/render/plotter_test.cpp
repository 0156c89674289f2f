/*
 * Exercises the plotter by building small drawings with the render_fixture helpers, then either
 * asking LayoutExtents for their bounds or running PlotLayout into a RecordingCanvas and checking
 * the recorded items' kinds, points, colours and widths. PlotOneToOne turns off fitting, centring
 * and margin, then shifts every recorded point back by the layout extents' lower left corner, so
 * expectations can be written in drawing units. Count tallies the items of one kind. Each test
 * builds its own test::Drawing, so no state carries from one test to another. Later groups cover
 * the step budget and cancellation through PlotLimits, and how a mesh's faces are outlined.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/render/fonts.h"
#include "engine/render/plotter.h"
#include "engine/render/recording_canvas.h"
#include "render_fixture.h"

namespace vz::engine::render {
namespace {

using test::Entity;
using test::Line;

// Expected stroke colours. The ResolvesColours cases show colour index 1 resolving to kRed and
// index 3 to kGreen, and colour 7 flipping between kBlack and kWhite with the paper.
constexpr Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255}, kRed{255, 0, 0}, kGreen{0, 255, 0};

// Plots with page = drawing units (1:1, origin kept) so that recorded points are checkable.
RecordingCanvas PlotOneToOne(test::Drawing& d, uint64_t layout, Rgb paper = kWhite) {
  // The extents must come from the same database and layout as the plot below, or the shift
  // applied afterwards would not cancel the plot origin.
  Box e = LayoutExtents(d.db, layout);
  PlotOptions o;
  // Without fitting, centring or a margin, drawing units map 1:1 onto page millimetres, offset
  // only by the extents' corner.
  o.fit = false;
  o.center = false;
  o.margin_mm = 0;
  o.page_width_mm = 1000;
  o.page_height_mm = 1000;
  o.paper = paper;
  RecordingCanvas c;
  // Every draw call, clip pushes included, lands in c.items in the order the plotter issued it.
  PlotLayout(d.db, layout, o, c);
  // Undo the plot origin (the extents' lower left corner at the page's).
  for (auto& r : c.items)
    for (auto& l : r.loops)
      for (auto& p : l) p = {p.x + e.x0, p.y + e.y0};
  return c;
}

// Adding the bool comparison counts one for each matching item; an empty canvas gives 0.
size_t Count(const RecordingCanvas& c, Recorded::Kind k) {
  size_t n = 0;
  for (const auto& r : c.items) n += r.kind == k;
  return n;
}

// One entity, the extents LayoutExtents should report for it, and the kind of recorded item that
// must appear at least once when it is plotted.
struct KindCase {
  const char* name;
  model::Object entity;
  Box expected;  // extents
  Recorded::Kind drawn_as;
};

TEST(PlotterTest, EveryEntityKindDrawsWithinItsExtents) {
  using model::Tag;
  // Adding both corners to an empty Box makes the result independent of corner order; the point
  // case passes the same corner twice and gets a zero-size box.
  auto box = [](double x0, double y0, double x1, double y1) {
    Box b;
    b.Add(Pt{x0, y0});
    b.Add(Pt{x1, y1});
    return b;
  };
  // Worked numbers: the circle centred at (5,5) with radius 2 spans (3,3)-(7,7); the bulged
  // segment from (0,0) to (2,0) bows down to y = -1; the width-2 polyline along y = 0 reaches y =
  // ±1 and is drawn as a Fill rather than a stroke.
  const KindCase cases[] = {
      {"line", Line(0, 0, 10, 5), box(0, 0, 10, 5), Recorded::Kind::Polyline},
      {"circle", Entity("CIRCLE", {Tag::Real(10, 5), Tag::Real(20, 5), Tag::Real(40, 2)}),
       box(3, 3, 7, 7), Recorded::Kind::Polyline},
      {"arc upper half",
       Entity("ARC", {Tag::Real(10, 0), Tag::Real(20, 0), Tag::Real(40, 1), Tag::Real(50, 0),
                      Tag::Real(51, 180)}),
       box(-1, 0, 1, 1), Recorded::Kind::Polyline},
      {"ellipse", Entity("ELLIPSE", {Tag::Real(10, 0), Tag::Real(20, 0), Tag::Real(11, 4),
                                     Tag::Real(21, 0), Tag::Real(40, 0.5), Tag::Real(41, 0),
                                     Tag::Real(42, 2 * kPi)}),
       box(-4, -2, 4, 2), Recorded::Kind::Polyline},
      {"lwpolyline with a half-circle bulge",
       Entity("LWPOLYLINE", {Tag::Int(90, 2), Tag::Int(70, 0), Tag::Real(10, 0), Tag::Real(20, 0),
                             Tag::Real(42, 1), Tag::Real(10, 2), Tag::Real(20, 0)}),
       box(0, -1, 2, 0), Recorded::Kind::Polyline},
      {"wide lwpolyline",
       Entity("LWPOLYLINE", {Tag::Int(90, 2), Tag::Int(70, 0), Tag::Real(43, 2), Tag::Real(10, 0),
                             Tag::Real(20, 0), Tag::Real(10, 10), Tag::Real(20, 0)}),
       box(0, -1, 10, 1), Recorded::Kind::Fill},
      {"solid", Entity("SOLID", {Tag::Real(10, 0), Tag::Real(20, 0), Tag::Real(11, 4),
                                 Tag::Real(21, 0), Tag::Real(12, 0), Tag::Real(22, 3),
                                 Tag::Real(13, 4), Tag::Real(23, 3)}),
       box(0, 0, 4, 3), Recorded::Kind::Fill},
      {"spline", Entity("SPLINE", {Tag::Int(70, 8), Tag::Int(71, 1), Tag::Int(72, 4),
                                   Tag::Int(73, 2), Tag::Real(40, 0), Tag::Real(40, 0),
                                   Tag::Real(40, 1), Tag::Real(40, 1), Tag::Real(10, 1),
                                   Tag::Real(20, 1), Tag::Real(30, 0), Tag::Real(10, 3),
                                   Tag::Real(20, 4), Tag::Real(30, 0)}),
       box(1, 1, 3, 4), Recorded::Kind::Polyline},
      {"3dface", Entity("3DFACE", {Tag::Real(10, 0), Tag::Real(20, 0), Tag::Real(11, 2),
                                   Tag::Real(21, 0), Tag::Real(12, 2), Tag::Real(22, 3),
                                   Tag::Real(13, 0), Tag::Real(23, 3)}),
       box(0, 0, 2, 3), Recorded::Kind::Polyline},
      {"leader with its arrowhead",
       Entity("LEADER", {Tag::Int(71, 1), Tag::Int(76, 2), Tag::Real(10, 0), Tag::Real(20, 0),
                         Tag::Real(30, 0), Tag::Real(10, 10), Tag::Real(20, 0), Tag::Real(30, 0)}),
       box(0, -0.03, 10, 0.03), Recorded::Kind::Fill},
      {"point", Entity("POINT", {Tag::Real(10, 7), Tag::Real(20, 8)}), box(7, 8, 7, 8),
       Recorded::Kind::Polyline},
  };
  // Each case gets a fresh drawing holding only its entity, so the layout extents are that
  // entity's alone.
  for (const KindCase& k : cases) {
    SCOPED_TRACE(k.name);
    test::Drawing d;
    d.Add(k.entity);
    Box e = LayoutExtents(d.db, d.ModelLayout());
    // A tolerance of 0.02 on each edge lets the extents differ slightly from the exact geometric
    // bounds.
    EXPECT_NEAR(e.x0, k.expected.x0, 0.02);
    EXPECT_NEAR(e.y0, k.expected.y0, 0.02);
    EXPECT_NEAR(e.x1, k.expected.x1, 0.02);
    EXPECT_NEAR(e.y1, k.expected.y1, 0.02);
    RecordingCanvas c = PlotOneToOne(d, d.ModelLayout());
    // Only the presence of the expected kind is checked; other kinds may be recorded alongside it.
    EXPECT_GE(Count(c, k.drawn_as), 1u);
  }
}

// Both blocks are drawn: the table's line lands at (10,10)-(14,10), so x1 = 14 and y1 = 10, while
// the dimension's line stays at x = 0 despite its (99,99) point, which gives x0 = 0.
TEST(PlotterTest, TablesAndDimensionsDrawTheirBlocks) {
  using model::Tag;
  test::Drawing d;
  d.AddBlock("*T1", {Line(0, 0, 4, 0)});
  d.AddBlock("*D1", {Line(0, 0, 0, 3)});
  d.Add(Entity("ACAD_TABLE", {Tag::Text(8, "0"), Tag::Text(2, "*T1"), Tag::Real(10, 10),
                              Tag::Real(20, 10)}));
  d.Add(Entity("DIMENSION", {Tag::Text(8, "0"), Tag::Text(2, "*D1"), Tag::Real(10, 99),
                             Tag::Real(20, 99)}));
  Box e = LayoutExtents(d.db, d.ModelLayout());
  EXPECT_NEAR(e.x0, 0, 1e-9) << "a dimension's block is in drawing coordinates";
  EXPECT_NEAR(e.y1, 10, 1e-9);
  EXPECT_NEAR(e.x1, 14, 1e-9) << "a table's block is placed at its insertion point";
}

TEST(PlotterTest, InsertsPlaceNestedBlocksInRowsAndColumnsWithAttributes) {
  using model::Tag;
  test::Drawing d;
  d.AddBlock("inner", {Line(0, 0, 1, 0)});
  d.AddBlock("outer", {Entity("INSERT", {Tag::Text(8, "0"), Tag::Text(2, "inner"),
                                         Tag::Real(10, 0), Tag::Real(20, 0), Tag::Real(41, 2),
                                         Tag::Real(42, 2)})});
  // 3 columns 10 apart, 2 rows 5 apart, each insert scaled by 3 and holding a line of 2.
  d.Add(Entity("INSERT", {Tag::Text(8, "0"), Tag::Int(66, 1), Tag::Text(2, "outer"),
                          Tag::Real(10, 100), Tag::Real(20, 0), Tag::Real(41, 3), Tag::Real(42, 3),
                          Tag::Int(70, 3), Tag::Int(71, 2), Tag::Real(44, 10), Tag::Real(45, 5)}));
  // The ATTRIB and the closing SEQEND are added right after the insert they belong to; the extents
  // check below shows that its text at y = -10 is drawn.
  d.Add(Entity("ATTRIB", {Tag::Text(8, "0"), Tag::Real(10, 100), Tag::Real(20, -10),
                          Tag::Real(40, 2), Tag::Text(1, "TAG1"), Tag::Text(2, "T"),
                          Tag::Int(70, 0)}));
  d.Add(Entity("SEQEND", {Tag::Text(8, "0")}));
  RecordingCanvas c = PlotOneToOne(d, d.ModelLayout());
  std::vector<std::pair<double, double>> starts;
  // Only two-point polylines spanning exactly 6 in x are the nested lines; anything else, such as
  // attribute text strokes, is skipped.
  for (const auto& r : c.items)
    if (r.kind == Recorded::Kind::Polyline && r.loops[0].size() == 2 &&
        std::fabs(r.loops[0][1].x - r.loops[0][0].x - 6) < 1e-6)
      starts.push_back({r.loops[0][0].x, r.loops[0][0].y});
  // Three columns times two rows gives six. The sixth start is at (120,5): column 2 at 100 + 2 ×
  // 10 and row 1 at 0 + 5, so the array spacing is not multiplied by the insert's scale of 3.
  ASSERT_EQ(starts.size(), 6u);
  EXPECT_NEAR(starts[5].first, 120, 1e-6);
  EXPECT_NEAR(starts[5].second, 5, 1e-6);
  Box e = LayoutExtents(d.db, d.ModelLayout());
  EXPECT_NEAR(e.y0, -10, 0.5) << "the attribute's text is drawn";
}

// Layer colour, extra entity tags, paper colour and the stroke colour the line should resolve to.
struct ColorCase {
  const char* name;
  int layer_color;
  std::vector<model::Tag> entity_tags;
  Rgb paper;
  Rgb expected;
};

// Each case puts one line on layer "L" and appends the case's colour tags after the layer tag.
// ByBlock on an entity with no enclosing insert resolves like colour 7.
TEST(PlotterTest, ResolvesColours) {
  using model::Tag;
  const ColorCase cases[] = {
      {"by layer", 1, {}, kWhite, kRed},
      {"index overrides the layer", 1, {Tag::Int(62, 3)}, kWhite, kGreen},
      {"true colour wins", 1, {Tag::Int(62, 3), Tag::Int(420, 0x123456)}, kWhite, {0x12, 0x34, 0x56}},
      {"colour 7 on white paper", 1, {Tag::Int(62, 7)}, kWhite, kBlack},
      {"colour 7 on black paper", 1, {Tag::Int(62, 7)}, kBlack, kWhite},
      {"layer colour 7 on white paper", 7, {}, kWhite, kBlack},
      {"by block at top level", 1, {Tag::Int(62, 0)}, kWhite, kBlack},
  };
  for (const ColorCase& k : cases) {
    SCOPED_TRACE(k.name);
    test::Drawing d;
    d.AddLayer("L", k.layer_color);
    std::vector<Tag> tags = {Tag::Text(8, "L")};
    tags.insert(tags.end(), k.entity_tags.begin(), k.entity_tags.end());
    model::Object line = Line(0, 0, 1, 1);
    line.tags.insert(line.tags.end(), tags.begin(), tags.end());
    // Line() puts its layer "0" tag first; dropping it leaves "L" as the only layer tag, so layer
    // colour cases really go through "L".
    line.tags.erase(line.tags.begin());  // the fixture's layer "0"
    d.Add(line);
    RecordingCanvas c = PlotOneToOne(d, d.ModelLayout(), k.paper);
    ASSERT_EQ(Count(c, Recorded::Kind::Polyline), 1u);
    // With exactly one polyline and no other recorded items expected, items[0] is that line.
    EXPECT_EQ(c.items[0].stroke.color, k.expected);
  }
}

// Block "b" holds a ByBlock line and a plain line on layer 0. Each of the two inserts draws both
// lines, giving four polylines in insert order.
TEST(PlotterTest, ByBlockAndLayerZeroFollowTheInsert) {
  using model::Tag;
  test::Drawing d;
  d.AddLayer("Blue", 5);
  d.AddBlock("b", {Line(0, 0, 1, 0, {Tag::Int(62, 0)}), Line(0, 1, 1, 1)});
  d.Add(Entity("INSERT", {Tag::Text(8, "Blue"), Tag::Text(2, "b"), Tag::Int(62, 3)}));
  d.Add(Entity("INSERT", {Tag::Text(8, "Blue"), Tag::Text(2, "b"), Tag::Real(10, 5)}));
  RecordingCanvas c = PlotOneToOne(d, d.ModelLayout());
  ASSERT_EQ(Count(c, Recorded::Kind::Polyline), 4u);
  // The first insert carries colour 3, so the ByBlock line takes green.
  EXPECT_EQ(c.items[0].stroke.color, kGreen) << "by block takes the insert's colour";
  EXPECT_EQ(c.items[1].stroke.color, (Rgb{0, 0, 255})) << "layer 0 takes the insert's layer";
  // The second insert has no colour tag and sits on layer Blue (colour 5, blue), so its ByBlock
  // line follows the insert's layer.
  EXPECT_EQ(c.items[2].stroke.color, (Rgb{0, 0, 255})) << "by block of a by-layer insert";
}

// Four identical lines on four layers; only the one on "Shown" should survive, and its colour 2
// resolves to yellow.
TEST(PlotterTest, LayersOffFrozenOrNotPlottedDrawNothing) {
  using model::Tag;
  test::Drawing d;
  d.AddLayer("Off", -1);
  d.AddLayer("Frozen", 1, 1);
  d.AddLayer("NoPlot", 1).tags.push_back(Tag::Int(290, 0));
  d.AddLayer("Shown", 2);
  for (const char* l : {"Off", "Frozen", "NoPlot", "Shown"}) {
    model::Object line = Line(0, 0, 1, 1);
    // Replacing the first tag swaps the fixture's layer "0" for the named layer.
    line.tags[0] = Tag::Text(8, l);
    d.Add(line);
  }
  RecordingCanvas c = PlotOneToOne(d, d.ModelLayout());
  ASSERT_EQ(Count(c, Recorded::Kind::Polyline), 1u);
  EXPECT_EQ(c.items[0].stroke.color, (Rgb{255, 255, 0}));
}

// Dash length is ltscale × entity scale, and the dash count is 20 / (2 × dash length). For
// example, ltscale 2 with entity scale 0.5 gives dashes of 1 and 10 of them; ltscale 0.5 gives
// dashes of 0.5 and 20 of them.
TEST(PlotterTest, DashesScaleWithTheDrawingAndTheEntity) {
  using model::Tag;
  struct Case {
    double ltscale, entity_scale;
    size_t dashes;
  };
  // Pattern 1 dash + 1 gap = 2 units; a line of 20.
  for (Case k : {Case{1, 1, 10}, Case{2, 1, 5}, Case{2, 0.5, 10}, Case{0.5, 1, 20}}) {
    // Traces a single number, ltscale × 100 + entity scale, so 200.5 identifies the third case.
    SCOPED_TRACE(k.ltscale * 100 + k.entity_scale);
    test::Drawing d;
    d.AddLinetype("DASHED", {1, -1});
    d.SetHeader("$LTSCALE", Tag::Real(40, k.ltscale));
    d.Add(Line(0, 0, 20, 0, {Tag::Text(6, "DASHED"), Tag::Real(48, k.entity_scale)}));
    RecordingCanvas c = PlotOneToOne(d, d.ModelLayout());
    // Each dash is recorded as its own polyline and the gaps are not drawn, so counting polylines
    // counts dashes.
    EXPECT_EQ(Count(c, Recorded::Kind::Polyline), k.dashes);
    const auto& first = c.items[0].loops[0];
    EXPECT_NEAR(first.back().x - first.front().x, k.ltscale * k.entity_scale, 1e-9);
  }
}

// Lineweight values are hundredths of a millimetre: the layer's 50 becomes 0.5 mm, the entity's
// own 13 overrides it as 0.13 mm, and the line on layer 0 gets the 0.25 mm default.
TEST(PlotterTest, LineweightsAreMillimetresOnPaper) {
  using model::Tag;
  test::Drawing d;
  d.AddLayer("W", 1).tags.push_back(Tag::Int(370, 50));
  model::Object a = Line(0, 0, 1, 0), b = Line(0, 1, 1, 1, {Tag::Int(370, 13)});
  a.tags[0] = b.tags[0] = Tag::Text(8, "W");
  d.Add(a);
  d.Add(b);
  d.Add(Line(0, 2, 1, 2));  // default lineweight
  RecordingCanvas c = PlotOneToOne(d, d.ModelLayout());
  ASSERT_EQ(Count(c, Recorded::Kind::Polyline), 3u);
  EXPECT_DOUBLE_EQ(c.items[0].stroke.width_mm, 0.5);
  EXPECT_DOUBLE_EQ(c.items[1].stroke.width_mm, 0.13);
  EXPECT_DOUBLE_EQ(c.items[2].stroke.width_mm, 0.25);
}

TEST(PlotterTest, PaperLayoutClipsEachViewportAndLeavesOutItsFrozenLayers) {
  using model::Tag;
  test::Drawing d;
  uint64_t frozen = d.AddLayer("Hidden", 1).handle;
  d.AddLayer("Seen", 3);
  model::Object hidden_line = Line(0, 0, 100, 0), seen_line = Line(0, 10, 100, 10);
  hidden_line.tags[0] = Tag::Text(8, "Hidden");
  seen_line.tags[0] = Tag::Text(8, "Seen");
  d.Add(hidden_line);
  d.Add(seen_line);
  // Builds a paper-space viewport with a centre, a size, a view height and a view centre of
  // (50,5); extra tags are appended after the fixed ones.
  auto viewport = [](int id, double cx, double cy, double w, double h, double vh,
                     std::vector<Tag> extra) {
    std::vector<Tag> t = {Tag::Int(67, 1), Tag::Text(8, "0"), Tag::Real(10, cx), Tag::Real(20, cy),
                          Tag::Real(40, w), Tag::Real(41, h), Tag::Int(68, 1), Tag::Int(69, id),
                          Tag::Real(12, 50), Tag::Real(22, 5), Tag::Real(45, vh)};
    t.insert(t.end(), extra.begin(), extra.end());
    return Entity("VIEWPORT", t);
  };
  // The sheet viewport records no PushClip: the count check below expects exactly one clip, from
  // the second viewport.
  d.Add(viewport(1, 150, 100, 300, 200, 200, {}));  // the sheet
  // A 40 x 20 window at (100,50) looking at model (50,5) at scale 20/40 = 0.5.
  d.Add(viewport(2, 100, 50, 40, 20, 40, {Tag::Handle(331, frozen)}));
  RecordingCanvas c = PlotOneToOne(d, d.PaperLayout());
  // The clip box is the second viewport's rectangle: 100 ± 20 by 50 ± 10.
  ASSERT_EQ(Count(c, Recorded::Kind::PushClip), 1u);
  Box clip;
  for (const auto& r : c.items)
    if (r.kind == Recorded::Kind::PushClip)
      for (Pt p : r.loops[0]) clip.Add(p);
  EXPECT_NEAR(clip.x0, 80, 1e-9);
  EXPECT_NEAR(clip.x1, 120, 1e-9);
  EXPECT_NEAR(clip.y0, 40, 1e-9);
  EXPECT_NEAR(clip.y1, 60, 1e-9);
  ASSERT_EQ(Count(c, Recorded::Kind::Polyline), 1u) << "the frozen layer is left out";
  for (const auto& r : c.items) {
    if (r.kind != Recorded::Kind::Polyline) continue;
    EXPECT_EQ(r.stroke.color, kGreen);
    // Model (0,10)-(100,10) lands at y = 50 + (10-5)*0.5 = 52.5, x from 75 to 125.
    EXPECT_NEAR(r.loops[0][0].y, 52.5, 1e-9);
    EXPECT_NEAR(r.loops[0][0].x, 75, 1e-9);
    EXPECT_NEAR(r.loops[0][1].x, 125, 1e-9);
  }
}

// The triangle is a paper-space polyline whose handle the second viewport names as its boundary,
// so its clip loop follows the triangle's three vertices instead of the viewport's rectangle.
TEST(PlotterTest, NonRectangularViewportClipsToItsBoundaryEntity) {
  using model::Tag;
  test::Drawing d;
  d.Add(Line(0, 0, 100, 0));
  model::Object triangle = Entity(
      "LWPOLYLINE", {Tag::Int(67, 1), Tag::Text(8, "0"), Tag::Int(90, 3), Tag::Int(70, 1),
                     Tag::Real(10, 80), Tag::Real(20, 40), Tag::Real(10, 120), Tag::Real(20, 40),
                     Tag::Real(10, 100), Tag::Real(20, 60)});
  d.Add(triangle);
  // Add appends to d.db.entities, so the last entity's handle is the triangle just added.
  uint64_t boundary = d.db.entities.back().handle;
  d.Add(Entity("VIEWPORT", {Tag::Int(67, 1), Tag::Real(10, 150), Tag::Real(20, 100),
                            Tag::Real(40, 300), Tag::Real(41, 200), Tag::Int(68, 1),
                            Tag::Int(69, 1), Tag::Real(45, 200)}));
  d.Add(Entity("VIEWPORT", {Tag::Int(67, 1), Tag::Real(10, 100), Tag::Real(20, 50),
                            Tag::Real(40, 40), Tag::Real(41, 20), Tag::Int(68, 1),
                            Tag::Int(69, 2), Tag::Real(45, 20), Tag::Int(90, 0x10000),
                            Tag::Handle(340, boundary)}));
  RecordingCanvas c = PlotOneToOne(d, d.PaperLayout());
  const Recorded* clip = nullptr;
  for (const auto& r : c.items)
    if (r.kind == Recorded::Kind::PushClip) clip = &r;
  ASSERT_NE(clip, nullptr);
  ASSERT_EQ(clip->loops[0].size(), 3u);
  // The third clip vertex is the triangle's apex (100,60), unchanged because PlotOneToOne undoes
  // the plot origin.
  EXPECT_NEAR(clip->loops[0][2].x, 100, 1e-9);
  EXPECT_NEAR(clip->loops[0][2].y, 60, 1e-9);
}

// Default options are a 297 × 210 page with a 5 mm margin, leaving 287 × 200. The scale is
// min(287/100, 200/50) = 2.87, so the 100-wide line spans x 5 to 292, and its 143.5 height is
// centred on y = 105.
TEST(PlotterTest, FitsAndCentresTheExtentsOnThePaper) {
  test::Drawing d;
  d.Add(Line(0, 0, 100, 50));
  PlotOptions o;  // 297 x 210, margin 5
  RecordingCanvas c;
  // PlotLayout is called directly here, so the points are page millimetres, not drawing units.
  PlotLayout(d.db, d.ModelLayout(), o, c);
  ASSERT_EQ(Count(c, Recorded::Kind::Polyline), 1u);
  const auto& l = c.items[0].loops[0];
  EXPECT_NEAR(l[0].x, 5, 1e-9);
  EXPECT_NEAR(l[1].x, 292, 1e-9);
  EXPECT_NEAR((l[0].y + l[1].y) / 2, 105, 1e-9);
}

// Given extents replace the computed ones for fitting. A 200 × 50 box scales by 287/200 = 1.435,
// so the 100-long line covers 143.5 mm from the left margin.
TEST(PlotterTest, ExtentsGivenByTheCallerPlaceThePlotAsComputedOnesDo) {
  test::Drawing d;
  d.Add(Line(0, 0, 100, 50));
  struct Case {
    const char* name;
    std::optional<Box> extents;
    double x0, x1;  // where the line lands on the 297 mm page, margin 5
  };
  const Box found = LayoutExtents(d.db, d.ModelLayout());
  const Case cases[] = {
      {"computed by the plot", std::nullopt, 5, 292},
      {"the same extents given", found, 5, 292},
      // Twice as wide: the line fills half of the width, centred on the wider box.
      {"wider extents given", Box{0, 0, 200, 50}, 5, 5 + 287.0 / 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    PlotOptions o;
    o.extents = k.extents;
    RecordingCanvas c;
    PlotLayout(d.db, d.ModelLayout(), o, c);
    ASSERT_EQ(Count(c, Recorded::Kind::Polyline), 1u);
    const auto& l = c.items[0].loops[0];
    EXPECT_NEAR(l[0].x, k.x0, 1e-9);
    EXPECT_NEAR(l[1].x, k.x1, 1e-9);
  }
}

TEST(PlotterTest, HatchesFillOrDrawTheirPatternInsideTheBoundary) {
  using model::Tag;
  // Builds a HATCH over the 10 × 10 square from (0,0) as one four-vertex polyline path. A solid
  // hatch has no pattern lines, while the ANSI31 variant adds one pattern line definition.
  auto hatch = [](bool solid) {
    std::vector<Tag> t = {Tag::Text(8, "0"), Tag::Text(100, "AcDbHatch"), Tag::Real(10, 0),
                          Tag::Real(20, 0), Tag::Real(30, 0), Tag::Real(210, 0), Tag::Real(220, 0),
                          Tag::Real(230, 1), Tag::Text(2, solid ? "SOLID" : "ANSI31"),
                          Tag::Int(70, solid ? 1 : 0), Tag::Int(71, 0), Tag::Int(91, 1),
                          Tag::Int(92, 2), Tag::Int(72, 0), Tag::Int(73, 1), Tag::Int(93, 4)};
    for (auto [x, y] : {std::pair{0, 0}, {10, 0}, {10, 10}, {0, 10}}) {
      t.push_back(Tag::Real(10, x));
      t.push_back(Tag::Real(20, y));
    }
    t.push_back(Tag::Int(97, 0));
    t.push_back(Tag::Int(75, 0));
    t.push_back(Tag::Int(76, 1));
    if (!solid) {
      for (Tag x : {Tag::Real(52, 0), Tag::Real(41, 1), Tag::Int(77, 0), Tag::Int(78, 1),
                    Tag::Real(53, 45), Tag::Real(43, 0), Tag::Real(44, 0), Tag::Real(45, -1),
                    Tag::Real(46, 1), Tag::Int(79, 0)})
        t.push_back(x);
    }
    t.push_back(Tag::Int(98, 0));
    return Entity("HATCH", t);
  };
  {
    test::Drawing d;
    d.Add(hatch(true));
    RecordingCanvas c = PlotOneToOne(d, d.ModelLayout());
    EXPECT_EQ(Count(c, Recorded::Kind::Fill), 1u);
  }
  test::Drawing d;
  d.Add(hatch(false));
  RecordingCanvas c = PlotOneToOne(d, d.ModelLayout());
  // A pattern hatch clips to its boundary and strokes lines inside it, so it records no Fill.
  EXPECT_EQ(Count(c, Recorded::Kind::PushClip), 1u);
  EXPECT_EQ(Count(c, Recorded::Kind::Fill), 0u);
  // Lines at 45 degrees sqrt(2) apart: 10 cross the 10 x 10 square (a few more run past its
  // corners and are clipped away).
  size_t lines = Count(c, Recorded::Kind::Polyline);
  EXPECT_GE(lines, 10u);
  EXPECT_LE(lines, 13u);
}

TEST(PlotterTest, TextIsPlacedByItsAlignment) {
  using model::Tag;
  // Stroke-font text: "txt" style. Right-aligned text ends at its alignment point.
  test::Drawing d;
  // Height-5 text right-aligned at (100,50): the right edge ends near x = 100 and the glyphs run
  // from y = 50 to 55.
  d.Add(Entity("TEXT", {Tag::Text(8, "0"), Tag::Real(10, 0), Tag::Real(20, 0), Tag::Real(40, 5),
                        Tag::Text(1, "HELLO"), Tag::Int(72, 2), Tag::Real(11, 100),
                        Tag::Real(21, 50)}));
  Box e = LayoutExtents(d.db, d.ModelLayout());
  EXPECT_NEAR(e.x1, 100, 1.0);
  EXPECT_LT(e.x0, 90);
  EXPECT_NEAR(e.y0, 50, 0.1);
  EXPECT_NEAR(e.y1, 55, 0.1);

  // MTEXT attached at its middle centre with two paragraphs around the insertion point.
  test::Drawing m;
  m.Add(Entity("MTEXT", {Tag::Text(8, "0"), Tag::Real(10, 0), Tag::Real(20, 0), Tag::Real(40, 3),
                         Tag::Int(71, 5), Tag::Text(1, "{\\fArial;ONE}\\PTWO")}));
  Box me = LayoutExtents(m.db, m.ModelLayout());
  // The MTEXT centre sits on the insertion point, and two lines of height 3 make the block taller
  // than 6.
  EXPECT_NEAR((me.y0 + me.y1) / 2, 0, 1.0);
  EXPECT_NEAR((me.x0 + me.x1) / 2, 0, 1.0);
  EXPECT_GT(me.Height(), 6);

  // Words that fit the reference width share a line: the space after the last one does not
  // count against the width.
  auto mtext = [](double width, const char* text) {
    test::Drawing w;
    w.Add(Entity("MTEXT", {Tag::Text(8, "0"), Tag::Real(10, 0), Tag::Real(20, 0),
                           Tag::Real(40, 2), Tag::Real(41, width), Tag::Int(71, 1),
                           Tag::Text(1, text)}));
    return LayoutExtents(w.db, w.ModelLayout());
  };
  // The "txt" style resolves to a stroke font; glyph advances times the height of 2 give the exact
  // width of "AB AB AB" without a trailing space.
  const StrokeFont* font = ResolveFont("txt", "").stroke;
  ASSERT_NE(font, nullptr);
  double advance = 0;
  for (char ch : std::string("AB AB AB")) advance += font->Glyph(static_cast<unsigned char>(ch)).advance * 2;
  // With a reference width of 0 the text stays on one line, giving the unwrapped width of three
  // words.
  Box three_words = mtext(0, "AB AB AB");
  // A width 0.05% above the three-word advance fits exactly three words, but only if the space
  // after the third is not counted. The fourth word then wraps onto a second line.
  Box wrapped = mtext(advance * 1.0005, "AB AB AB AB");
  EXPECT_NEAR(wrapped.Width(), three_words.Width(), 1e-6) << "three words on the first line";
  EXPECT_GT(wrapped.Height(), three_words.Height() * 2);
  // Just below the advance, only two words fit per line, so the widest line is well under the
  // three-word width.
  EXPECT_LT(mtext(advance * 0.99, "AB AB AB AB").Width(), three_words.Width() * 0.8);

  // Inline height and colour: a red line of double height above a plain one.
  test::Drawing h;
  h.Add(Entity("MTEXT", {Tag::Text(8, "0"), Tag::Real(10, 0), Tag::Real(20, 0), Tag::Real(40, 2),
                         Tag::Int(71, 7), Tag::Text(1, "{\\H2x;\\C1;BIG}\\Psmall")}));
  // The braces limit the height and colour overrides to "BIG"; "small" after the paragraph break
  // goes back to height 2 and the layer colour.
  RecordingCanvas hc = PlotOneToOne(h, h.ModelLayout());
  Box red, other;
  for (const auto& r : hc.items)
    if (r.kind == Recorded::Kind::Polyline)
      for (Pt q : r.loops[0]) (r.stroke.color == kRed ? red : other).Add(q);
  EXPECT_NEAR(red.Height(), 4, 0.5) << "the BIG line is twice the height";
  EXPECT_NEAR(other.y1, 2, 0.1) << "the small line sits at the bottom, plain height";
  EXPECT_GT(red.y0, other.y1);

  // A stacked fraction: two small lines with a bar between them.
  test::Drawing f;
  f.Add(Entity("MTEXT", {Tag::Text(8, "0"), Tag::Real(10, 0), Tag::Real(20, 0), Tag::Real(40, 10),
                         Tag::Int(71, 7), Tag::Text(1, "1\\S1/2;")}));
  RecordingCanvas c = PlotOneToOne(f, f.ModelLayout());
  bool bar = false;
  for (const auto& r : c.items)
    if (r.kind == Recorded::Kind::Polyline && r.loops[0].size() == 2 &&
        std::fabs(r.loops[0][0].y - 4.5) < 1e-6 && std::fabs(r.loops[0][1].y - 4.5) < 1e-6)
      bar = true;
  EXPECT_TRUE(bar);
  Box fe = LayoutExtents(f.db, f.ModelLayout());
  EXPECT_GT(fe.y1, 10.5) << "the upper number rises above the line";
  EXPECT_LT(fe.y0, -2) << "the lower number drops below the baseline";
}

}  // namespace
}  // namespace vz::engine::render

namespace vz::engine::render {
namespace {

// Blocks nested `levels` deep, each level a `side` x `side` array of the one below; the
// bottom block holds `bottom` (a line, or nothing at all).
test::Drawing NestedArrays(int levels, int side, std::vector<model::Object> bottom) {
  using model::Tag;
  // With `side` 100 and 5 levels, the top insert stands for 100^10 copies of the bottom block,
  // placed 3 apart in both directions at every level.
  test::Drawing d;
  d.AddBlock("b0", std::move(bottom));
  for (int level = 1; level <= levels; ++level) {
    d.AddBlock("b" + std::to_string(level),
               {Entity("INSERT", {Tag::Text(8, "0"), Tag::Text(2, "b" + std::to_string(level - 1)),
                                  Tag::Real(10, 0), Tag::Real(20, 0), Tag::Int(70, side),
                                  Tag::Int(71, side), Tag::Real(44, 3), Tag::Real(45, 3)})});
  }
  // Only the top level is inserted into the layout; every lower level is reached through block
  // nesting.
  d.Add(Entity("INSERT", {Tag::Text(8, "0"), Tag::Text(2, "b" + std::to_string(levels)),
                          Tag::Real(10, 0), Tag::Real(20, 0)}));
  return d;
}

// A small drawing can describe more than any plot could draw; the budget stops every pass
// over the layout, also when the nesting draws nothing at all.
TEST(PlotBudgetTest, NestedArraysStopAtTheBudget) {
  // The "empty blocks" case draws nothing, yet must still run out of budget, because expanding the
  // nested inserts counts as steps.
  const struct {
    const char* name;
    std::vector<model::Object> bottom;
  } cases[] = {{"lines", {Line(0, 0, 1, 1)}}, {"empty blocks", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::Drawing d = NestedArrays(5, 100, c.bottom);
    PlotLimits limits;
    limits.budget = 100'000;
    // The exception is caught rather than only expected, so its reported budget and message can be
    // checked.
    try {
      LayoutExtents(d.db, d.ModelLayout(), {}, limits);
      ADD_FAILURE() << "extents: no error";
    } catch (const PlotBudgetExceeded& e) {
      EXPECT_EQ(e.budget(), 100'000u);
      EXPECT_NE(std::string(e.what()).find("plot budget of 100000 steps"), std::string::npos);
    }
    PlotOptions o;
    o.limits = limits;
    RecordingCanvas canvas;
    // PlotLayout must stop at the same budget, not only LayoutExtents.
    EXPECT_THROW(PlotLayout(d.db, d.ModelLayout(), o, canvas), PlotBudgetExceeded);
  }
}

TEST(PlotBudgetTest, DrawingWithinTheBudgetIsWhole) {
  // One level of a 10 × 10 array gives 100 lines; a budget of 1000 steps leaves room for every one
  // of them to be drawn.
  test::Drawing d = NestedArrays(1, 10, {Line(0, 0, 1, 1)});  // 100 lines
  PlotOptions o;
  o.limits.budget = 1000;
  RecordingCanvas canvas;
  PlotLayout(d.db, d.ModelLayout(), o, canvas);
  EXPECT_EQ(Count(canvas, Recorded::Kind::Polyline), 100u);
}

// The cancellation check is asked while a layout is drawn, and stops it when it says so.
TEST(PlotBudgetTest, CancellationCheckStopsTheDrawing) {
  // Two levels of 30 × 30 give 900 × 900 = 810,000 lines, far more drawing than happens before the
  // third check stops it.
  test::Drawing d = NestedArrays(2, 30, {Line(0, 0, 1, 1)});  // 810,000 lines
  int asked = 0;
  PlotOptions o;
  // The check returns true on its third call and false before that.
  o.limits.cancel = [&] { return ++asked == 3; };
  RecordingCanvas canvas;
  EXPECT_THROW(PlotLayout(d.db, d.ModelLayout(), o, canvas), PlotCancelled);
  // No further checks happen after the one that said stop, so asked stays at 3.
  EXPECT_EQ(asked, 3);
}

}  // namespace
}  // namespace vz::engine::render

namespace vz::engine::render {
namespace {

// A mesh draws as its polyface: a pentagon face split into a quad and a triangle shows its
// five edges and not the one the two pieces share.
TEST(PlotterTest, MeshDrawsTheEdgesOfItsFacesOnly) {
  using model::Tag;
  // The face list below, 5 followed by 0 to 4, is one face that visits all five corners in order.
  const Pt corners[5] = {{0, 0}, {4, 0}, {5, 3}, {2, 5}, {-1, 3}};
  std::vector<Tag> tags = {Tag::Text(100, "AcDbSubDMesh"), Tag::Int(71, 2), Tag::Int(72, 0),
                           Tag::Int(91, 0), Tag::Int(92, 5)};
  for (Pt p : corners) {
    tags.push_back(Tag::Real(10, p.x));
    tags.push_back(Tag::Real(20, p.y));
    tags.push_back(Tag::Real(30, 0));
  }
  tags.push_back(Tag::Int(93, 6));
  for (int v : {5, 0, 1, 2, 3, 4}) tags.push_back(Tag::Int(90, v));
  test::Drawing d;
  d.Add(Entity("MESH", tags));
  RecordingCanvas c = PlotOneToOne(d, d.ModelLayout());
  auto near = [](Pt a, Pt b) { return std::hypot(a.x - b.x, a.y - b.y) < 1e-6; };
  int edges = 0;
  for (const auto& r : c.items) {
    if (r.kind != Recorded::Kind::Polyline) continue;
    ASSERT_EQ(r.loops.size(), 1u);
    const auto& l = r.loops.front();
    // A closed loop has as many edges as points, including the wrap back to the start; an open one
    // has one fewer.
    size_t count = r.closed ? l.size() : l.size() - 1;
    for (size_t k = 0; k < count; ++k) {
      ++edges;
      // The modulo closes a closed loop by pairing its last point with its first.
      Pt a = l[k], b = l[(k + 1) % l.size()];
      // The edge between corners 0 and 3 is the diagonal shared by the quad and the triangle, in
      // either direction.
      bool inner = (near(a, corners[0]) && near(b, corners[3])) ||
                   (near(a, corners[3]) && near(b, corners[0]));
      EXPECT_FALSE(inner) << "the edge inside the face is hidden";
    }
  }
  // Five edges total: the pentagon's outline, with no diagonal and no edge drawn twice.
  EXPECT_EQ(edges, 5);
}

}  // namespace
}  // namespace vz::engine::render
