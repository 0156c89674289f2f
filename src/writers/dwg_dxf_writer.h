// Saving the open drawing as DWG or DXF in the release of the chosen row.
#pragma once

#include "writers/output_step.h"

namespace vz::writers {

// A failed save propagates with the engine's message.
void WriteDwgDxf(const OutputStep& step);

}  // namespace vz::writers
