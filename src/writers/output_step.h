// What a writer works on for one file, and how it reports that file's failure.
#pragma once

#include <memory>
#include <string>

#include "app/conversion_settings.h"
#include "engine/api/engine.h"

namespace vz::writers {

struct OutputStep {
  engine::Application& application;
  const std::shared_ptr<engine::Drawing>& drawing;
  const std::string& output_path;
  const app::TConversionSettings& settings;
  // Set to a message when this file fails; the run then goes on with the next file.
  std::string& file_error;
};

}  // namespace vz::writers
