/*
 * Clips polylines against one or more even-odd areas in software. For each segment, Cuts finds the
 * parameters where the segment crosses any loop edge. The midpoint of each interval between two
 * cuts is tested with InsideAll. Inside intervals are chained into the current piece, and an
 * outside one closes that piece. InsideArea counts crossings over all loops of an area together,
 * which gives the even-odd rule.
 */
#include "engine/render/polyline_clip.h"

#include <algorithm>
#include <cmath>

namespace vz::engine::render {

bool InsideArea(Pt p, const ClipArea& area) {
  bool inside = false;
  for (const Loop& loop : area) {
    const size_t n = loop.size();
    // Each edge runs from loop[j] to loop[i], so the first edge closes the loop from its last
    // point; an empty loop runs no iteration.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
      const Pt a = loop[i], b = loop[j];
      // Counts edges that straddle p's horizontal line and cross it right of p; the straddle test
      // skips horizontal edges, so b.y - a.y is never zero. A point inside an outer loop and its
      // hole crosses twice and ends outside.
      if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
        inside = !inside;
    }
  }
  return inside;
}

bool InsideAll(Pt p, const std::vector<ClipArea>& clips) {
  return std::all_of(clips.begin(), clips.end(),
                     [p](const ClipArea& area) { return InsideArea(p, area); });
}

namespace {

Pt Lerp(Pt a, Pt b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// Parameters in (0, 1) where segment a-b crosses an edge of the areas, sorted, with 0 and 1.
std::vector<double> Cuts(Pt a, Pt b, const std::vector<ClipArea>& clips) {
  std::vector<double> ts{0.0, 1.0};
  const double dx = b.x - a.x, dy = b.y - a.y;
  for (const ClipArea& area : clips) {
    for (const Loop& loop : area) {
      const size_t n = loop.size();
      for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Pt c = loop[j], d = loop[i];
        const double ex = d.x - c.x, ey = d.y - c.y;
        const double den = dx * ey - dy * ex;
        if (den == 0) continue;  // parallel: the midpoints of the pieces decide
        // t is the parameter along a-b and u along edge c-d; only crossings strictly inside a-b
        // are added, since 0 and 1 are already present.
        const double t = ((c.x - a.x) * ey - (c.y - a.y) * ex) / den;
        const double u = ((c.x - a.x) * dy - (c.y - a.y) * dx) / den;
        if (t > 0 && t < 1 && u >= 0 && u <= 1) ts.push_back(t);
      }
    }
  }
  std::sort(ts.begin(), ts.end());
  // A segment through a loop vertex meets both edges at the same t; keeping it twice would give a
  // zero-length interval.
  ts.erase(std::unique(ts.begin(), ts.end()), ts.end());
  return ts;
}

}  // namespace

std::vector<std::vector<Pt>> ClipPolyline(const std::vector<Pt>& points, bool closed,
                                          const std::vector<ClipArea>& clips) {
  std::vector<std::vector<Pt>> pieces;
  if (points.empty()) return pieces;
  // Without clips InsideAll is true and the whole polyline stays; a single point stays or goes by
  // itself alone.
  if (clips.empty() || points.size() == 1) {
    if (InsideAll(points.front(), clips)) {
      pieces.push_back(points);
      if (closed && points.size() > 2) pieces.back().push_back(points.front());
    }
    return pieces;
  }
  std::vector<Pt> path = points;
  if (closed && points.size() > 2) path.push_back(points.front());
  std::vector<Pt> current;
  bool cut = false;  // whether any part was left out
  auto finish = [&] {
    if (current.size() >= 2) pieces.push_back(std::move(current));
    current.clear();
  };
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    const Pt a = path[i], b = path[i + 1];
    const std::vector<double> ts = Cuts(a, b, clips);
    for (size_t k = 0; k + 1 < ts.size(); ++k) {
      // No boundary is crossed between two cuts, so the midpoint decides the whole interval: cuts
      // {0, 0.4, 1} test t = 0.2 and t = 0.7.
      const bool in = InsideAll(Lerp(a, b, (ts[k] + ts[k + 1]) / 2), clips);
      if (!in) {
        cut = true;
        finish();
        continue;
      }
      // A piece starts at its first inside interval; later inside intervals, also of following
      // segments, extend it, and t = 1 reuses b exactly.
      if (current.empty()) current.push_back(Lerp(a, b, ts[k]));
      current.push_back(ts[k + 1] == 1.0 ? b : Lerp(a, b, ts[k + 1]));
    }
  }
  finish();
  // A closed outline cut somewhere: its last piece continues into its first.
  if (cut && closed && pieces.size() >= 2 && pieces.front().front().x == path.front().x &&
      pieces.front().front().y == path.front().y && pieces.back().back().x == path.back().x &&
      pieces.back().back().y == path.back().y) {
    // The last piece ends at the closing point, so the first piece follows it without repeating
    // that point.
    std::vector<Pt> joined = std::move(pieces.back());
    joined.insert(joined.end(), pieces.front().begin() + 1, pieces.front().end());
    pieces.pop_back();
    pieces.front() = std::move(joined);
  }
  return pieces;
}

}  // namespace vz::engine::render
