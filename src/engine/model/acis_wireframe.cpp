/*
 * Turns the records of one solid-modeler entity into 3D polylines. EdgesOf first gives every
 * record to the body that reaches it through pointers and reads each body's transform. It then
 * walks all records. Faces that point to no loop give outline circles for spheres and tori. Each
 * edge record is read for its two vertex points and its curve, which becomes a straight segment,
 * an elliptic arc, or a B-spline trimmed to the vertices. Sampling happens in body coordinates
 * with the tolerance divided by the body's scale, the transform then places the points, and edges
 * that yield fewer than two points are counted as skipped.
 */
#include "engine/model/acis_wireframe.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>
#include <string_view>

namespace vz::engine::model::acis {
namespace {

using Kind = Value::Kind;
constexpr double kTwoPi = 2 * std::numbers::pi;

Vec3 Plus(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 Minus(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Times(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Norm(Vec3 a) { return std::sqrt(Dot(a, a)); }
bool Finite(Vec3 a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

// "edge" and its subtypes ("tedge-edge"); "straight-curve", "ellipse-curve", ...
bool IsA(const std::string& type, std::string_view kind) {
  if (type == kind) return true;
  // A type matches when it equals the kind or ends in "-" followed by the kind. "tedge-edge"
  // against "edge" has the tail "edge" with a '-' before it, so it matches. "hedge" is rejected
  // because the character before "edge" is 'h'.
  return type.size() > kind.size() && type.compare(type.size() - kind.size(), kind.size(), kind) == 0 &&
         type[type.size() - kind.size() - 1] == '-';
}

// Resolves a Pointer value to its record. Any other kind, -1, and indices at or past the end give
// nullptr, so callers can follow pointers in damaged data without range checks of their own.
const Record* Target(const Records& d, const Value& v) {
  if (v.kind != Kind::Pointer || v.number < 0 ||
      v.number >= static_cast<double>(d.records.size()))
    return nullptr;
  return &d.records[static_cast<size_t>(v.number)];
}

// The numbers that follow the record's last pointer (its geometry, after the attribute,
// history and owner fields), up to the first value that is not a number.
std::vector<double> Geometry(const Record& r) {
  size_t from = 0;
  // from ends one past the last Pointer anywhere in the record. For values [ptr, ptr, 1, 2, word,
  // 3] the result is {1, 2}, because the word ends the run.
  for (size_t i = 0; i < r.values.size(); ++i)
    if (r.values[i].kind == Kind::Pointer) from = i + 1;
  std::vector<double> out;
  for (size_t i = from; i < r.values.size() && r.values[i].kind == Kind::Number; ++i)
    out.push_back(r.values[i].number);
  return out;
}

// An affine map: the coordinates of p weight the three rows, the sum is multiplied by scale, and
// then shift is added. With identity rows, scale 2 and shift (1, 0, 0), the point (1, 1, 1) maps
// to (3, 2, 2).
struct Transform {
  Vec3 rows[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Vec3 shift;
  double scale = 1;
  Vec3 Apply(Vec3 p) const {
    Vec3 q = Plus(Plus(Times(rows[0], p.x), Times(rows[1], p.y)), Times(rows[2], p.z));
    return Plus(Times(q, scale), shift);
  }
};

// A transform record: three rows, the translation and the scale end its numbers. Some
// binary data hold them as one string of numbers instead.
bool ReadTransform(const Record& r, Transform& t) {
  std::vector<double> g = Geometry(r);
  // With fewer than 13 plain numbers, each word value in turn is read as text of its own, with a
  // version line of 0 placed before it, and the numbers of its first record are kept. The first
  // word that gives 13 or more numbers is used.
  if (g.size() < 13)
    for (const Value& v : r.values) {
      if (v.kind != Kind::Word) continue;
      Records inline_text = ReadText("0\n" + v.word + " #");
      g.clear();
      if (!inline_text.records.empty())
        for (const Value& n : inline_text.records[0].values)
          if (n.kind == Kind::Number) g.push_back(n.number);
      if (g.size() >= 13) break;
    }
  if (g.size() < 13) return false;
  // Only the last 13 numbers count: nine for the rows, three for the shift, then the scale. Any
  // numbers before them are ignored.
  const double* v = g.data() + (g.size() - 13);
  for (int k = 0; k < 4; ++k) {
    Vec3 row{v[3 * k], v[3 * k + 1], v[3 * k + 2]};
    if (!Finite(row)) return false;
    (k < 3 ? t.rows[k] : t.shift) = row;
  }
  // A scale of zero or one that is not finite is read as 1, so the map never collapses every point
  // onto the shift.
  t.scale = std::isfinite(v[12]) && v[12] != 0 ? v[12] : 1;
  return true;
}

// For every record, the index of the body whose pointers reach it first (-1: none).
std::vector<int> Owners(const Records& d) {
  std::vector<int> owner(d.records.size(), -1);
  std::deque<size_t> queue;
  for (size_t b = 0; b < d.records.size(); ++b) {
    // Bodies are searched in record order, breadth first. A record that already has an owner is
    // not entered again, which ends cycles and leaves shared records with the earlier body.
    if (d.records[b].type != "body" || owner[b] != -1) continue;
    owner[b] = static_cast<int>(b);
    queue.push_back(b);
    while (!queue.empty()) {
      size_t i = queue.front();
      queue.pop_front();
      for (const Value& v : d.records[i].values) {
        const Record* t = Target(d, v);
        // Pointers to a body are not followed, so the search from one body never passes through
        // another body record.
        if (!t || t->type == "body") continue;
        size_t j = static_cast<size_t>(v.number);
        if (owner[j] != -1) continue;
        owner[j] = static_cast<int>(b);
        queue.push_back(j);
      }
    }
  }
  return owner;
}

// The vertex's location is the first three geometry numbers of the first "point" record it points
// to. If that point has fewer than three numbers or non-finite values, the call fails at once
// without trying later pointers. A vertex with no point pointer fails too.
bool PointOf(const Records& d, const Record& vertex, Vec3& out) {
  for (const Value& v : vertex.values) {
    const Record* t = Target(d, v);
    if (!t || t->type != "point") continue;
    std::vector<double> g = Geometry(*t);
    if (g.size() < 3) return false;
    out = {g[0], g[1], g[2]};
    return Finite(out);
  }
  return false;
}

// The outline seen from above of a closed face that has no edges (a whole sphere or
// torus): the sphere's great circle, the torus's inner and outer circles about its axis.
std::vector<std::vector<Vec3>> FaceOutline(const Records& d, const Record& face, double tolerance) {
  const Record* surface = nullptr;
  for (const Value& v : face.values) {
    const Record* t = Target(d, v);
    if (!t) continue;
    // A face that points to a loop is bounded by edges, which are drawn from the edge records, so
    // it gets no outline.
    if (IsA(t->type, "loop")) return {};
    if (!surface && IsA(t->type, "surface")) surface = t;
  }
  if (!surface) return {};
  std::vector<double> g = Geometry(*surface);
  std::vector<std::vector<Vec3>> out;
  // Samples a full circle of radius r about axis. The helper vector is x unless at least 90% of
  // the axis length lies along x. u = axis × helper is perpendicular to the axis and scaled to r,
  // so SampleEllipse gets a major axis with ratio 1. A radius that is not positive or not finite,
  // or a zero axis, draws nothing.
  auto circle = [&](Vec3 c, Vec3 axis, double r) {
    if (!(r > 0) || !std::isfinite(r) || !Finite(c) || !Finite(axis) || !(Norm(axis) > 0)) return;
    Vec3 any = std::fabs(axis.x) < 0.9 * Norm(axis) ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    Vec3 u = Cross(axis, any);
    u = Times(u, r / Norm(u));
    // The chord tolerance is made relative to the radius: a tolerance of 0.01 on radius 5 becomes
    // 0.002.
    out.push_back(SampleEllipse(c, u, axis, 1, 0, kTwoPi, tolerance > 0 ? tolerance / r : 1e-3));
  };
  if (IsA(surface->type, "sphere-surface") && g.size() >= 4) {
    // A sphere's numbers are its center and radius; its circle lies about the z axis through the
    // center.
    circle({g[0], g[1], g[2]}, {0, 0, 1}, std::fabs(g[3]));
  } else if (IsA(surface->type, "torus-surface") && g.size() >= 8) {
    Vec3 c{g[0], g[1], g[2]}, axis{g[3], g[4], g[5]};
    double major = std::fabs(g[6]), minor = std::fabs(g[7]);
    // A torus's numbers are center, axis, major radius and minor radius. Major 5 and minor 2 give
    // circles of radius 7 and 3. With major 2 and minor 5 there is no hole, so only the outer
    // circle is drawn.
    circle(c, axis, major + minor);
    if (major > minor) circle(c, axis, major - minor);
  }
  return out;
}

// The parts of an edge record that EdgesOf needs: the curve, the points of the first two vertices,
// the numbers following the vertex pointers, and whether the curve runs against the edge.
// same_vertex marks an edge that starts and ends at one vertex. has_range is set only when a
// number follows the second vertex pointer and both numbers are finite.
struct Edge {
  const Record* curve = nullptr;
  Vec3 start, end;
  bool has_start = false, has_end = false, same_vertex = false;
  bool reversed = false;
  bool has_range = false;
  double t0 = 0, t1 = 0;
};

// Scans the pointers in order. The first two that reach vertex records give start and end, each
// taking the number right after its pointer as its parameter. The first curve pointer gives the
// curve, and the value after it is read as the sense. Returns true only when both vertex points
// were read; the curve may still be null.
bool ReadEdge(const Records& d, const Record& r, Edge& e) {
  int vertices = 0;
  double first_vertex = -1;
  for (size_t i = 0; i < r.values.size(); ++i) {
    const Value& v = r.values[i];
    const Record* t = Target(d, v);
    if (!t) continue;
    const Value* next = i + 1 < r.values.size() ? &r.values[i + 1] : nullptr;
    bool number_next = next && next->kind == Kind::Number;
    if (IsA(t->type, "vertex") && vertices < 2) {
      Vec3& p = vertices == 0 ? e.start : e.end;
      bool& has = vertices == 0 ? e.has_start : e.has_end;
      has = PointOf(d, *t, p);
      if (vertices == 0) {
        first_vertex = v.number;
        // Without a number here, t0 stays 0.
        if (number_next) e.t0 = next->number;
      } else {
        e.same_vertex = v.number == first_vertex;
        if (number_next) {
          e.t1 = next->number;
          e.has_range = true;
        }
      }
      ++vertices;
    } else if (!e.curve && IsA(t->type, "curve")) {
      e.curve = t;
      // The sense is reversed for a Flag of 1, the word "reversed" or the number 1. Any other
      // value, or none, leaves it forward.
      if (next)
        e.reversed = (next->kind == Kind::Flag && next->number == 1) ||
                     (next->kind == Kind::Word && next->word == "reversed") ||
                     (next->kind == Kind::Number && next->number == 1);
    }
  }
  if (!(std::isfinite(e.t0) && std::isfinite(e.t1))) e.has_range = false;
  return e.has_start && e.has_end;
}

// The curve numbers are center, normal, major axis vector and the minor-to-major ratio. The minor
// axis is normal × major, scaled to the major length times the ratio, so it is perpendicular to
// major.
std::vector<Vec3> EllipseEdge(const Record& curve, const Edge& e, double tolerance) {
  std::vector<double> g = Geometry(curve);
  if (g.size() < 10) return {};
  Vec3 c{g[0], g[1], g[2]}, n{g[3], g[4], g[5]}, major{g[6], g[7], g[8]};
  double ratio = g[9];
  double r = Norm(major);
  if (!Finite(c) || !Finite(n) || !Finite(major) || !(r > 0) || !(Norm(n) > 0) ||
      !(ratio > 0) || !std::isfinite(ratio))
    return {};
  Vec3 minor_dir = Cross(n, major);
  if (!(Norm(minor_dir) > 0)) return {};
  Vec3 minor = Times(minor_dir, r * ratio / Norm(minor_dir));
  // Inverts the parametrisation. For q = major·cos t + minor·sin t, the dot products with major
  // and minor divided by their squared lengths give cos t and sin t, so atan2 returns t.
  auto angle = [&](Vec3 p) {
    Vec3 q = Minus(p, c);
    return std::atan2(Dot(q, minor) / (r * r * ratio * ratio), Dot(q, major) / (r * r));
  };
  double rel = tolerance > 0 ? tolerance / r : 1e-3;
  double ts = angle(e.start), te = angle(e.end);
  double span = Norm(Minus(e.start, e.end));
  // When both ends are the same vertex, or the ends lie within a billionth of the radius of each
  // other, the whole ellipse is drawn from the start angle.
  if (e.same_vertex || span <= 1e-9 * r)
    return SampleEllipse(c, major, n, ratio, ts, ts + kTwoPi, rel);
  // The counter-clockwise sweep from ts to te, in [0, 2π). Adding two turns keeps the argument of
  // fmod positive, since te - ts lies within one turn either way. ts = 3 and te = 1 give 2π - 2 ≈
  // 4.28.
  double ccw = std::fmod(te - ts + 2 * kTwoPi, kTwoPi);
  // The arc from start to end turning with the curve, or the other one; the parameter range,
  // where the data gives it, picks the one of its length.
  bool with_curve = !e.reversed;
  if (e.has_range) {
    double want = std::fabs(e.t1 - e.t0);
    // The arc whose sweep is nearer the parameter length wins. With ccw = π/2 and a range of 3π/2,
    // the forward arc misses by π and the other by 0, so the other arc is taken.
    with_curve = std::fabs(ccw - want) <= std::fabs(kTwoPi - ccw - want);
  }
  if (with_curve) return SampleEllipse(c, major, n, ratio, ts, ts + ccw, rel);
  // The other arc is sampled from end to start in the usual direction, then reversed so its points
  // still run from start to end.
  std::vector<Vec3> pts = SampleEllipse(c, major, n, ratio, te, te + (kTwoPi - ccw), rel);
  std::reverse(pts.begin(), pts.end());
  return pts;
}

// The B-spline a curve record carries ("nubs"/"nurbs", degree, closure, knots with their
// multiplicities, control points), sampled and trimmed to the edge's vertices.
std::vector<Vec3> SplineEdge(const Record& curve, const Edge& e, double tolerance) {
  const std::vector<Value>& v = curve.values;
  size_t i = 0;
  while (i < v.size() && v[i].kind != Kind::SubBegin) ++i;
  while (i < v.size() && !(v[i].kind == Kind::Word && (v[i].word == "nubs" || v[i].word == "nurbs")))
    ++i;
  if (i >= v.size()) return {};
  const bool rational = v[i].word == "nurbs";
  auto number = [&](size_t k, double& out) {
    if (k >= v.size() || v[k].kind != Kind::Number || !std::isfinite(v[k].number)) return false;
    out = v[k].number;
    return true;
  };
  double degree = 0, count = 0;
  if (!number(i + 1, degree) || degree < 1 || degree > 25) return {};
  size_t k = i + 3;  // past the closure
  // The count of distinct knots follows the skipped closure value. Bounding the count by the
  // number of values rejects absurd counts before the loop runs.
  if (!number(k++, count) || count < 2 || count > static_cast<double>(v.size())) return {};
  SplineData s;
  s.degree = static_cast<int>(degree);
  size_t total = 0;
  for (size_t j = 0; j < static_cast<size_t>(count); ++j) {
    double knot = 0, mult = 0;
    if (!number(k++, knot) || !number(k++, mult) || mult < 1 || mult > degree + 1) return {};
    if (!s.knots.empty() && knot < s.knots.back()) return {};
    if (s.knots.empty()) s.knots.push_back(knot);  // the end knots are stored once short
    for (int m = 0; m < static_cast<int>(mult); ++m) s.knots.push_back(knot);
    total += static_cast<size_t>(mult);
  }
  // The last knot is likewise added once more. For degree 3 with knots 0 and 1 each of
  // multiplicity 3, the vector becomes 0,0,0,0,1,1,1,1.
  s.knots.push_back(s.knots.back());
  if (total + 1 <= degree) return {};
  // There are total + 1 - degree control points, which with total + 2 knots keeps knots = points +
  // degree + 1. Total 6 and degree 3 give 4 points.
  size_t points = total + 1 - static_cast<size_t>(degree);
  size_t dims = rational ? 4 : 3;
  // Enough values must remain for every point (three numbers each, four with a weight) before any
  // point is read.
  if (points > (v.size() - std::min(k, v.size())) / dims) return {};
  for (size_t j = 0; j < points; ++j) {
    Vec3 p;
    double w = 1;
    if (!number(k++, p.x) || !number(k++, p.y) || !number(k++, p.z)) return {};
    if (rational && (!number(k++, w) || !(w > 0))) return {};
    s.control.push_back(p);
    s.weights.push_back(w);
  }
  // Without weights, the sampler evaluates with weight 1.
  if (!rational) s.weights.clear();
  // A tolerance of 0 makes SampleSplineWithin use its floor, a millionth of the control polygon's
  // size.
  std::vector<Vec3> pts = SampleSplineWithin(s, tolerance > 0 ? tolerance : 0);
  if (pts.size() < 2) return {};
  auto nearest = [&](Vec3 q) {
    size_t best = 0;
    double d = Norm(Minus(pts[0], q));
    for (size_t j = 1; j < pts.size(); ++j)
      if (double dj = Norm(Minus(pts[j], q)); dj < d) {
        d = dj;
        best = j;
      }
    return best;
  };
  // An edge from a vertex to itself keeps the whole sampled curve.
  if (e.same_vertex) return pts;
  // The curve is trimmed between the samples nearest each vertex, taken in index order. When the
  // end vertex comes first along the curve, the slice is reversed so it runs start to end. A
  // one-sample slice becomes the straight segment, and both ends are set to the exact vertex
  // points.
  size_t a = nearest(e.start), b = nearest(e.end);
  bool flip = a > b;
  if (flip) std::swap(a, b);
  std::vector<Vec3> out(pts.begin() + static_cast<std::ptrdiff_t>(a),
                        pts.begin() + static_cast<std::ptrdiff_t>(b) + 1);
  if (flip) std::reverse(out.begin(), out.end());
  if (out.size() < 2) out = {e.start, e.end};
  out.front() = e.start;
  out.back() = e.end;
  return out;
}

}  // namespace

Wireframe EdgesOf(const Records& d, double tolerance) {
  Wireframe w;
  std::vector<int> owner = Owners(d);
  std::vector<Transform> transforms(d.records.size());
  std::vector<bool> has_transform(d.records.size(), false);
  // Each body's transform comes from its first pointer to a transform record. A failed read leaves
  // that body untransformed.
  for (size_t b = 0; b < d.records.size(); ++b) {
    if (d.records[b].type != "body") continue;
    for (const Value& v : d.records[b].values)
      if (const Record* t = Target(d, v); t && t->type == "transform") {
        has_transform[b] = ReadTransform(*t, transforms[b]);
        break;
      }
  }
  // Records reached by no body, or owned by a body without a readable transform, are drawn as
  // read.
  auto transform_of = [&](size_t i) -> const Transform* {
    return owner[i] >= 0 && has_transform[static_cast<size_t>(owner[i])]
               ? &transforms[static_cast<size_t>(owner[i])]
               : nullptr;
  };
  for (size_t i = 0; i < d.records.size(); ++i) {
    const Record& r = d.records[i];
    if (r.type == "face") {
      const Transform* t = transform_of(i);
      // Points are sampled before the transform scales them, so the tolerance is divided by the
      // scale. A tolerance of 0.01 with scale 10 samples at 0.001 in body units.
      double local_tol = t && std::fabs(t->scale) > 0 ? tolerance / std::fabs(t->scale) : tolerance;
      for (auto& pts : FaceOutline(d, r, local_tol)) {
        if (t)
          for (Vec3& p : pts) p = t->Apply(p);
        w.edges.push_back(std::move(pts));
      }
      continue;
    }
    if (!IsA(r.type, "edge")) continue;
    Edge e;
    if (!ReadEdge(d, r, e) || !e.curve) {
      // Edges without a curve are points (a cone's apex): nothing to draw.
      if (e.curve || !e.has_start || !e.has_end) ++w.skipped;
      continue;
    }
    const Transform* t = transform_of(i);
    double local_tol = t && std::fabs(t->scale) > 0 ? tolerance / std::fabs(t->scale) : tolerance;
    std::vector<Vec3> pts;
    if (IsA(e.curve->type, "straight-curve")) {
      pts = {e.start, e.end};
    } else if (IsA(e.curve->type, "ellipse-curve")) {
      pts = EllipseEdge(*e.curve, e, local_tol);
    } else {
      pts = SplineEdge(*e.curve, e, local_tol);
    }
    if (pts.size() < 2) {
      ++w.skipped;
      continue;
    }
    if (t)
      for (Vec3& p : pts) p = t->Apply(p);
    w.edges.push_back(std::move(pts));
  }
  return w;
}

}  // namespace vz::engine::model::acis
