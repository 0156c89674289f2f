// The pattern lines a HATCH carries (already scaled and turned by the drawing): a family of
// parallel lines per definition line, with its dash elements.
#pragma once

#include <vector>

#include "engine/model/curves.h"
#include "engine/model/object.h"

namespace vz::engine::model {

struct HatchPatternLine {
  double angle = 0;   // radians
  Vec3 base, offset;  // OCS; z unused
  std::vector<double> dashes;  // > 0 dash, < 0 gap, 0 dot; empty: continuous
};

// Empty for solid fills and hatches without definition lines.
struct HatchView;
std::vector<HatchPatternLine> PatternLinesOf(const HatchView& hatch);
std::vector<HatchPatternLine> ParseHatchPattern(const Object& hatch);

// Boundary loops as closed point lists in the OCS, arcs (bulges) sampled within the relative
// chord tolerance.
std::vector<std::vector<Vec3>> HatchLoopPolygons(const HatchBoundaries& b, double relative_tolerance);

}  // namespace vz::engine::model
