/*
 * Lays a dash pattern along a polyline and returns the drawn pieces. The period is the pattern
 * length times |scale|. A continuous pattern, a zero or non-finite period or length, or too many
 * expected pieces returns the line whole. Otherwise the walk uses up the current element's
 * remaining length segment by segment, and cuts a piece at each element boundary.
 */
#include "engine/render/linetype.h"

#include <cmath>

namespace vz::engine::render {

double DashPattern::Length() const {
  double total = 0;
  // Absolute values let gaps count toward the period, and dots add nothing.
  for (double e : elements) total += std::fabs(e);
  return total;
}

std::vector<std::vector<Pt>> ApplyDashes(const std::vector<Pt>& in, bool closed,
                                         const DashPattern& pattern, double scale,
                                         size_t max_pieces) {
  std::vector<Pt> points = in;
  if (closed && !points.empty()) points.push_back(points.front());
  double period = pattern.Length() * std::fabs(scale);
  double length = 0;
  for (size_t i = 1; i < points.size(); ++i)
    length += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
  // The expected piece count is repeats times elements. For example, length 100, period 2 and 3
  // elements give 150. `!(period > 0)` also rejects NaN.
  if (pattern.Continuous() || !(period > 0) || !std::isfinite(length) ||
      length / period * static_cast<double>(pattern.elements.size()) >
          static_cast<double>(max_pieces))
    return {points};

  std::vector<std::vector<Pt>> out;
  size_t element = 0;
  // `left` is the unused length of the current element, and the element's sign chooses dash or
  // gap.
  double left = std::fabs(pattern.elements[0] * scale);  // of the current element
  bool drawing = pattern.elements[0] >= 0;
  std::vector<Pt> piece;
  if (drawing && !points.empty()) piece.push_back(points[0]);
  auto next_element = [&](Pt at) {
    if (drawing) {
      // A piece always ends with two or more points, so a dot gives a zero-length piece from `at`
      // to `at`.
      if (piece.empty()) piece.push_back(at);
      piece.push_back(at);
      out.push_back(std::move(piece));
      piece.clear();
    }
    element = (element + 1) % pattern.elements.size();
    left = std::fabs(pattern.elements[element] * scale);
    drawing = pattern.elements[element] >= 0;
    if (drawing) piece.push_back(at);
  };
  for (size_t i = 1; i < points.size(); ++i) {
    Pt a = points[i - 1], b = points[i];
    double seg = std::hypot(b.x - a.x, b.y - a.y), pos = 0;
    // Strict `>` carries an element that ends exactly at a vertex into the next segment with
    // `left` 0, where it is cut at that segment's start.
    while (seg - pos > left) {
      pos += left;
      double t = pos / seg;
      next_element({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
    }
    left -= seg - pos;
    if (drawing) piece.push_back(b);
  }
  // A lone start point left at the end is dropped.
  if (drawing && piece.size() > 1) out.push_back(std::move(piece));
  return out;
}

}  // namespace vz::engine::render
