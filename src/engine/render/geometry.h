// Plane geometry of the plotter: points, 2D affine maps and bounding boxes.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace vz::engine::render {

struct Pt {
  double x = 0, y = 0;
};

using Loop = std::vector<Pt>;

// x' = a*x + c*y + e, y' = b*x + d*y + f
struct Affine {
  // (a, b) is the image of the x axis, (c, d) the image of the y axis and (e, f) the translation;
  // the defaults form the identity.
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  Pt Apply(Pt p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  // This map after `inner`.
  Affine operator*(const Affine& in) const {
    // The result applies in first, then this map. Example: Translate(1, 0) * Scaling(2, 2) maps
    // (1, 1) to (3, 2).
    return {a * in.a + c * in.b,     b * in.a + d * in.b,     a * in.c + c * in.d,
            b * in.c + d * in.d,     a * in.e + c * in.f + e, b * in.e + d * in.f + f};
  }
  double Determinant() const { return a * d - b * c; }
  // Mean length scale of the map.
  double Scale() const { return std::sqrt(std::fabs(Determinant())); }

  static Affine Translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static Affine Scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  // Positive angles turn counterclockwise when y points up.
  static Affine Rotation(double radians) {
    double cs = std::cos(radians), sn = std::sin(radians);
    return {cs, sn, -sn, cs, 0, 0};
  }
};

struct Box {
  // A new box has infinite minima above infinite maxima, so Empty is true until the first Add sets
  // both corners.
  double x0 = std::numeric_limits<double>::infinity(), y0 = x0;
  double x1 = -std::numeric_limits<double>::infinity(), y1 = x1;

  bool Empty() const { return !(x0 <= x1 && y0 <= y1); }
  void Add(Pt p) {
    // Points with a NaN or infinite coordinate are ignored, so they never widen the box.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  void Add(const Box& o) {
    if (o.Empty()) return;
    Add(Pt{o.x0, o.y0});
    Add(Pt{o.x1, o.y1});
  }
  double Width() const { return Empty() ? 0 : x1 - x0; }
  double Height() const { return Empty() ? 0 : y1 - y0; }
};

constexpr double kPi = 3.14159265358979323846;

}  // namespace vz::engine::render
