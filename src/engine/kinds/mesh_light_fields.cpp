// Field descriptions of subdivision meshes and lights.
#include "engine/kinds/kind_field_parts.h"

namespace vz::engine::dwg::detail {

namespace {

using namespace fields;

DwgField Counted(Bits bits, int count_code, int item_code) {
  return {bits, count_code, R::R13, R::R2018, Hook::kNone, {}, item_code};
}

// A subdivision mesh: its vertices, the faces as vertex counts each followed by that many
// vertex indexes, the edges as pairs of vertex indexes and a crease per edge.
std::vector<DwgField> Mesh() {
  return {Marker("AcDbSubDMesh"), F(B::kBS, 71), F(B::kB, 72), F(B::kBL, 91),
          Counted(B::kCountedBD3, 92, 10), Counted(B::kCountedBL, 93, 90),
          Counted(B::kCountedBLPairs, 94, 90), Counted(B::kCountedBD, 95, 140),
          F(B::kBL, 90)};  // overridden properties: none in any file seen
}

// A light: what it is, where it shines from and to, how it fades and casts shadows.
std::vector<DwgField> Light() {
  return {Marker("AcDbLight"), F(B::kBL, 90), F(B::kTV, 1), F(B::kBL, 70), F(B::kB, 290),
          F(B::kCmc, 63), F(B::kB, 291), F(B::kBD, 40), F(B::kBD3, 10), F(B::kBD3, 11),
          F(B::kBL, 72), F(B::kB, 292), F(B::kBD, 41), F(B::kBD, 42), F(B::kAngle, 50),
          F(B::kAngle, 51), F(B::kB, 293), F(B::kBL, 73), F(B::kBS, 91), F(B::kRC, 280)};
}

}  // namespace

void AddMeshLightFields(KindMap& kinds) {
  kinds.insert({"MESH", {"MESH", Mesh()}});
  kinds.insert({"LIGHT", {"LIGHT", Light()}});
}

}  // namespace vz::engine::dwg::detail
