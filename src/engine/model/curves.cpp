/*
 * Turns curves into point lists for drawing. Ellipses are sampled evenly in parameter, with a
 * chord count derived from a relative tolerance. B-splines are evaluated by de Boor's algorithm
 * and sampled by bisecting each knot span until the chords fit an absolute tolerance. When the
 * control data are not valid, a cubic through the fit points is used instead. Hatch boundaries
 * become loops of points with bulges: arcs are kept as bulges, while ellipses and splines are
 * sampled through the same functions.
 */
#include "engine/model/curves.h"

#include "engine/model/views/hatch_view.h"

#include <algorithm>
#include <cmath>

namespace vz::engine::model {
namespace {

constexpr double kPi = 3.14159265358979323846;
// The upper bound on chords per arc. The spline sampler's point budget is four times this.
constexpr size_t kMaxSegments = 4096;

Vec3 Add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Mul(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
Vec3 Normalized(Vec3 a) {
  double l = Length(a);
  // A zero or non-finite length falls back to the z axis, so callers never divide by zero.
  return l > 0 && std::isfinite(l) ? Mul(a, 1.0 / l) : Vec3{0, 0, 1};
}

// Number of chords for an arc sweep of radius r within the relative tolerance.
size_t ArcSegments(double sweep, double relative_tolerance) {
  double tol = std::clamp(relative_tolerance, 1e-6, 0.5);
  // On a unit circle, a chord over an angle step strays at most 1 - cos(step/2) from the arc, and
  // setting that to tol gives the step. With tol 1e-3 the step is about 0.0894 radians, so a full
  // turn takes ceil(70.25) = 71 chords. The clamp keeps the argument of acos in range.
  double step = 2.0 * std::acos(1.0 - tol);
  double n = std::ceil(std::fabs(sweep) / step);
  // A non-finite sweep yields 4 chords.
  if (!std::isfinite(n)) return 4;
  return std::clamp<size_t>(static_cast<size_t>(n), 2, kMaxSegments);
}

}  // namespace

double Distance(const Vec3& a, const Vec3& b) { return Length(Sub(a, b)); }

Vec3 WorldToOcs(const Vec3& p, const Vec3& n_in) {
  Vec3 n = Normalized(n_in);
  // This is the arbitrary axis rule. When both the x and y parts of the normal are below 1/64, the
  // x axis is Y × N; otherwise it is Z × N. The y axis completes the frame, and the result is the
  // point's dot products with the three axes.
  Vec3 ax = (std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64) ? Cross({0, 1, 0}, n)
                                                                      : Cross({0, 0, 1}, n);
  ax = Normalized(ax);
  Vec3 ay = Normalized(Cross(n, ax));
  return {Dot(p, ax), Dot(p, ay), Dot(p, n)};
}

std::vector<Vec3> SampleEllipse(const Vec3& center, const Vec3& major, const Vec3& extrusion,
                                double ratio, double t0, double t1, double relative_tolerance) {
  Vec3 n = Normalized(extrusion);
  // minor lies in the plane normal to the extrusion, perpendicular to major, with length
  // |major|·ratio.
  Vec3 minor = Mul(Normalized(Cross(n, major)), Length(major) * ratio);
  if (!std::isfinite(t0)) t0 = 0;
  if (!std::isfinite(t1)) t1 = 2 * kPi;
  while (t1 <= t0) t1 += 2 * kPi;
  if (t1 - t0 > 2 * kPi + 1e-12) t1 = t0 + 2 * kPi;
  size_t segs = ArcSegments(t1 - t0, relative_tolerance);
  std::vector<Vec3> pts;
  pts.reserve(segs + 1);
  for (size_t i = 0; i <= segs; ++i) {
    double t = t0 + (t1 - t0) * static_cast<double>(i) / static_cast<double>(segs);
    pts.push_back(Add(center, Add(Mul(major, std::cos(t)), Mul(minor, std::sin(t)))));
  }
  return pts;
}

namespace {

// Rational B-spline point at u by de Boor's algorithm.
Vec3 DeBoor(const SplineData& s, size_t span, double u) {
  int p = s.degree;
  std::vector<double> w(static_cast<size_t>(p) + 1);
  std::vector<Vec3> d(static_cast<size_t>(p) + 1);
  // Works in homogeneous coordinates. The control points span-p..span are multiplied by their
  // weight, using 1 for a missing or non-positive weight. The weights are blended alongside the
  // points, and the result is divided back.
  for (int j = 0; j <= p; ++j) {
    size_t idx = span - static_cast<size_t>(p) + static_cast<size_t>(j);
    double wt = idx < s.weights.size() && s.weights[idx] > 0 ? s.weights[idx] : 1.0;
    d[static_cast<size_t>(j)] = Mul(s.control[idx], wt);
    w[static_cast<size_t>(j)] = wt;
  }
  for (int r = 1; r <= p; ++r) {
    for (int j = p; j >= r; --j) {
      size_t i = span - static_cast<size_t>(p) + static_cast<size_t>(j);
      double denom = s.knots[i + static_cast<size_t>(p) + 1 - static_cast<size_t>(r)] - s.knots[i];
      // A zero-length knot interval gives a blend factor of 0 instead of a division by zero.
      double a = denom != 0 ? (u - s.knots[i]) / denom : 0;
      auto uj = static_cast<size_t>(j);
      d[uj] = Add(Mul(d[uj - 1], 1 - a), Mul(d[uj], a));
      w[uj] = w[uj - 1] * (1 - a) + w[uj] * a;
    }
  }
  double wp = w[static_cast<size_t>(p)];
  return wp != 0 ? Mul(d[static_cast<size_t>(p)], 1.0 / wp) : d[static_cast<size_t>(p)];
}

}  // namespace

namespace {

// Control data are usable when the degree is 1 to 25, there are more control points than the
// degree, the knot count is points + degree + 1, knots never decrease and are finite, and the last
// knot exceeds the first.
bool ValidControl(const SplineData& s) {
  size_t n = s.control.size();
  bool valid = s.degree >= 1 && s.degree <= 25 && n > static_cast<size_t>(s.degree) &&
               s.knots.size() == n + static_cast<size_t>(s.degree) + 1;
  for (size_t i = 1; valid && i < s.knots.size(); ++i)
    if (!(s.knots[i] >= s.knots[i - 1]) || !std::isfinite(s.knots[i])) valid = false;
  return valid && s.knots.back() > s.knots.front();
}

// Cubic B-spline basis functions N(span-3..span) at u (the knots are clamped and span is
// the index with knots[span] <= u < knots[span + 1], or the last span at the end).
void CubicBasis(const std::vector<double>& U, size_t span, double u, double N[4]) {
  double left[4], right[4];
  N[0] = 1;
  // Builds the functions degree by degree, starting from N = 1 at degree 0. left[j] is u -
  // U[span+1-j] and right[j] is U[span+j] - u, and a zero denominator contributes 0.
  for (size_t j = 1; j <= 3; ++j) {
    left[j] = u - U[span + 1 - j];
    right[j] = U[span + j] - u;
    double saved = 0;
    for (size_t r = 0; r < j; ++r) {
      double denom = right[r + 1] + left[j - r];
      double t = denom != 0 ? N[r] / denom : 0;
      N[r] = saved + right[r + 1] * t;
      saved = left[j - r] * t;
    }
    N[j] = saved;
  }
}

// Starts at the curve's start, knots[p]. It walks spans p..n-1 that have length, splits each into
// four equal steps, and refines each step. Refinement pushes only the end of each accepted piece,
// so shared points appear once.
std::vector<Vec3> Sample(const SplineData& s, double tol) {
  size_t n = s.control.size();
  auto p = static_cast<size_t>(s.degree);
  std::vector<Vec3> out;
  size_t budget = kMaxSegments * 4;
  // Recursive bisection of each knot span until the chord is within the tolerance.
  auto refine = [&](auto&& self, size_t span, double u0, const Vec3& p0, double u1,
                    const Vec3& p1, int depth) -> void {
    double um = 0.5 * (u0 + u1);
    Vec3 pm = DeBoor(s, span, um);
    Vec3 mid = Mul(Add(p0, p1), 0.5);
    // Bisection stops at depth 8 (at most 256 pieces per step) or once the output holds 16384
    // points. After that, chords are kept whatever their distance.
    if (depth < 8 && out.size() < budget && Distance(pm, mid) > tol) {
      self(self, span, u0, p0, um, pm, depth + 1);
      self(self, span, um, pm, u1, p1, depth + 1);
    } else {
      out.push_back(p1);
    }
  };
  out.push_back(DeBoor(s, p, s.knots[p]));
  for (size_t span = p; span < n; ++span) {
    double a = s.knots[span], b = s.knots[span + 1];
    if (!(b > a)) continue;
    constexpr int kStart = 4;
    double u_prev = a;
    Vec3 prev = DeBoor(s, span, a);
    for (int k = 1; k <= kStart; ++k) {
      double u = a + (b - a) * k / kStart;
      // The end of the span is evaluated in the span itself (the knot closes it).
      Vec3 pt = DeBoor(s, span, u);
      refine(refine, span, u_prev, prev, u, pt, 0);
      u_prev = u;
      prev = pt;
    }
  }
  return out;
}

// The diagonal of the control points' bounding box. pts must be non-empty, which the curve
// returned by Curve ensures.
double ControlSize(const std::vector<Vec3>& pts) {
  Vec3 lo = pts.front(), hi = lo;
  for (const Vec3& c : pts) {
    lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
    hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
  }
  return Distance(lo, hi);
}

// The curve to sample: the control data when valid, else the fit-point interpolation.
const SplineData* Curve(const SplineData& s, SplineData& storage) {
  if (ValidControl(s)) return &s;
  if (s.fit.size() < 2) return nullptr;
  storage = InterpolateFitPoints(s);
  // A failed interpolation has no control points; the samplers then return the points as given.
  return storage.control.empty() ? nullptr : &storage;
}

}  // namespace

SplineData InterpolateFitPoints(const SplineData& in) {
  SplineData out;
  out.closed = in.closed;
  std::vector<Vec3> q;
  for (const Vec3& v : in.fit) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) continue;
    // Non-finite fit points are dropped, and consecutive points within 1e-12 are merged. A closed
    // curve gets its first point appended unless the last point already meets it.
    if (q.empty() || Distance(q.back(), v) > 1e-12) q.push_back(v);
  }
  if (q.size() >= 2 && in.closed && Distance(q.front(), q.back()) > 1e-12) q.push_back(q.front());
  if (q.size() < 2) return out;
  size_t n = q.size() - 1;
  std::vector<double> u(n + 1, 0);
  double total = 0;
  // Chord-length parameters: points at 0, 3 and 7 along a line give u = 0, 3/7, 1. u[n] is then
  // set to exactly 1, guarding against rounding.
  for (size_t k = 1; k <= n; ++k) u[k] = total += Distance(q[k - 1], q[k]);
  for (double& v : u) v /= total;
  u[n] = 1;
  // End derivatives with respect to the [0, 1] parameter: given directions take the length
  // of the fit polygon.
  auto scaled = [&](Vec3 t) { return Mul(Normalized(t), total); };
  Vec3 d0, dn;
  bool closed_join = in.closed && n >= 3 && Distance(q.front(), q.back()) <= 1e-12;
  // A closed curve whose ends meet uses the direction from the second-to-last point to the second
  // point at both ends, so the join is smooth.
  if (in.has_start_tangent && Length(in.start_tangent) > 0) d0 = scaled(in.start_tangent);
  else if (closed_join) d0 = scaled(Sub(q[1], q[n - 1]));
  else if (n >= 2) {
    Vec3 a = Mul(Sub(q[1], q[0]), 1 / u[1]), b = Mul(Sub(q[2], q[1]), 1 / (u[2] - u[1]));
    // This is the start derivative of the parabola through the first three points. a and b are the
    // slopes of the first two chords, and the slope at 0 extrapolates back from a by (b -
    // a)·u1/u2. With a single segment, the chord itself is the derivative.
    d0 = Sub(a, Mul(Sub(b, a), u[1] / u[2]));
  } else d0 = Sub(q[1], q[0]);
  if (in.has_end_tangent && Length(in.end_tangent) > 0) dn = scaled(in.end_tangent);
  else if (closed_join) dn = d0;
  else if (n >= 2) {
    Vec3 a = Mul(Sub(q[n], q[n - 1]), 1 / (1 - u[n - 1])),
         b = Mul(Sub(q[n - 1], q[n - 2]), 1 / (u[n - 1] - u[n - 2]));
    dn = Add(a, Mul(Sub(a, b), (1 - u[n - 1]) / (1 - u[n - 2])));
  } else dn = Sub(q[1], q[0]);

  // Knots 0,0,0,0, u1..u(n-1), 1,1,1,1; control points P0..P(n+2).
  out.degree = 3;
  out.knots = {0, 0, 0, 0};
  for (size_t k = 1; k < n; ++k) out.knots.push_back(u[k]);
  out.knots.insert(out.knots.end(), {1, 1, 1, 1});
  std::vector<Vec3> P(n + 3);
  P[0] = q[0];
  // A clamped cubic starts with derivative 3(P1 - P0)/knots[4], so P1 = P0 + d0·knots[4]/3. The
  // end mirrors this using the last interior knot, knots[n+2].
  P[1] = Add(q[0], Mul(d0, out.knots[4] / 3));
  P[n + 2] = q[n];
  P[n + 1] = Sub(q[n], Mul(dn, (1 - out.knots[n + 2]) / 3));
  // Q(k) = N(k) P(k) + N(k+1) P(k+1) + N(k+2) P(k+2) for the inner points k = 1..n-1: a
  // tridiagonal system in P(2)..P(n), solved by forward elimination and back substitution.
  if (n >= 2) {
    size_t m = n - 1;
    std::vector<double> a(m), b(m), c(m);
    std::vector<Vec3> r(m);
    for (size_t k = 1; k <= n - 1; ++k) {
      double N[4];
      // At u[k] the span is k+3, since knots[k+3] = u[k].
      CubicBasis(out.knots, k + 3, u[k], N);
      // N[0..3] are N(k)..N(k+3); N(k+3) vanishes at the knot u[k].
      size_t row = k - 1;
      a[row] = N[0];
      b[row] = N[1];
      c[row] = N[2];
      r[row] = q[k];
    }
    // P1 and P(n+1) are known, so their terms move to the right-hand side of the first and last
    // rows. With one unknown (n = 2), both terms apply to row 0.
    r[0] = Sub(r[0], Mul(P[1], a[0]));
    r[m - 1] = Sub(r[m - 1], Mul(P[n + 1], c[m - 1]));
    for (size_t i = 1; i < m; ++i) {
      // A zero pivot ends the interpolation with empty control data.
      if (b[i - 1] == 0) return SplineData{};
      double f = a[i] / b[i - 1];
      b[i] -= f * c[i - 1];
      r[i] = Sub(r[i], Mul(r[i - 1], f));
    }
    if (b[m - 1] == 0) return SplineData{};
    std::vector<Vec3> x(m);
    x[m - 1] = Mul(r[m - 1], 1 / b[m - 1]);
    for (size_t i = m - 1; i-- > 0;) x[i] = Mul(Sub(r[i], Mul(x[i + 1], c[i])), 1 / b[i]);
    for (size_t i = 0; i < m; ++i) P[i + 2] = x[i];
  }
  out.control = std::move(P);
  return out;
}

std::vector<Vec3> SampleSpline(const SplineData& s, double relative_tolerance) {
  SplineData storage;
  const SplineData* c = Curve(s, storage);
  if (!c) return !s.fit.empty() ? s.fit : s.control;
  // The tolerance scales with the curve: control size 100 with relative 1e-3 gives chords within
  // 0.1.
  return Sample(*c, std::max(ControlSize(c->control) * relative_tolerance, 1e-12));
}

std::vector<Vec3> SampleSplineWithin(const SplineData& s, double tolerance) {
  SplineData storage;
  const SplineData* c = Curve(s, storage);
  if (!c) return !s.fit.empty() ? s.fit : s.control;
  double floor = std::max(ControlSize(c->control) * 1e-6, 1e-12);
  // A non-finite tolerance uses the floor.
  return Sample(*c, std::isfinite(tolerance) ? std::max(tolerance, floor) : floor);
}

namespace {

// An arc's bulge is the tangent of a quarter of its sweep, negated for clockwise arcs. The sweep
// is first brought into [0, 360], so 0° to 90° counter-clockwise gives tan 22.5° ≈ 0.414.
double BulgeOfArc(double start_deg, double end_deg, bool ccw) {
  double sweep = end_deg - start_deg;
  while (sweep < 0) sweep += 360;
  while (sweep > 360) sweep -= 360;
  double b = std::tan(sweep * kPi / 180.0 / 4.0);
  return ccw ? b : -b;
}

// The points and bulges an edge adds to its loop: its start point, with the bulge of an arc;
// ellipses and splines sampled into points (their end is the next edge's start).
void AddEdge(const HatchEdge& edge, HatchLoop& loop) {
  if (edge.type == HatchEdge::kLine) {
    loop.points.push_back(edge.start);
    loop.bulges.push_back(0);
  } else if (edge.type == HatchEdge::kArc) {
    const double cx = edge.center.x, cy = edge.center.y, r = edge.radius;
    const double a0 = edge.start_angle, a1 = edge.end_angle;
    const bool ccw = edge.counter_clockwise;
    // Angles of clockwise edges are stored mirrored.
    double s = ccw ? a0 : -a0;
    loop.points.push_back({cx + r * std::cos(s * kPi / 180), cy + r * std::sin(s * kPi / 180), 0});
    loop.bulges.push_back(BulgeOfArc(a0, a1, ccw));
  } else if (edge.type == HatchEdge::kEllipse) {
    const double a0 = edge.start_angle * kPi / 180, a1 = edge.end_angle * kPi / 180;
    const bool ccw = edge.counter_clockwise;
    // Clockwise edges run from -a0 down to -a1.
    auto pts = ccw ? SampleEllipse(edge.center, edge.major_axis, {0, 0, 1}, edge.ratio, a0, a1, 1e-3)
                   : SampleEllipse(edge.center, edge.major_axis, {0, 0, 1}, edge.ratio, -a1, -a0, 1e-3);
    if (!ccw) std::reverse(pts.begin(), pts.end());
    // The last sample is dropped because the next edge starts there.
    if (!pts.empty()) pts.pop_back();
    for (auto& q : pts) {
      loop.points.push_back(q);
      loop.bulges.push_back(0);
    }
  } else if (edge.type == HatchEdge::kSpline) {
    // The curve by its control data, else through its fit points with end tangents of its
    // own making (a boundary's given tangents are not applied).
    SplineData s = edge.spline;
    s.has_start_tangent = s.has_end_tangent = false;
    s.start_tangent = s.end_tangent = {};
    auto pts = SampleSpline(s, 1e-3);
    if (!pts.empty()) pts.pop_back();
    for (auto& q : pts) {
      loop.points.push_back(q);
      loop.bulges.push_back(0);
    }
  }
}

}  // namespace

// Every path becomes a loop, even an empty one, so loops stay in step with paths. Polyline paths
// keep their vertices and bulges as stored.
HatchBoundaries HatchBoundariesOf(const HatchView& hatch) {
  HatchBoundaries out;
  out.elevation = hatch.elevation;
  for (const HatchPath& path : hatch.paths) {
    HatchLoop loop;
    if (path.IsPolyline()) {
      loop.points = path.vertices;
      loop.bulges = path.bulges;
    } else {
      for (const HatchEdge& edge : path.edges) AddEdge(edge, loop);
    }
    out.loops.push_back(std::move(loop));
  }
  return out;
}

// Reads the HATCH through HatchView and builds its loops.
HatchBoundaries ParseHatchBoundaries(const Object& hatch) {
  return HatchBoundariesOf(HatchView::Of(hatch));
}

}  // namespace vz::engine::model
