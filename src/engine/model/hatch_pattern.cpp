/*
 * Converts a hatch's definition lines into pattern lines with angles in radians, and samples its
 * boundary loops into closed point lists with bulged edges replaced by chords; hatch_fill.cpp
 * clips the fill with both.
 */
#include "engine/model/hatch_pattern.h"

#include "engine/model/views/hatch_view.h"

#include <algorithm>
#include <cmath>

namespace vz::engine::model {
namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

std::vector<HatchPatternLine> PatternLinesOf(const HatchView& hatch) {
  std::vector<HatchPatternLine> out;
  for (const HatchPatternDefLine& l : hatch.pattern)
    out.push_back({l.angle * kPi / 180, {l.base.x, l.base.y, 0}, {l.offset.x, l.offset.y, 0},
                   l.dashes});
  return out;
}

std::vector<HatchPatternLine> ParseHatchPattern(const Object& hatch) {
  return PatternLinesOf(HatchView::Of(hatch));
}

std::vector<std::vector<Vec3>> HatchLoopPolygons(const HatchBoundaries& b, double relative_tolerance) {
  std::vector<std::vector<Vec3>> out;
  // A chord over an arc turning by θ strays r(1 - cos(θ/2)) from it, so max_step is the largest
  // turn keeping that within relative_tolerance times r. For 1e-3 this is about 0.0894 rad, and a
  // semicircle (bulge 1) gets 36 chords.
  double max_step = 2 * std::acos(1 - std::clamp(relative_tolerance, 1e-9, 0.5));
  for (const HatchLoop& l : b.loops) {
    std::vector<Vec3> pts;
    size_t n = l.points.size();
    for (size_t k = 0; k < n; ++k) {
      const Vec3& a = l.points[k];
      const Vec3& c = l.points[(k + 1) % n];
      pts.push_back({a.x, a.y, 0});
      double bulge = k < l.bulges.size() ? l.bulges[k] : 0;
      double chord = std::hypot(c.x - a.x, c.y - a.y);
      if (bulge == 0 || !(chord > 0) || !std::isfinite(bulge)) continue;
      // Arc from a to c turning by 4*atan(bulge), centre left of the chord for bulge > 0.
      double sweep = 4 * std::atan(bulge);
      double r = chord / (2 * std::sin(std::fabs(sweep) / 2));
      double mx = (a.x + c.x) / 2, my = (a.y + c.y) / 2;
      double h = r * std::cos(std::fabs(sweep) / 2) * (std::fabs(sweep) > kPi ? -1 : 1);
      double ux = -(c.y - a.y) / chord, uy = (c.x - a.x) / chord;  // left normal
      double sign = bulge > 0 ? 1 : -1;
      double cx = mx + ux * h * sign, cy = my + uy * h * sign;
      double a0 = std::atan2(a.y - cy, a.x - cx);
      int steps = std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / max_step)), 1, 4096);
      // Only the arc's interior points are added: its end is the next corner, pushed on the
      // following pass, or the first corner for the closing edge.
      for (int s = 1; s < steps; ++s) {
        double t = a0 + sweep * s / steps;
        pts.push_back({cx + r * std::cos(t), cy + r * std::sin(t), 0});
      }
    }
    // Loops of fewer than three points enclose no area and are dropped.
    if (pts.size() >= 3) out.push_back(std::move(pts));
  }
  return out;
}

}  // namespace vz::engine::model
