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

// What a converted row tells besides " Done".
struct FileNotes {
  int32_t left_out = 0;       // objects of the drawing the engine left out
  std::string nothing_drawn;  // why a plotted output shows nothing; empty when it shows some
  std::string damage_note;    // what a recovering open could not read; empty when read whole
};

// Converts one file into output_path. A failure that belongs to the file is left in
// file_error (empty when the file converted); any other error propagates and ends the run.
FileNotes ConvertFile(EngineSession& session, const app::TConversionSettings& settings,
                 const std::string& source, const std::string& output_path,
                 const paths::PathStyle& style, std::string& file_error);

}  // namespace vz::convert
