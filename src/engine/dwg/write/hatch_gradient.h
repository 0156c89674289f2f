// Internal: the gradient fill of a HATCH, R2004 on, from its DXF groups (450 and on).
#pragma once

#include "engine/dwg/write/record_writer.h"

namespace vz::engine::dwg::write {

// BL gradient (450), BL reserved (451), BD angle (460), BD shift (461), BL single colour
// (452), BD tint (462), BL colour count (453), per colour BD value (463) and a CMC colour
// (63 index, 421 true colour), then TV name (470). A hatch without them gets no gradient.
void EncodeGradient(RecordWriter& w);

}  // namespace vz::engine::dwg::write
