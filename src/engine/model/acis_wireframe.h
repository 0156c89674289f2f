// The edges of solid-modeler data as 3D polylines: straight edges, circular and elliptic
// arcs, and edges on B-spline curves, placed by the transform of the body that owns them.
#pragma once

#include <vector>

#include "engine/model/acis_records.h"
#include "engine/model/curves.h"

namespace vz::engine::model::acis {

struct Wireframe {
  std::vector<std::vector<Vec3>> edges;
  size_t skipped = 0;  // edges whose curve or vertices could not be read
};

// `tolerance`: the chord tolerance of curved edges in drawing units (<= 0: a relative one).
Wireframe EdgesOf(const Records& data, double tolerance);

}  // namespace vz::engine::model::acis
