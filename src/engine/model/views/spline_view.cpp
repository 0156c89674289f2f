/*
 * Builds a SplineView from a record in two passes. The fixed fields are looked up by code through
 * kFields, with a default where a field is absent. The spline's own part is then walked tag by
 * tag, collecting knots, weights, control and fit points in file order. Curve copies that view
 * into the SplineData the samplers take.
 */
#include "engine/model/views/spline_view.h"

#include "engine/model/views/part_tags.h"

namespace vz::engine::model {

SplineView SplineView::Of(const Object& e) {
  auto t = FindFields(e, kFields);
  SplineView v;
  v.flags = IntOr(t[0], 0);
  v.degree = static_cast<int>(IntOr(t[1], 3));
  v.knot_count = IntOr(t[2], 0);
  v.control_count = IntOr(t[3], 0);
  v.fit_count = IntOr(t[4], 0);
  v.knot_tolerance = RealOr(t[5], 0);
  v.control_tolerance = RealOr(t[6], 0);
  v.fit_tolerance = RealOr(t[7], 0);
  // PointOr reads the normal from kFields index 8 on (210, 220, 230); when it is absent the z axis
  // stands in.
  v.normal = PointOr(t, 8, {0, 0, 1});
  const std::span<const Tag> part = PartTags(e, kPart);
  // Only the tags PartTags returns for kPart are walked, so same-numbered codes in other parts of
  // the record never enter the lists.
  for (size_t k = 0; k < part.size(); ++k) {
    switch (part[k].code) {
      case 40: v.knots.push_back(part[k].AsReal()); break;
      case 41: v.weights.push_back(part[k].AsReal()); break;
      // PointFrom reads the point starting at tag k; the 20 and 30 tags that follow it fall to the
      // default case.
      case 10: v.control.push_back(PointFrom(part, k)); break;
      case 11: v.fit.push_back(PointFrom(part, k)); break;
      // A repeated 12 or 13 overwrites the earlier one, so the last tangent wins.
      case 12:
        v.start_tangent = PointFrom(part, k);
        v.has_start_tangent = true;
        break;
      case 13:
        v.end_tangent = PointFrom(part, k);
        v.has_end_tangent = true;
        break;
      default: break;
    }
  }
  return v;
}

SplineData SplineView::Curve() const {
  SplineData s;
  s.degree = degree;
  s.knots = knots;
  s.weights = weights;
  s.control = control;
  s.fit = fit;
  // Only bit 1 of flags reaches the curve; the periodic, rational, planar and linear bits stay on
  // the view.
  s.closed = Closed();
  s.has_start_tangent = has_start_tangent;
  s.has_end_tangent = has_end_tangent;
  s.start_tangent = start_tangent;
  s.end_tangent = end_tangent;
  return s;
}

}  // namespace vz::engine::model
