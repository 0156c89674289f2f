// Saving the open drawing as DWG or DXF in the release of the chosen row.
#pragma once

#include "writers/output_step.h"

namespace vz::writers {

inline constexpr std::string_view kProblemWithFileConverting = "Problem with file converting";

// Never throws for a failed save: the file's error text says it.
void WriteDwgDxf(const OutputStep& step);

}  // namespace vz::writers
