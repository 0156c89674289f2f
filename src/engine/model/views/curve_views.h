// Typed views of the plain curve and point kinds: LINE, POINT, CIRCLE, ARC and ELLIPSE. Each
// names where its fields stand (subclass part and group code) once, in kFields, and reads them
// from a record of either origin (DXF with or without markers, DWG).
#pragma once

#include <array>
#include <string_view>

#include "engine/model/record_fields.h"

namespace vz::engine::model {

struct LineView {
  static constexpr std::string_view kPart = "AcDbLine";
  static constexpr std::array<FieldAt, 10> kFields = {{{kPart, 10}, {kPart, 20}, {kPart, 30},
                                                       {kPart, 11}, {kPart, 21}, {kPart, 31},
                                                       {kPart, 39}, {kPart, 210}, {kPart, 220},
                                                       {kPart, 230}}};
  Vec3 start, end;
  double thickness = 0;
  Vec3 extrusion{0, 0, 1};
  static LineView Of(const Object& e);
};

struct PointView {
  static constexpr std::string_view kPart = "AcDbPoint";
  static constexpr std::array<FieldAt, 3> kFields = {{{kPart, 10}, {kPart, 20}, {kPart, 30}}};
  Vec3 location;
  static PointView Of(const Object& e);
};

// CIRCLE and ARC (an ARC is a circle with its angles in a part of its own).
struct CircleView {
  static constexpr std::string_view kPart = "AcDbCircle";
  static constexpr std::string_view kArcPart = "AcDbArc";
  static constexpr std::array<FieldAt, 10> kFields = {{{kPart, 10}, {kPart, 20}, {kPart, 30},
                                                       {kPart, 40}, {kPart, 39}, {kPart, 210},
                                                       {kPart, 220}, {kPart, 230},
                                                       {kArcPart, 50}, {kArcPart, 51}}};
  Vec3 center;
  double radius = 0;
  double thickness = 0;
  Vec3 extrusion{0, 0, 1};
  double start_angle = 0, end_angle = 0;  // degrees; an ARC's only
  static CircleView Of(const Object& e);
};

struct EllipseView {
  static constexpr std::string_view kPart = "AcDbEllipse";
  static constexpr std::array<FieldAt, 12> kFields = {
      {{kPart, 10}, {kPart, 20}, {kPart, 30}, {kPart, 11}, {kPart, 21}, {kPart, 31},
       {kPart, 210}, {kPart, 220}, {kPart, 230}, {kPart, 40}, {kPart, 41}, {kPart, 42}}};
  Vec3 center, major_axis;
  Vec3 extrusion{0, 0, 1};
  double ratio = 1;
  double start_param = 0;
  double end_param;  // a full turn when absent
  static EllipseView Of(const Object& e);
};

}  // namespace vz::engine::model
