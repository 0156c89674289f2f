// Typed view of the dimension kinds: the part every dimension has (AcDbDimension) and the
// part of its own form, chosen by the form number in the common part's 70 (DIMENSION) or by
// the kind (ARC_DIMENSION). Dimension style overrides stay in the extended data (ACAD DSTYLE)
// and are not part of the view. An arc dimension's own part repeats 41, 70 and 71 of the
// common part (end parameter, partial flag, leader flag): `nth` 1 tells them apart in
// records without markers.
#pragma once

#include <array>
#include <string_view>

#include "engine/model/record_fields.h"

namespace vz::engine::model {

enum class DimensionForm : uint8_t {
  kRotated,        // 0: linear, rotated, horizontal or vertical
  kAligned,        // 1
  kAngular2Line,   // 2
  kDiameter,       // 3
  kRadius,         // 4
  kAngular3Point,  // 5
  kOrdinate,       // 6
  kArc,            // ARC_DIMENSION
  kLargeRadial,    // LARGE_RADIAL_DIMENSION (its own part is kept as data)
  kUnknown,        // a form number past 6
};

struct DimensionCommonPart {
  std::string_view block;          // 2: the block holding the drawn dimension
  Vec3 def_point;                  // 10
  Vec3 text_mid;                   // 11
  Vec3 clone_insert;               // 12
  int64_t flags = 0;               // 70: form number (bits 0-2) and flags
  int64_t attachment = 5;          // 71
  int64_t spacing_style = 1;       // 72
  double spacing = 1;              // 41
  const Tag* measurement = nullptr;  // 42
  const Tag* text = nullptr;       // 1: text override ("<>" the measurement)
  double text_rotation = 0;        // 53, degrees
  double horizontal_direction = 0;  // 51, degrees
  std::string_view style;          // 3: dimension style name
  Vec3 extrusion{0, 0, 1};         // 210
};

// Linear forms (rotated and aligned): the extension lines' origins and the angles.
struct DimensionLinearPart {
  Vec3 first, second;  // 13, 14
  double angle = 0;    // 50 (rotated only), degrees
  double oblique = 0;  // 52, degrees
};

// Angular forms: two lines (13-14 and 15-16, the arc through 16 ... with 10) or three points
// (13, 14 on the sides, 15 the vertex).
struct DimensionAngularPart {
  Vec3 p13, p14, p15, p16;
};

// Diameter and radius: the point on the curve and the leader length.
struct DimensionRadialPart {
  Vec3 chord;                  // 15
  double leader_length = 0;    // 40
};

struct DimensionOrdinatePart {
  Vec3 feature, leader_end;  // 13, 14
  bool x_type = false;       // 70 bit 64: the x coordinate is measured
};

struct DimensionArcPart {
  Vec3 first, second, center;     // 13, 14, 15
  double start_param = 0, end_param = 0;  // 40, 41
  bool partial = false;           // 70
  bool has_leader = false;        // 71
  Vec3 leader_start, leader_end;  // 16, 17
};

struct DimensionView {
  static constexpr std::string_view kPart = "AcDbDimension";
  static constexpr std::string_view kAlignedPart = "AcDbAlignedDimension";
  static constexpr std::string_view kAngular2Part = "AcDb2LineAngularDimension";
  static constexpr std::string_view kAngular3Part = "AcDb3PointAngularDimension";
  static constexpr std::string_view kDiameterPart = "AcDbDiametricDimension";
  static constexpr std::string_view kRadiusPart = "AcDbRadialDimension";
  static constexpr std::string_view kOrdinatePart = "AcDbOrdinateDimension";
  static constexpr std::string_view kArcPart = "AcDbArcDimension";

  static constexpr std::array<FieldAt, 22> kCommonFields = {
      {{kPart, 2},   {kPart, 10},  {kPart, 20},  {kPart, 30}, {kPart, 11}, {kPart, 21},
       {kPart, 31},  {kPart, 12},  {kPart, 22},  {kPart, 32}, {kPart, 70}, {kPart, 71},
       {kPart, 72},  {kPart, 41},  {kPart, 42},  {kPart, 1},  {kPart, 53}, {kPart, 51},
       {kPart, 3},   {kPart, 210}, {kPart, 220}, {kPart, 230}}};
  static constexpr std::array<FieldAt, 8> kLinearFields = {
      {{kAlignedPart, 13}, {kAlignedPart, 23}, {kAlignedPart, 33}, {kAlignedPart, 14},
       {kAlignedPart, 24}, {kAlignedPart, 34}, {kAlignedPart, 50}, {kAlignedPart, 52}}};
  static constexpr std::array<FieldAt, 12> kAngular2Fields = {
      {{kAngular2Part, 13}, {kAngular2Part, 23}, {kAngular2Part, 33}, {kAngular2Part, 14},
       {kAngular2Part, 24}, {kAngular2Part, 34}, {kAngular2Part, 15}, {kAngular2Part, 25},
       {kAngular2Part, 35}, {kAngular2Part, 16}, {kAngular2Part, 26}, {kAngular2Part, 36}}};
  static constexpr std::array<FieldAt, 9> kAngular3Fields = {
      {{kAngular3Part, 13}, {kAngular3Part, 23}, {kAngular3Part, 33}, {kAngular3Part, 14},
       {kAngular3Part, 24}, {kAngular3Part, 34}, {kAngular3Part, 15}, {kAngular3Part, 25},
       {kAngular3Part, 35}}};
  static constexpr std::array<FieldAt, 4> kDiameterFields = {
      {{kDiameterPart, 15}, {kDiameterPart, 25}, {kDiameterPart, 35}, {kDiameterPart, 40}}};
  static constexpr std::array<FieldAt, 4> kRadiusFields = {
      {{kRadiusPart, 15}, {kRadiusPart, 25}, {kRadiusPart, 35}, {kRadiusPart, 40}}};
  static constexpr std::array<FieldAt, 6> kOrdinateFields = {
      {{kOrdinatePart, 13}, {kOrdinatePart, 23}, {kOrdinatePart, 33}, {kOrdinatePart, 14},
       {kOrdinatePart, 24}, {kOrdinatePart, 34}}};
  static constexpr std::array<FieldAt, 19> kArcFields = {
      {{kArcPart, 13}, {kArcPart, 23}, {kArcPart, 33}, {kArcPart, 14}, {kArcPart, 24},
       {kArcPart, 34}, {kArcPart, 15}, {kArcPart, 25}, {kArcPart, 35}, {kArcPart, 40},
       {kArcPart, 41, 1}, {kArcPart, 70, 1}, {kArcPart, 71, 1}, {kArcPart, 16}, {kArcPart, 26},
       {kArcPart, 36}, {kArcPart, 17}, {kArcPart, 27}, {kArcPart, 37}}};

  DimensionForm form = DimensionForm::kUnknown;
  DimensionCommonPart common;
  // The part of `form`; the others keep their defaults.
  DimensionLinearPart linear;
  DimensionAngularPart angular;
  DimensionRadialPart radial;
  DimensionOrdinatePart ordinate;
  DimensionArcPart arc;

  static DimensionView Of(const Object& e);
  // The view points into the record: a temporary record would leave it dangling.
  static DimensionView Of(const Object&&) = delete;
};

}  // namespace vz::engine::model
