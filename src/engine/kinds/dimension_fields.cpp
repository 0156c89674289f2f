// Field descriptions of the dimension kinds: a common start, then each kind's own fields.
#include "engine/kinds/kind_field_parts.h"

namespace vz::engine::dwg::detail {

namespace {

using namespace fields;

// The part every dimension kind starts with; `kind` is its number in the 70 flags.
std::vector<DwgField> DimensionStart(int kind) {
  const R r14 = R::R14, r2000 = R::R2000, r2007 = R::R2007;
  return {Marker("AcDbDimension"), F(B::kRC, 0, R::R2010),  // version
          F(B::kBD3Normal, 210), HookCode(Hook::kDimTextMid, 11),
          {B::kHook, 70, R::R13, R::R2018, Hook::kDimFlags, {}, kind}, F(B::kTVNonEmpty, 1),
          F(B::kAngleNonZero, 53), F(B::kAngleNonZero, 51),
          F(B::kBD3, 0), F(B::kBD, 0),  // insertion scale and rotation
          // From R2000 on; before, their defaults in DXF only.
          F(B::kBS, 71, r2000), {B::kConstInt, 71, R::R13, r14, Hook::kNone, {}, 5},
          F(B::kBS, 72, r2000), {B::kConstInt, 72, R::R13, r14, Hook::kNone, {}, 1},
          F(B::kBD, 41, r2000), {B::kConstReal, 41, R::R13, r14, Hook::kNone, {}, 1},
          F(B::kBDNonZero, 42, r2000),
          F(B::kB, 0, r2007), F(B::kB, 0, r2007), F(B::kB, 0, r2007),
          F(B::kRD2AtElevationNonZero, 12)};  // clone insertion point
}

// A dimension kind: the common start, its own fields, then the style and block references.
std::vector<DwgField> Dimension(int kind, std::string_view marker,
                                std::vector<DwgField> own) {
  std::vector<DwgField> f = DimensionStart(kind);
  f.push_back(Subclass(marker));
  f.insert(f.end(), own.begin(), own.end());
  f.push_back(F(B::kName, 3));
  f.push_back(F(B::kName, 2));
  return f;
}

// The DXF order of the common part, then of a kind's own values.
std::vector<int> DimensionOrder(std::vector<int> own) {
  std::vector<int> order = {2, 10, 11, 12, 70, 1, 71, 72, 41, 42, 53, 51, 210, 3, 100};
  order.insert(order.end(), own.begin(), own.end());
  return order;
}

}  // namespace

void AddDimensionFields(KindMap& kinds) {
  kinds.insert({
      {"DIMENSION_ORDINATE",
       {"DIMENSION",
        Dimension(6, "AcDbOrdinateDimension",
                  {F(B::kBD3, 10), F(B::kBD3, 13), F(B::kBD3, 14),
                   {B::kFlagRC, 70, R::R13, R::R2018, Hook::kNone, {}, 64}}),
        R::R2018, DimensionOrder({13, 14})}},
      {"DIMENSION_LINEAR",
       {"DIMENSION",
        Dimension(0, "AcDbAlignedDimension",
                  {F(B::kBD3, 13), F(B::kBD3, 14), F(B::kBD3, 10), F(B::kAngleNonZero, 52),
                   F(B::kAngle, 50), Subclass("AcDbRotatedDimension")}),
        R::R2018, DimensionOrder({13, 14, 52, 50, 100})}},
      {"DIMENSION_ALIGNED",
       {"DIMENSION",
        Dimension(1, "AcDbAlignedDimension",
                  {F(B::kBD3, 13), F(B::kBD3, 14), F(B::kBD3, 10), F(B::kAngleNonZero, 52)}),
        R::R2018, DimensionOrder({13, 14, 52})}},
      {"DIMENSION_ANG3PT",
       {"DIMENSION",
        Dimension(5, "AcDb3PointAngularDimension",
                  {F(B::kBD3, 10), F(B::kBD3, 13), F(B::kBD3, 14), F(B::kBD3, 15)}),
        R::R2018, DimensionOrder({13, 14, 15})}},
      {"DIMENSION_ANG2LN",
       {"DIMENSION",
        Dimension(2, "AcDb2LineAngularDimension",
                  {F(B::kRD2AtElevation, 16), F(B::kBD3, 13), F(B::kBD3, 14), F(B::kBD3, 15),
                   F(B::kBD3, 10)}),
        R::R2018, DimensionOrder({13, 14, 15, 16})}},
      {"DIMENSION_RADIUS",
       {"DIMENSION",
        Dimension(4, "AcDbRadialDimension", {F(B::kBD3, 10), F(B::kBD3, 15), F(B::kBD, 40)}),
        R::R2018, DimensionOrder({15, 40})}},
      {"DIMENSION_DIAMETER",
       {"DIMENSION",
        Dimension(3, "AcDbDiametricDimension",
                  {F(B::kBD3, 15), F(B::kBD3, 10), F(B::kBD, 40)}),
        R::R2018, DimensionOrder({15, 40})}},
      // Its own class, of kind 5 in DXF as the twins show.
      {"ARC_DIMENSION",
       {"ARC_DIMENSION",
        Dimension(5, "AcDbArcDimension",
                  {F(B::kBD3, 10), F(B::kBD3, 13), F(B::kBD3, 14), F(B::kBD3, 15),
                   F(B::kB, 70), F(B::kBD, 40), F(B::kBD, 41), F(B::kB, 71), F(B::kBD3, 16),
                   F(B::kBD3, 17)}),
        R::R2018, DimensionOrder({13, 14, 15, 40, 41, 70, 71, 16, 17})}},
  });
}

}  // namespace vz::engine::dwg::detail
