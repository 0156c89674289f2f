/*
 * Turns a HATCH into records every release holds. The boundary loops are sampled into polygons,
 * and each pattern family is laid out as parallel lines across the loops' bounding box. Each line
 * is cut to the spans inside the area by the even-odd rule, then to its dash elements, giving LINE
 * and POINT records. A solid hatch, a hatch without pattern lines, a family denser than
 * kMaxPatternLinesPerFamily, or output beyond kMaxHatchPieces gives SOLID trapezoids from
 * SolidBands instead. Every record starts from a copy of the caller's common tags.
 */
#include "engine/model/hatch_fill.h"

#include <algorithm>
#include <cmath>

#include "engine/model/curves.h"
#include "engine/model/hatch_pattern.h"
#include "engine/model/views/hatch_view.h"

namespace vz::engine::model {
namespace {

using Polygon = std::vector<Vec3>;

Object Record(const char* type, const std::vector<Tag>& common) {
  Object o;
  o.type = type;
  o.tags = common;
  return o;
}

void AddPoint(std::vector<Tag>& t, int code, double x, double y) {
  t.push_back(Tag::Real(code, x));
  t.push_back(Tag::Real(code + 10, y));
  t.push_back(Tag::Real(code + 20, 0));
}

// Even-odd area as trapezoids between the distinct heights of the corners: in each band,
// the edges crossing it pair up left to right.
void SolidBands(const std::vector<Polygon>& loops, const std::vector<Tag>& common,
                std::vector<Object>& out) {
  struct Edge {
    // Horizontal edges are never stored, so b.y - a.y is never zero in x_at.
    Vec3 a, b;  // a.y < b.y
  };
  std::vector<Edge> edges;
  std::vector<double> ys;
  for (const Polygon& l : loops)
    for (size_t k = 0; k < l.size(); ++k) {
      Vec3 a = l[k], b = l[(k + 1) % l.size()];
      // Every corner's height becomes a band limit, horizontal edges included, so no corner lies
      // strictly inside a band and an edge crossing a band's middle spans the whole band.
      ys.push_back(a.y);
      if (a.y == b.y) continue;
      if (a.y > b.y) std::swap(a, b);
      edges.push_back({a, b});
    }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  auto x_at = [](const Edge& e, double y) {
    return e.a.x + (e.b.x - e.a.x) * (y - e.a.y) / (e.b.y - e.a.y);
  };
  // For the square (0,0)-(2,0)-(2,2)-(0,2), ys is {0, 2}: one band with mid 1, crossed by the left
  // edge at x 0 and the right edge at x 2, giving one SOLID with corners (0,0), (2,0), (0,2),
  // (2,2).
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    double y0 = ys[i], y1 = ys[i + 1], mid = (y0 + y1) / 2;
    std::vector<const Edge*> crossing;
    for (const Edge& e : edges)
      if (e.a.y <= mid && e.b.y > mid) crossing.push_back(&e);
    std::sort(crossing.begin(), crossing.end(),
              [&](const Edge* p, const Edge* q) { return x_at(*p, mid) < x_at(*q, mid); });
    // Pairing the crossings left to right applies the even-odd rule: a hole's edges close one span
    // and open the next.
    for (size_t k = 0; k + 1 < crossing.size(); k += 2) {
      const Edge& l = *crossing[k];
      const Edge& r = *crossing[k + 1];
      // Corners 3 and 4 of a SOLID are stored crosswise: bottom left, bottom right, top left,
      // top right.
      Object s = Record("SOLID", common);
      AddPoint(s.tags, 10, x_at(l, y0), y0);
      AddPoint(s.tags, 11, x_at(r, y0), y0);
      AddPoint(s.tags, 12, x_at(l, y1), y1);
      AddPoint(s.tags, 13, x_at(r, y1), y1);
      out.push_back(std::move(s));
    }
  }
}

// Parameters along the line o + t*d where it enters and leaves the area (even-odd), paired.
std::vector<std::pair<double, double>> InsideSpans(const std::vector<Polygon>& loops, Vec3 o,
                                                   Vec3 d, Vec3 n) {
  std::vector<double> ts;
  for (const Polygon& l : loops)
    for (size_t k = 0; k < l.size(); ++k) {
      const Vec3& a = l[k];
      const Vec3& b = l[(k + 1) % l.size()];
      double sa = (a.x - o.x) * n.x + (a.y - o.y) * n.y;
      double sb = (b.x - o.x) * n.x + (b.y - o.y) * n.y;
      if ((sa > 0) == (sb > 0)) continue;  // half-open: a corner on the line counts once
      // The ends lie on opposite sides here, so sa - sb is never zero and f falls between 0 and 1;
      // with sa = -1 and sb = 1, f = 0.5, the edge's midpoint. As d has unit length, t is the
      // distance from o along the line.
      double f = sa / (sa - sb);
      double px = a.x + (b.x - a.x) * f, py = a.y + (b.y - a.y) * f;
      ts.push_back((px - o.x) * d.x + (py - o.y) * d.y);
    }
  std::sort(ts.begin(), ts.end());
  std::vector<std::pair<double, double>> spans;
  for (size_t k = 0; k + 1 < ts.size(); k += 2)
    if (ts[k + 1] > ts[k]) spans.push_back({ts[k], ts[k + 1]});
  return spans;
}

void EmitPiece(const std::vector<Tag>& common, Vec3 o, Vec3 d, double t0, double t1,
               std::vector<Object>& out) {
  if (t1 == t0) {
    Object p = Record("POINT", common);
    AddPoint(p.tags, 10, o.x + d.x * t0, o.y + d.y * t0);
    out.push_back(std::move(p));
    return;
  }
  Object l = Record("LINE", common);
  AddPoint(l.tags, 10, o.x + d.x * t0, o.y + d.y * t0);
  AddPoint(l.tags, 11, o.x + d.x * t1, o.y + d.y * t1);
  out.push_back(std::move(l));
}

// Pieces of one span under the dash elements, whose phase starts at the line's origin.
void DashedSpan(const std::vector<Tag>& common, Vec3 o, Vec3 d, double ta, double tb,
                const std::vector<double>& dashes, std::vector<Object>& out) {
  double period = 0;
  for (double x : dashes) period += std::fabs(x);
  // With no elements, a zero period, or more than 1e5 periods in one span, the span is drawn as
  // one piece.
  if (dashes.empty() || !(period > 0) || (tb - ta) / period > 1e5) {
    EmitPiece(common, o, d, ta, tb, out);
    return;
  }
  // Starting at a multiple of the period ties the dash phase to o. For dashes {1, -0.5} and the
  // span [2, 4], s starts at 1.5, giving lines over [2, 2.5] and [3, 4].
  for (double s = std::floor(ta / period) * period; s < tb;) {
    for (double x : dashes) {
      double e = s + std::fabs(x);
      if (x >= 0) {
        double a = std::max(s, ta), b = std::min(e, tb);
        // A dot (0) gives a point only when it falls within the span, a dash gives a line over its
        // clipped part, and a gap gives nothing.
        if (x == 0 ? (s >= ta && s <= tb) : a < b) EmitPiece(common, o, d, a, x == 0 ? a : b, out);
      }
      s = e;
    }
  }
}

}  // namespace

std::vector<Object> HatchShapes(const Object& hatch, const std::vector<Tag>& common) {
  const HatchView view = HatchView::Of(hatch);
  std::vector<Polygon> loops = HatchLoopPolygons(HatchBoundariesOf(view), 1e-3);
  std::vector<Object> out;
  if (loops.empty()) return out;
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const Polygon& l : loops)
    for (const Vec3& p : l) {
      x0 = std::min(x0, p.x);
      y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x);
      y1 = std::max(y1, p.y);
    }
  std::vector<HatchPatternLine> lines = PatternLinesOf(view);
  bool solid = view.solid || lines.empty();
  bool filled = false;
  auto fill = [&] {
    if (!filled) SolidBands(loops, common, out);
    filled = true;
  };
  if (solid) {
    fill();
    return out;
  }
  const Vec3 corners[4] = {{x0, y0, 0}, {x1, y0, 0}, {x0, y1, 0}, {x1, y1, 0}};
  for (const HatchPatternLine& pl : lines) {
    Vec3 d{std::cos(pl.angle), std::sin(pl.angle), 0}, n{-d.y, d.x, 0};
    // spacing is the perpendicular distance between neighbouring lines of the family; a zero, tiny
    // or NaN spacing skips the family.
    double spacing = pl.offset.x * n.x + pl.offset.y * n.y;
    if (!(std::fabs(spacing) > 1e-9)) continue;
    double nmin = 1e300, nmax = -1e300;
    for (const Vec3& c : corners) {
      double pn = (c.x - pl.base.x) * n.x + (c.y - pl.base.y) * n.y;
      nmin = std::min(nmin, pn);
      nmax = std::max(nmax, pn);
    }
    // k0..k1 covers every line meeting the bounding box, and spacing may be negative, hence the
    // min and max. For example, with angle 0, base at the origin, offset (0, 0.5) and a box from y
    // 0 to 2, k runs 0 to 4, giving lines at y 0, 0.5, 1, 1.5 and 2.
    double k0 = std::floor(std::min(nmin / spacing, nmax / spacing));
    double k1 = std::ceil(std::max(nmin / spacing, nmax / spacing));
    if (k1 - k0 > kMaxPatternLinesPerFamily) {
      fill();
      continue;
    }
    for (double k = k0; k <= k1; ++k) {
      // The offset's part along d shifts each line's origin, staggering the dash phase from line
      // to line.
      Vec3 o{pl.base.x + pl.offset.x * k, pl.base.y + pl.offset.y * k, 0};
      for (auto [ta, tb] : InsideSpans(loops, o, d, n)) DashedSpan(common, o, d, ta, tb, pl.dashes, out);
      if (out.size() > kMaxHatchPieces) {
        out.clear();
        // The bands are made afresh because clearing also removed any made earlier.
        filled = false;
        fill();
        return out;
      }
    }
  }
  return out;
}

}  // namespace vz::engine::model
