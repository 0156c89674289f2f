// Clipping of lines in software, for backends whose format has no clip of its own: a polyline
// is cut where it crosses the boundary of a clip area and only the pieces inside stay.
#pragma once

#include <vector>

#include "engine/render/geometry.h"

namespace vz::engine::render {

// An area given by loops under the even-odd rule, as Canvas::PushClip takes it.
using ClipArea = std::vector<Loop>;

// Whether `p` lies inside the even-odd area of `loops`.
bool InsideArea(Pt p, const ClipArea& area);

// Whether `p` lies inside every area of `clips` (true when there is none).
bool InsideAll(Pt p, const std::vector<ClipArea>& clips);

// The pieces of the polyline (closed: with the segment back to its start) that lie inside
// every area of `clips`, in drawing order. A closed polyline that no boundary cuts and that
// lies inside comes back as one piece ending at its start point.
std::vector<std::vector<Pt>> ClipPolyline(const std::vector<Pt>& points, bool closed,
                                          const std::vector<ClipArea>& clips);

}  // namespace vz::engine::render
