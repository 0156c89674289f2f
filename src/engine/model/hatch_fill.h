// What a HATCH shows, as kinds every release holds: its pattern lines clipped to the boundary
// (LINE, and POINT for dots) or, for a solid fill, SOLID bands covering the area. Coordinates
// are the hatch's OCS at elevation 0, for a block inserted with the hatch's extrusion and
// elevation.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/model/object.h"

namespace vz::engine::model {

// Pattern line families denser than this over the hatch's extent fill the area instead, as the
// plotter draws them.
inline constexpr double kMaxPatternLinesPerFamily = 4000;

// Pattern pieces beyond this many give the fill instead.
inline constexpr size_t kMaxHatchPieces = 50000;

// Records carrying `common` (layer, colour, ...); empty when the hatch has no area.
std::vector<Object> HatchShapes(const Object& hatch, const std::vector<Tag>& common);

}  // namespace vz::engine::model
