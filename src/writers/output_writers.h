// The output step of one file: the writer of the chosen target format.
#pragma once

#include <memory>
#include <string>

#include "settings/conversion_settings.h"
#include "engine/api/engine.h"

namespace vz::writers {

// Writes the open drawing to output_path in the target format of the settings. Every failure
// propagates with the engine's message.
void WriteOutput(engine::Application& application,
                 const std::shared_ptr<engine::Drawing>& drawing, const std::string& output_path,
                 const settings::TConversionSettings& settings);

}  // namespace vz::writers
