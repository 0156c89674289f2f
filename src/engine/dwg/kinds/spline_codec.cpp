// SPLINE (and HELIX): fit data or control points with knots and weights.
// Reading (bits to DXF-shaped tags) and writing (tags back to bits) side by side.
#include <vector>

#include "dwg/kinds/hook_writer.h"
#include "dwg/kinds/kind_codecs.h"
#include "dwg/kinds/tag_builder.h"

namespace vz::engine::dwg {

using model::Tag;
using R = DwgRelease;

// Reads either scenario 1 (control points with knots and optional weights) or scenario 2 (fit
// points with a tolerance and end tangents); any other scenario fails the reader. Weights are read
// together with each control point but DXF lists them after all the points, so they are held back
// and emitted as 41 tags after the 10 tags.
void DecodeSpline(TagBuilder& o) {
  BitReader& in = o.in();
  o.Marker("AcDbSpline");
  int scenario = in.BL();
  if (o.AtLeast(R::kR2013)) {
    // The flags say how the spline was made; fit data follow when it was made from them.
    if (in.BL() & 1) scenario = 2;
    in.BL();  // knot parameter
  }
  int degree = in.BL();
  // Scenario 1 adds bits 4, 1 and 2 to this from three stored bits; scenario 2 keeps 8 alone.
  int flags = 8;  // planar
  double fit_tol = 0, knot_tol = 0, ctrl_tol = 0;
  Point3 t1, t2;
  int fits = 0, knots = 0, ctrls = 0;
  bool weighted = false;
  if (scenario == 2) {
    fit_tol = in.BD();
    t1 = in.BD3();
    t2 = in.BD3();
    fits = BoundedCount(in, in.BL(), 6);
  } else if (scenario == 1) {
    if (in.B()) flags |= 4;
    if (in.B()) flags |= 1;
    if (in.B()) flags |= 2;
    knot_tol = in.BD();
    ctrl_tol = in.BD();
    knots = BoundedCount(in, in.BL(), 2);
    ctrls = BoundedCount(in, in.BL(), 6);
    weighted = in.B();
  } else {
    in.Fail("unknown spline scenario");
    return;
  }
  o.Int(70, flags);
  o.Int(71, degree);
  o.Int(72, knots);
  o.Int(73, ctrls);
  o.Int(74, fits);
  o.Real(42, knot_tol);
  o.Real(43, ctrl_tol);
  if (scenario == 2) {
    o.Real(44, fit_tol);
    // Zero tangents are left out. The writer writes a zero vector when 12 or 13 is missing, so an
    // absent tangent and a zero one come back the same.
    if (t1.x != 0.0 || t1.y != 0.0 || t1.z != 0.0) o.P3(12, t1);
    if (t2.x != 0.0 || t2.y != 0.0 || t2.z != 0.0) o.P3(13, t2);
  }
  // Each loop stops once the reader fails, so a damaged count emits no run of invalid tags.
  for (int i = 0; i < knots && in.ok(); ++i) o.Real(40, in.BD());
  std::vector<double> weights;
  for (int i = 0; i < ctrls && in.ok(); ++i) {
    o.P3(10, in.BD3());
    if (weighted) weights.push_back(in.BD());
  }
  for (double w : weights) o.Real(41, w);
  for (int i = 0; i < fits && in.ok(); ++i) o.P3(11, in.BD3());
}

void write::EncodeSpline(RecordWriter& w) {
  TagSource& t = w.tags();
  BitWriter& d = w.data();
  const int64_t flags = t.Int(70, 8);
  const int64_t degree = t.Int(71, 3);
  // The stored counts are discarded; the counts written come from the tags actually gathered.
  t.Take(72);
  t.Take(73);
  t.Take(74);
  const double knot_tol = t.Real(42, 1e-10), ctrl_tol = t.Real(43, 1e-10);
  const double fit_tol = t.Real(44, 1e-10);
  std::vector<double> knots, weights;
  for (const Tag* x : t.TakeAll(40)) knots.push_back(x->real);
  for (const Tag* x : t.TakeAll(41)) weights.push_back(x->real);
  std::vector<Point3> ctrls, fits;
  while (t.Count(10) > 0) ctrls.push_back(t.P3(10));
  while (t.Count(11) > 0) fits.push_back(t.P3(11));
  const bool has_t1 = t.Peek(12) != nullptr, has_t2 = t.Peek(13) != nullptr;
  const Point3 t1 = t.P3(12), t2 = t.P3(13);
  // Example: 4 fit points and no control points give scenario 2. With 4 of each, scenario 1 is
  // chosen and the fit points are not written.
  const int scenario = ctrls.empty() && !fits.empty() ? 2 : 1;
  d.BL(scenario);
  if (w.AtLeast(R::kR2013)) {
    // Bit 1 is what the decoder tests to switch to scenario 2.
    d.BL(scenario == 2 ? 1 : 0);
    d.BL(0);
  }
  d.BL(static_cast<int32_t>(degree));
  if (scenario == 2) {
    d.BD(fit_tol);
    d.BD3(has_t1 ? t1 : Point3{});
    d.BD3(has_t2 ? t2 : Point3{});
    d.BL(static_cast<int32_t>(fits.size()));
    for (const Point3& p : fits) d.BD3(p);
    return;
  }
  // Weights are kept only when there is exactly one per control point. For example, 5 weights for
  // 6 points gives an unweighted spline with no weights written.
  const bool weighted = !weights.empty() && weights.size() == ctrls.size();
  d.B((flags & 4) || weighted);
  d.B(flags & 1);
  d.B(flags & 2);
  d.BD(knot_tol);
  d.BD(ctrl_tol);
  d.BL(static_cast<int32_t>(knots.size()));
  d.BL(static_cast<int32_t>(ctrls.size()));
  d.B(weighted);
  for (double k : knots) d.BD(k);
  for (size_t i = 0; i < ctrls.size(); ++i) {
    d.BD3(ctrls[i]);
    if (weighted) d.BD(weights[i]);
  }
}

}  // namespace vz::engine::dwg
