// The DWF backend clips what the plotter asks it to clip (hatch patterns to their boundary,
// model space to a viewport), since W2D itself carries no clip.
#include <gtest/gtest.h>

#include "engine/dwf/dwf_canvas.h"

namespace vz::engine::dwf {
namespace {

TEST(DwfCanvasClip, LinesCurvesTextsAndFillsStayInsideTheClip) {
  DwfCanvas canvas(PageDescription{});
  canvas.BeginPage(100, 100, {255, 255, 255});
  const render::Loop square = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
  canvas.PushClip({square});
  canvas.Polyline({{0, 15}, {30, 15}}, false, {});   // cut at both sides
  canvas.Polyline({{50, 50}, {60, 60}}, false, {});  // wholly outside
  canvas.Arc({{15, 15}, 7, 7, 0, 0, 0, true}, {{22, 15}, {15, 22}, {8, 15}, {15, 8}}, {});
  canvas.Text({"outside", "", "", {40, 40}, 2.5, 0, 1, 0, false, {}});
  canvas.Text({"inside", "", "", {12, 12}, 2.5, 0, 1, 0, false, {}});
  canvas.Fill({{{70, 70}, {80, 70}, {80, 80}}}, {255, 0, 0});  // wholly outside
  canvas.PopClip();
  canvas.Polyline({{50, 50}, {60, 60}}, false, {});  // no clip any more
  canvas.EndPage();

  int texts = 0, fills = 0;
  std::vector<std::vector<LogicalPoint>> lines;
  for (const W2dRecord& r : canvas.records()) {
    texts += r.op == W2dOp::kText;
    fills += r.op == W2dOp::kContourSet;
    EXPECT_NE(r.op, W2dOp::kCircle) << "a clipped circle stays a curve";
    if (r.op == W2dOp::kPolyline) lines.push_back(r.points);
  }
  EXPECT_EQ(texts, 1);
  EXPECT_EQ(fills, 0);
  // The cut line, the clipped circle outline (its four corners lie outside the square and each
  // side crosses two of the square's sides: four pieces), and the line drawn after the clip.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.front(), (std::vector<LogicalPoint>{{10000, 15000}, {20000, 15000}}));
  EXPECT_EQ(lines.back(), (std::vector<LogicalPoint>{{50000, 50000}, {60000, 60000}}));
  for (size_t i = 0; i + 1 < lines.size(); ++i)
    for (LogicalPoint p : lines[i]) {
      EXPECT_GE(p.x, 10000);
      EXPECT_LE(p.x, 20000);
      EXPECT_GE(p.y, 10000);
      EXPECT_LE(p.y, 20000);
    }
  EXPECT_EQ(lines.size(), 6u);
}

}  // namespace
}  // namespace vz::engine::dwf
