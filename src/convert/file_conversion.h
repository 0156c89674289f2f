// One file of a run: from making its output folder to copying its date.
#pragma once

#include <functional>
#include <string>

#include "settings/conversion_settings.h"
#include "convert/file_failure.h"
#include "engine/api/engine.h"
#include "paths/path_style.h"

namespace vz::convert {

// The engine objects one worker converts with: a host and its application, set up with the
// run's support paths, limits and cancellation check.
struct EngineSession {
  std::unique_ptr<engine::EngineHost> host;
  std::shared_ptr<engine::Application> application;
};

// Creates the host, binds its notifications to handlers that do nothing, hands it the limits,
// the cancellation check (asked while a layout is drawn) and the support paths. Errors
// propagate: they end the run.
void StartEngine(EngineSession& session, const engine::EngineHostFactory& factory,
                 const settings::TConversionSettings& settings, const engine::EngineLimits& limits,
                 std::function<bool()> cancel_check);

// Converts one file into output_path, below the run's output folder `output_dir`. What
// became of the file is in the outcome (OutcomeOfError decides); an error that ends the run
// propagates: the output folder cannot be made, or the engine failed in a way that concerns
// every file.
FileOutcome ConvertFile(EngineSession& session, const settings::TConversionSettings& settings,
                        const std::string& source, const std::string& output_path,
                        const std::string& output_dir, const paths::PathStyle& style);

}  // namespace vz::convert
