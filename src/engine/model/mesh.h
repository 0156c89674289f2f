// MESH (a subdivision mesh) as the polyface mesh that draws the same at level 0: a POLYLINE
// with flag 64, its position vertices, and face records of at most four corners (larger faces
// split into a fan whose inner edges are hidden).
#pragma once

#include <vector>

#include "engine/model/curves.h"
#include "engine/model/object.h"

namespace vz::engine::model {

struct MeshData {
  std::vector<Vec3> vertices;
  std::vector<std::vector<int>> faces;  // 0-based vertex indices
};

MeshData ParseMesh(const Object& mesh);

// POLYLINE + VERTEX... + SEQEND carrying `common` (layer, colour, ...) on each record; empty
// when the mesh has no face with three valid corners.
std::vector<Object> PolyfaceFromMesh(const MeshData& mesh, const std::vector<Tag>& common);

}  // namespace vz::engine::model
