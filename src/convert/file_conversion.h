// One file of a run: from making its output folder to copying its date.
#pragma once

#include <string>

#include "app/conversion_settings.h"
#include "engine/api/engine.h"
#include "paths/path_style.h"

namespace vz::convert {

// The engine objects one worker converts with: a host and its application, set up with the
// run's support paths.
struct EngineSession {
  std::unique_ptr<engine::EngineHost> host;
  std::shared_ptr<engine::Application> application;
};

// Creates the host, binds its notifications to handlers that do nothing and hands it the
// support paths. Errors propagate: they end the run.
void StartEngine(EngineSession& session, const engine::EngineHostFactory& factory,
                 const app::TConversionSettings& settings);

// Converts one file into output_path. A failure that belongs to the file is left in
// file_error (empty when the file converted); any other error propagates and ends the run.
// Returns how many objects of the drawing the engine left out (0 for a complete drawing);
// damage_note, when given, receives what the engine could not read, in words (empty when
// the file was read whole).
int32_t ConvertFile(EngineSession& session, const app::TConversionSettings& settings,
                 const std::string& source, const std::string& output_path,
                 const paths::PathStyle& style, std::string& file_error,
                 std::string* damage_note = nullptr);

}  // namespace vz::convert
