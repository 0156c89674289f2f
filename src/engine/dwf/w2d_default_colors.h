// The default W2D colour map (256 entries).
#pragma once

#include <iterator>
#include <vector>

#include "engine/dwf/w2d_record.h"

namespace vz::engine::dwf {

std::vector<Rgba> DefaultW2dColorMap();

}  // namespace vz::engine::dwf
