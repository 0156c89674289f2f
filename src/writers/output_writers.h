// The output step of one file: the writer of the chosen target format.
#pragma once

#include <memory>
#include <string>

#include "app/conversion_settings.h"
#include "engine/api/engine.h"

namespace vz::writers {

// Writes the open drawing to output_path in the target format of the settings. A failure
// that belongs to the file is left in file_error; any other error propagates.
void WriteOutput(engine::Application& application,
                 const std::shared_ptr<engine::Drawing>& drawing, const std::string& output_path,
                 const app::TConversionSettings& settings, std::string& file_error);

}  // namespace vz::writers
