// What a writer works on for one file. A writer lets every failure propagate as an error that
// carries its cause; the run decides what it means (convert/file_failure.h).
#pragma once

#include <memory>
#include <string>

#include "settings/conversion_settings.h"
#include "engine/api/engine.h"

namespace vz::writers {

struct OutputStep {
  engine::Application& application;
  const std::shared_ptr<engine::Drawing>& drawing;
  const std::string& output_path;
  const settings::TConversionSettings& settings;
};

}  // namespace vz::writers
