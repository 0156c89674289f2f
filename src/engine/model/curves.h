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
};
std::vector<Vec3> SampleSpline(const SplineData& s, double relative_tolerance);

struct HatchLoop {
  std::vector<Vec3> points;    // OCS
  std::vector<double> bulges;  // per point
};
struct HatchBoundaries {
  double elevation = 0;
  std::vector<HatchLoop> loops;
};
// Boundary loops of a HATCH; edges that are not lines or arcs are sampled into points.
HatchBoundaries ParseHatchBoundaries(const Object& hatch);

}  // namespace vz::engine::model
