// Exporting the open drawing's active layout to PDF.
#pragma once

#include "writers/output_step.h"

namespace vz::writers {

// Every failure propagates with the engine's message.
void WritePdf(const OutputStep& step);

}  // namespace vz::writers
