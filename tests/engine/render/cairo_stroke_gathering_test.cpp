// The cairo canvas gathers polylines of one pen into one stroke. Drawn without anti-aliasing,
// every sequence below must give the same pixels gathered as stroked one by one: a pen change,
// a clip, a fill, a picture or the end of the page in the middle of a run must not reorder
// what is drawn or clip what was drawn before.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "engine/render/cairo_canvas.h"

namespace vz::engine::render {
namespace {

constexpr int kSize = 120;  // pixels, one a millimetre
const Rgb kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 160, 0};

using Sequence = std::function<void(Canvas&)>;

// Draws the sequence on a fresh white page with anti-aliasing off and stroke gathering on or off,
// and returns the raw surface bytes. The canvas lives in an inner block, so it is destroyed, and
// anything it still holds is drawn, before the surface is flushed and read.
std::vector<unsigned char> Draw(const Sequence& seq, bool gather) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize);
  {
    CairoCanvas canvas(surface, 1.0, 0.5);
    canvas.SetAntialias(false);
    canvas.SetStrokeGathering(gather);
    canvas.BeginPage(kSize, kSize, {255, 255, 255});
    seq(canvas);
    canvas.EndPage();
  }
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  // The copy spans stride times height bytes, padding included, so two buffers compare equal only
  // if every byte matches.
  std::vector<unsigned char> out(data, data + cairo_image_surface_get_stride(surface) * kSize);
  cairo_surface_destroy(surface);
  return out;
}

// Counts 4-byte pixels whose first three bytes are not all 255; on the white page every drawn
// colour counts.
size_t InkPixels(const std::vector<unsigned char>& px) {
  size_t n = 0;
  for (size_t i = 0; i + 3 < px.size(); i += 4)
    if (px[i] != 255 || px[i + 1] != 255 || px[i + 2] != 255) ++n;
  return n;
}

// A two-point open polyline, width 1 unless given.
void Line(Canvas& c, Pt a, Pt b, Rgb color, double width = 1) {
  c.Polyline({a, b}, false, {color, width});
}

struct Case {
  const char* name;
  Sequence draw;
};

TEST(CairoStrokeGatheringTest, GatheredStrokesDrawWhatSeparateStrokesDraw) {
  // A 4 x 4 picture of three bytes per pixel, every byte 40.
  const std::vector<uint8_t> picture_rgb(4 * 4 * 3, 40);
  const Case cases[] = {
      {"colours interleaved across each other",
       [](Canvas& c) {
         // Red and blue cross in the order drawn. Drawing both red lines as one stroke before or
         // after the blue ones would change which colour shows at the crossings.
         Line(c, {10, 60}, {110, 60}, kRed, 6);
         Line(c, {60, 10}, {60, 110}, kBlue, 6);
         Line(c, {10, 10}, {110, 110}, kRed, 6);
         Line(c, {10, 110}, {110, 10}, kBlue, 6);
       }},
      {"width changes within one colour",
       [](Canvas& c) {
         // Each width change must begin a new stroke, though the colour stays red.
         Line(c, {10, 20}, {110, 20}, kRed, 1);
         Line(c, {10, 40}, {110, 40}, kRed, 8);
         Line(c, {10, 60}, {110, 60}, kRed, 0);  // below the thinnest line
         Line(c, {10, 80}, {110, 80}, kRed, 0.5);
       }},
      {"clip pushed and popped inside a run",
       [](Canvas& c) {
         Line(c, {5, 30}, {115, 30}, kGreen, 4);
         // Only the middle line may be cut to x 40 to 80; the lines before and after the clip must
         // stay whole.
         c.PushClip({{{40, 0}, {80, 0}, {80, 120}, {40, 120}}});
         Line(c, {5, 60}, {115, 60}, kGreen, 4);
         c.PopClip();
         Line(c, {5, 90}, {115, 90}, kGreen, 4);
       }},
      {"fill and picture between strokes of one pen",
       [&picture_rgb](Canvas& c) {
         Line(c, {10, 50}, {110, 50}, kBlue, 10);
         // The fill covers part of the first blue line and the second crosses it, so the fill must
         // land between them. The picture at (60, 60) likewise falls between the second and third
         // lines.
         c.Fill({{{30, 30}, {90, 30}, {90, 70}, {30, 70}}}, kGreen);
         Line(c, {50, 10}, {50, 110}, kBlue, 10);
         Picture p{4, 4, &picture_rgb, {60, 60}, {5, 0}, {0, 5}};
         c.DrawPicture(p);
         Line(c, {10, 70}, {110, 70}, kBlue, 10);
       }},
      {"dots, closed outlines and open polylines in one run",
       [](Canvas& c) {
         // A single point drawn 5 wide must still leave a dot.
         c.Polyline({{20, 20}}, false, {kRed, 5});
         c.Polyline({{40, 40}, {80, 40}, {80, 80}, {40, 80}}, true, {kRed, 3});
         c.Polyline({{10, 100}, {60, 110}, {110, 100}}, false, {kRed, 3});
       }},
      {"a run longer than one gathered path",
       [](Canvas& c) {
         // i % 4000 < 3000 gives red for i from 0 to 2999, blue from 3000 to 3999, and red again
         // from 4000 to 5999. That makes runs of 3000 and 2000 segments of one pen, spread over
         // the page by x = 5 + i % 110 and y = 5 + 7i % 110.
         for (int i = 0; i < 6000; ++i) {
           double x = 5 + (i % 110), y = 5 + (i * 7 % 110);
           Line(c, {x, y}, {x + 3, y + 2}, i % 4000 < 3000 ? kRed : kBlue, 1);
         }
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<unsigned char> apart = Draw(k.draw, false);
    std::vector<unsigned char> gathered = Draw(k.draw, true);
    // A sequence that draws nothing would match trivially, so ink is required first.
    ASSERT_GT(InkPixels(apart), 0u);
    EXPECT_TRUE(apart == gathered) << InkPixels(apart) << " vs " << InkPixels(gathered)
                                   << " ink pixels";
  }
}

TEST(CairoStrokeGatheringTest, StrokesLeftWhenTheCanvasEndsAreDrawn) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize);
  {
    CairoCanvas canvas(surface, 1.0, 0.5);
    canvas.BeginPage(kSize, kSize, {255, 255, 255});
    Line(canvas, {10, 60}, {110, 60}, kRed, 4);
  }
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  std::vector<unsigned char> px(data, data + cairo_image_surface_get_stride(surface) * kSize);
  cairo_surface_destroy(surface);
  EXPECT_GT(InkPixels(px), 300u);
}

}  // namespace
}  // namespace vz::engine::render
