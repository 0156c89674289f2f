// Exporting the open drawing's active layout to DWF.
#pragma once

#include <memory>

#include "writers/output_step.h"

namespace vz::writers {

// The DWF version and encoding codes the export object takes, from the settings' radio items;
// an item outside the lists gives 0.
int32_t DwfVersionCode(int32_t version_item);
int32_t DwfFormatCode(int32_t format_item);

// The page description every DWF carries (no setting chooses these texts).
inline constexpr const char* kDwfPageAuthor = "Vantor DWF Converter";
inline constexpr const char* kDwfPageComments = "none";
inline constexpr const char* kDwfPageSubject = "dwf export  ";

// Every failure propagates with the engine's message. `background` is the colour object of
// the rendering setup.
void WriteDwf(const OutputStep& step, const std::shared_ptr<engine::Color>& background);

}  // namespace vz::writers
