/*
 * Each Of looks up its kFields once and reads the results by their position in kFields, with a
 * default for any field that is absent.
 */
#include "engine/model/views/curve_views.h"

#include <numbers>

namespace vz::engine::model {

LineView LineView::Of(const Object& e) {
  auto t = FindFields(e, kFields);
  LineView v;
  v.start = PointOr(t, 0);
  v.end = PointOr(t, 3);
  v.thickness = RealOr(t[6], 0);
  v.extrusion = PointOr(t, 7, {0, 0, 1});
  return v;
}

PointView PointView::Of(const Object& e) {
  auto t = FindFields(e, kFields);
  return {PointOr(t, 0)};
}

CircleView CircleView::Of(const Object& e) {
  auto t = FindFields(e, kFields);
  CircleView v;
  v.center = PointOr(t, 0);
  v.radius = RealOr(t[3], 0);
  v.thickness = RealOr(t[4], 0);
  v.extrusion = PointOr(t, 5, {0, 0, 1});
  // A CIRCLE has no AcDbArc part, so its angles read as 0.
  v.start_angle = RealOr(t[8], 0);
  v.end_angle = RealOr(t[9], 0);
  return v;
}

EllipseView EllipseView::Of(const Object& e) {
  auto t = FindFields(e, kFields);
  EllipseView v;
  v.center = PointOr(t, 0);
  v.major_axis = PointOr(t, 3);
  v.extrusion = PointOr(t, 6, {0, 0, 1});
  v.ratio = RealOr(t[9], 1);
  v.start_param = RealOr(t[10], 0);
  // A missing end parameter gives a full turn and the ratio defaults to 1, so a bare ELLIPSE reads
  // as closed.
  v.end_param = RealOr(t[11], 2 * std::numbers::pi);
  return v;
}

}  // namespace vz::engine::model
