// Typed view of a HATCH: its fill settings, the boundary paths with their polyline vertices
// or edges, the pattern definition lines, the seed points and the gradient. Paths and edges
// are read in order with their counts bounded by the tags there are: a short or damaged list
// gives what it holds and ends there.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/model/record_fields.h"

namespace vz::engine::model {

struct HatchEdge {
  enum Type : int64_t { kLine = 1, kArc = 2, kEllipse = 3, kSpline = 4 };
  int64_t type = 0;  // 72
  Vec3 start, end;   // a line: 10, 11
  Vec3 center;       // an arc or ellipse: 10
  Vec3 major_axis;   // an ellipse: 11, the end of its major axis from the centre
  double radius = 0;  // an arc: 40
  double ratio = 0;   // an ellipse: 40, minor to major
  double start_angle = 0, end_angle = 0;  // 50, 51: degrees
  bool counter_clockwise = false;         // 73 (arcs and ellipses)
  // A spline: degree 94, rational 73, periodic 74, knots 40, control points 10 with weights
  // 42, fit points 11 and their end tangents 12, 13.
  SplineData spline;
  bool rational = false, periodic = false;
};

struct HatchPath {
  int64_t flags = 0;  // 92: 1 external, 2 polyline, 4 derived, 8 text box, 16 outermost
  bool IsPolyline() const { return (flags & 2) != 0; }
  // Polyline paths.
  bool has_bulge = false;  // 72
  bool closed = false;     // 73
  std::vector<Vec3> vertices;
  std::vector<double> bulges;  // one per vertex
  // Edge paths.
  std::vector<HatchEdge> edges;
  std::vector<uint64_t> sources;  // 330: the boundary objects the path was made from
};

struct HatchPatternDefLine {
  double angle = 0;   // 53: degrees
  Vec3 base, offset;  // 43, 44 and 45, 46
  std::vector<double> dashes;  // 49: > 0 dash, < 0 gap, 0 dot
};

struct HatchView {
  static constexpr std::string_view kPart = "AcDbHatch";
  static constexpr std::array<FieldAt, 24> kFields = {
      {{kPart, 10}, {kPart, 20}, {kPart, 30}, {kPart, 210}, {kPart, 220}, {kPart, 230},
       {kPart, 2}, {kPart, 70}, {kPart, 71}, {kPart, 91}, {kPart, 75}, {kPart, 76},
       {kPart, 52}, {kPart, 41}, {kPart, 77}, {kPart, 78}, {kPart, 47}, {kPart, 98},
       {kPart, 450}, {kPart, 451}, {kPart, 452}, {kPart, 453}, {kPart, 460}, {kPart, 461}}};
  // The further fields, walked in order: paths (92 with their polyline or edge groups, 97
  // and 330 for the sources), pattern lines (53 with 43-46, 79 and 49), seed points (10, 20
  // after 98), gradient colours (463, 63, 421) and the gradient's name.
  static constexpr std::array<int, 10> kGroupCodes = {92, 93, 72, 97, 53, 79, 49, 463, 421, 470};

  double elevation = 0;      // 30 of the elevation point (10)
  Vec3 extrusion{0, 0, 1};   // 210
  std::string_view pattern_name;  // 2
  bool solid = false;        // 70
  bool associative = false;  // 71
  int64_t path_count = 0;    // 91 as stated; `paths` holds what the record has
  std::vector<HatchPath> paths;
  int64_t style = 0;         // 75: 0 odd parity, 1 outermost, 2 ignore
  int64_t pattern_type = 1;  // 76: 0 user, 1 predefined, 2 custom
  double pattern_angle = 0;  // 52, degrees
  double pattern_scale = 1;  // 41
  bool pattern_double = false;  // 77
  int64_t pattern_line_count = 0;  // 78 as stated
  std::vector<HatchPatternDefLine> pattern;
  double pixel_size = 0;     // 47
  int64_t seed_count = 0;    // 98 as stated
  std::vector<Vec3> seeds;
  // Gradient (450 is 1): colours 421 in order (the second end is white when absent).
  bool gradient = false;
  int64_t gradient_reserved = 0;  // 451
  bool gradient_one_color = false;  // 452
  int64_t gradient_color_count = 0;  // 453
  double gradient_angle = 0;  // 460, radians
  double gradient_shift = 0;  // 461
  std::vector<int64_t> gradient_colors;  // 421: 0x00RRGGBB
  std::string_view gradient_name;  // 470

  static HatchView Of(const Object& e);
  // The view points into the record: a temporary record would leave it dangling.
  static HatchView Of(const Object&&) = delete;
};

}  // namespace vz::engine::model
