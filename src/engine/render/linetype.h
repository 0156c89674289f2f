// Dash patterns of linetypes laid along polylines.
#pragma once

#include <vector>

#include "engine/render/geometry.h"

namespace vz::engine::render {

// Elements in drawing units: > 0 dash, < 0 gap, 0 dot. Empty: continuous.
struct DashPattern {
  std::vector<double> elements;
  double Length() const;
  bool Continuous() const { return elements.empty() || Length() <= 0; }
};

// The drawn pieces of `points` under `pattern` scaled by `scale`. The pattern starts at the
// first point and runs on across vertices. A pattern too fine to show (more than `max_pieces`
// repeats) or a continuous one gives the line unbroken; dots become zero-length pieces.
std::vector<std::vector<Pt>> ApplyDashes(const std::vector<Pt>& points, bool closed,
                                         const DashPattern& pattern, double scale,
                                         size_t max_pieces = 20000);

}  // namespace vz::engine::render
