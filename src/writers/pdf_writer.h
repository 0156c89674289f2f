// Exporting the open drawing's active layout to PDF.
#pragma once

#include "writers/output_step.h"

namespace vz::writers {

// Every failure propagates: a PDF that cannot be written ends the run.
void WritePdf(const OutputStep& step);

}  // namespace vz::writers
