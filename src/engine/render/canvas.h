// The one drawing interface in front of every output. The plotter hands a backend finished
// page geometry in millimetres (origin at the lower left corner of the paper, y up); PDF,
// bitmap and the recording backend of the tests all draw from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/geometry.h"

namespace vz::engine::render {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct Stroke {
  Rgb color;
  double width_mm = 0;  // 0: the thinnest line the output can show
};

// A line of text in an outline font, kept as text where the output allows.
struct TextRun {
  std::string text;    // UTF-8
  std::string family;  // fontconfig family name
  std::string file;    // font file when it came from a support path, else empty
  Pt origin;           // baseline start on the page
  double em_mm = 0;    // font size
  double rotation = 0;  // radians, counter-clockwise
  double width_factor = 1;
  double oblique = 0;   // radians
  bool mirror_x = false;
  Rgb color;
};

// A picture placed on the page: its lower left corner at `origin`; `u` and `v` are the page
// vectors of one pixel along the bottom row and up the left column.
struct Picture {
  int width = 0, height = 0;
  const std::vector<uint8_t>* rgb = nullptr;  // top row first, 3 bytes a pixel
  Pt origin, u, v;
};

// A circle or ellipse (arc) on the page: centre, radii along its own axes, the angle of its
// first axis (radians, counter-clockwise) and the parameter range; full when it closes.
struct ArcGeometry {
  Pt center;
  double rx = 0, ry = 0;
  double rotation = 0;
  double t0 = 0, t1 = 0;
  bool full = false;
};

class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual void BeginPage(double width_mm, double height_mm, Rgb paper) = 0;
  // Clip to the even-odd area of `loops` until the matching PopClip.
  virtual void PushClip(const std::vector<Loop>& loops) = 0;
  virtual void PopClip() = 0;
  virtual void Polyline(const std::vector<Pt>& points, bool closed, const Stroke& stroke) = 0;
  // Fills the even-odd area of `loops`.
  virtual void Fill(const std::vector<Loop>& loops, Rgb color) = 0;
  // Linear blend from `from` at `p0` to `to` at `p1` over the even-odd area of `loops`.
  virtual void FillGradient(const std::vector<Loop>& loops, Rgb from, Rgb to, Pt p0, Pt p1) = 0;
  virtual void Text(const TextRun& run) = 0;
  virtual void DrawPicture(const Picture& picture) = 0;
  // A circle, ellipse or arc of either, with its flattened outline; backends that keep curves
  // use the geometry, the others draw the outline.
  virtual void Arc(const ArcGeometry& arc, const std::vector<Pt>& outline, const Stroke& stroke) {
    (void)arc;
    Polyline(outline, arc.full, stroke);
  }
  // The layer of what follows (a name as the drawing spells it); most backends ignore it.
  virtual void Layer(const std::string& name) { (void)name; }
  virtual void EndPage() = 0;
};

}  // namespace vz::engine::render
