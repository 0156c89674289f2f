// Field descriptions of subdivision meshes and lights.
#include "dwg/detail/kind_field_parts.h"

namespace vz::engine::dwg::detail {

namespace {

using namespace fields;

DwgField Counted(Bits bits, int count_code, int item_code) {
  return {bits, count_code, R::kR13, R::kR2018, Hook::kNone, {}, item_code};
}

// A subdivision mesh: its vertices, the faces as vertex counts each followed by that many
// vertex indexes, the edges as pairs of vertex indexes and a crease per edge.
std::vector<DwgField> Mesh() {
  return {Marker("AcDbSubDMesh"), F(B::kBS, 71), F(B::kB, 72), F(B::kBL, 91),
          Counted(B::kCountedBD3, 92, 10), Counted(B::kCountedBL, 93, 90),
          Counted(B::kCountedBLPairs, 94, 90), Counted(B::kCountedBD, 95, 140),
          F(B::kBL, 90)};  // overridden properties: none in any file seen
}

}  // namespace

void AddMeshLightFields(KindMap& kinds) {
  kinds.insert({"MESH", {"MESH", Mesh()}});
}

}  // namespace vz::engine::dwg::detail
