// Geometry for turning curves into polylines: vectors, the object coordinate system, ellipse
// and spline sampling within a chord tolerance, and hatch boundary loops.
#pragma once

#include <vector>

#include "engine/model/object.h"

namespace vz::engine::model {

struct Vec3 {
  double x = 0, y = 0, z = 0;
};

double Distance(const Vec3& a, const Vec3& b);
// World point -> object coordinate system of extrusion `n` (the arbitrary axis rule).
Vec3 WorldToOcs(const Vec3& p, const Vec3& n);

// Points from parameter t0 to t1 (radians, counter-clockwise); the last point is at t1.
std::vector<Vec3> SampleEllipse(const Vec3& center, const Vec3& major, const Vec3& extrusion,
                                double ratio, double t0, double t1, double relative_tolerance);

struct SplineData {
  int degree = 3;
  std::vector<double> knots;
  std::vector<double> weights;
  std::vector<Vec3> control;
  std::vector<Vec3> fit;
  bool closed = false;
  // Tangents at the first and last fit point, when the drawing gives them.
  bool has_start_tangent = false, has_end_tangent = false;
  Vec3 start_tangent, end_tangent;
};
// Points along the spline within a chord tolerance relative to the size of its control
// polygon. Without valid control points and knots, the curve through the fit points.
std::vector<Vec3> SampleSpline(const SplineData& s, double relative_tolerance);
// The same within an absolute chord tolerance (drawing units), kept no finer than a
// millionth of the curve's size.
std::vector<Vec3> SampleSplineWithin(const SplineData& s, double tolerance);
// The cubic B-spline through the fit points (chord-length parameters), with the given end
// tangents, else tangents from a parabola through the three points at each end (closed
// curves: a common tangent at the join). Empty control points for fewer than two distinct
// fit points.
SplineData InterpolateFitPoints(const SplineData& fit);

struct HatchLoop {
  std::vector<Vec3> points;    // OCS
  std::vector<double> bulges;  // per point
};
struct HatchBoundaries {
  double elevation = 0;
  std::vector<HatchLoop> loops;
};
// Boundary loops of a HATCH; edges that are not lines or arcs are sampled into points.
struct HatchView;
HatchBoundaries HatchBoundariesOf(const HatchView& hatch);
HatchBoundaries ParseHatchBoundaries(const Object& hatch);

}  // namespace vz::engine::model
