// Field descriptions of the sun of a viewport, the spatial filter that clips an external
// reference's insert, and the viewport entity headers of R13 to R2000 files.
#include "engine/kinds/kind_field_parts.h"

namespace vz::engine::dwg::detail {

namespace {

using namespace fields;

// The sun: whether it shines, its colour and intensity, the day and time it stands for and
// how it casts shadows.
std::vector<DwgField> Sun() {
  return {HookAt(Hook::kObjectStart, "AcDbSun"),
          F(B::kBL, 90), F(B::kB, 290), F(B::kCmc, 63), F(B::kBD, 40), F(B::kB, 291),
          F(B::kBL, 91), F(B::kBL, 92), F(B::kB, 292), F(B::kBL, 70), F(B::kBS, 71),
          F(B::kRC, 280)};
}

// A spatial filter: the clip boundary (2D points in its own plane), that plane, whether the
// boundary shows, the front and back clipping planes (a distance only when the plane is on),
// then the inverse of the insert's transformation and the boundary's transformation, each 12
// reals in column order.
std::vector<DwgField> SpatialFilter() {
  std::vector<DwgField> f = {
      HookAt(Hook::kObjectStart, "AcDbFilter"), Marker("AcDbSpatialFilter"),
      DwgField{B::kCountedRD2BS, 70, R::R13, R::R2018, Hook::kNone, {}, 10},
      F(B::kBD3, 210), F(B::kBD3, 11), F(B::kBS, 71), F(B::kBS, 72),
      DwgField{B::kBDWhenSet, 40, R::R13, R::R2018, Hook::kNone, {}, 72},
      F(B::kBS, 73),
      DwgField{B::kBDWhenSet, 41, R::R13, R::R2018, Hook::kNone, {}, 73}};
  for (int i = 0; i < 24; ++i) f.push_back(F(B::kBD, 40));
  return f;
}

// A viewport entity header (R13 to R2000): the name and flags of a table entry, whether
// its viewport is on, then references to the xref block, the viewport and the next header.
// The file's own index of its viewports: DXF has no such table and the DWG writer builds
// its own, so the reader checks these records and keeps none.
std::vector<DwgField> ViewportEntityHeader() {
  return {HookAt(Hook::kTableEntry, "AcDbVXTableRecord"), FlagBit(70, 1),
          F(B::kHandle, 0), F(B::kHandle, 0), F(B::kHandle, 0)};
}

}  // namespace

void AddSunFilterFields(KindMap& kinds) {
  kinds.insert({"SUN", {"SUN", Sun()}});
  kinds.insert({"SPATIAL_FILTER", {"SPATIAL_FILTER", SpatialFilter()}});
  kinds.insert({"VX_TABLE_RECORD", {"VX_TABLE_RECORD", ViewportEntityHeader()}});
}

}  // namespace vz::engine::dwg::detail
