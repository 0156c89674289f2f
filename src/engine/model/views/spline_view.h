// Typed view of a SPLINE (and of the spline part of a HELIX): its flags, degree and
// tolerances, then the knots, weights, control and fit points in file order.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "engine/model/record_fields.h"

namespace vz::engine::model {

struct SplineView {
  static constexpr std::string_view kPart = "AcDbSpline";
  static constexpr std::array<FieldAt, 11> kFields = {
      {{kPart, 70}, {kPart, 71}, {kPart, 72}, {kPart, 73}, {kPart, 74}, {kPart, 42},
       {kPart, 43}, {kPart, 44}, {kPart, 210}, {kPart, 220}, {kPart, 230}}};
  // The repeated groups, walked in order inside the part: knots, weights, control points,
  // fit points and the two end tangents.
  static constexpr std::array<int, 6> kGroupCodes = {40, 41, 10, 11, 12, 13};

  int64_t flags = 0;  // 70: 1 closed, 2 periodic, 4 rational, 8 planar, 16 linear
  int degree = 3;     // 71
  // 72, 73, 74 as the record states them; the lists below hold what the record has.
  int64_t knot_count = 0, control_count = 0, fit_count = 0;
  double knot_tolerance = 0, control_tolerance = 0, fit_tolerance = 0;  // 42, 43, 44
  Vec3 normal{0, 0, 1};  // 210: the plane of a planar spline
  std::vector<double> knots;    // 40
  std::vector<double> weights;  // 41
  std::vector<Vec3> control;    // 10
  std::vector<Vec3> fit;        // 11
  bool has_start_tangent = false, has_end_tangent = false;
  Vec3 start_tangent, end_tangent;  // 12, 13

  bool Closed() const { return (flags & 1) != 0; }
  bool Planar() const { return (flags & 8) != 0; }
  // The curve data the samplers take (degree, knots, weights, points, tangents, closed).
  SplineData Curve() const;
  static SplineView Of(const Object& e);
};

}  // namespace vz::engine::model
