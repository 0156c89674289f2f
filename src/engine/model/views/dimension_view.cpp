/*
 * Reads a dimension in two steps: first the common AcDbDimension fields, then the fields of its
 * own form. The form comes from the kind, or from the low bits of the common 70. Only the part
 * that matches the form is filled; the other parts keep their defaults.
 */
#include "engine/model/views/dimension_view.h"

#include "engine/model/kind_id.h"

namespace vz::engine::model {

namespace {

// The two kinds with a record type of their own are decided by kind. Others use bits 0-2: flags 33
// gives 33 & 7 = 1, aligned, and 7 gives kUnknown.
DimensionForm FormOf(Kind kind, int64_t flags) {
  if (kind == Kind::kArcDimension) return DimensionForm::kArc;
  if (kind == Kind::kLargeRadialDimension) return DimensionForm::kLargeRadial;
  const int64_t number = flags & 7;
  return number <= 6 ? static_cast<DimensionForm>(number) : DimensionForm::kUnknown;
}

}  // namespace

DimensionView DimensionView::Of(const Object& e) {
  DimensionView v;
  auto c = FindFields(e, kCommonFields);
  DimensionCommonPart& p = v.common;
  p.block = TextOr(c[0], {});
  p.def_point = PointOr(c, 1);
  p.text_mid = PointOr(c, 4);
  p.clone_insert = PointOr(c, 7);
  p.flags = IntOr(c[10], 0);
  p.attachment = IntOr(c[11], 5);
  p.spacing_style = IntOr(c[12], 1);
  p.spacing = RealOr(c[13], 1);
  // Measurement and text stay tag pointers, null when absent, so a caller can tell a missing
  // override from an empty one.
  p.measurement = c[14];
  p.text = c[15];
  p.text_rotation = RealOr(c[16], 0);
  p.horizontal_direction = RealOr(c[17], 0);
  p.style = TextOr(c[18], {});
  p.extrusion = PointOr(c, 19, {0, 0, 1});

  v.form = FormOf(KindOf(e), p.flags);
  switch (v.form) {
    case DimensionForm::kRotated:
    case DimensionForm::kAligned: {
      auto t = FindFields(e, kLinearFields);
      v.linear = {PointOr(t, 0), PointOr(t, 3), RealOr(t[6], 0), RealOr(t[7], 0)};
      break;
    }
    case DimensionForm::kAngular2Line: {
      auto t = FindFields(e, kAngular2Fields);
      v.angular = {PointOr(t, 0), PointOr(t, 3), PointOr(t, 6), PointOr(t, 9)};
      break;
    }
    case DimensionForm::kAngular3Point: {
      auto t = FindFields(e, kAngular3Fields);
      // A three-point angular dimension has no fourth point, so p16 stays at its default.
      v.angular = {PointOr(t, 0), PointOr(t, 3), PointOr(t, 6), {}};
      break;
    }
    case DimensionForm::kDiameter:
    case DimensionForm::kRadius: {
      // Diameter and radius share one layout and differ only in the part name searched.
      auto t = v.form == DimensionForm::kDiameter ? FindFields(e, kDiameterFields)
                                                  : FindFields(e, kRadiusFields);
      v.radial = {PointOr(t, 0), RealOr(t[3], 0)};
      break;
    }
    case DimensionForm::kOrdinate: {
      auto t = FindFields(e, kOrdinateFields);
      // The x-type bit is read from the common 70, not from the ordinate part.
      v.ordinate = {PointOr(t, 0), PointOr(t, 3), (p.flags & 64) != 0};
      break;
    }
    case DimensionForm::kArc: {
      auto t = FindFields(e, kArcFields);
      DimensionArcPart& a = v.arc;
      a.first = PointOr(t, 0);
      a.second = PointOr(t, 3);
      a.center = PointOr(t, 6);
      a.start_param = RealOr(t[9], 0);
      a.end_param = RealOr(t[10], 0);
      a.partial = IntOr(t[11], 0) != 0;
      a.has_leader = IntOr(t[12], 0) != 0;
      a.leader_start = PointOr(t, 13);
      a.leader_end = PointOr(t, 16);
      break;
    }
    case DimensionForm::kLargeRadial:
    case DimensionForm::kUnknown:
      break;
  }
  return v;
}

}  // namespace vz::engine::model
