// The command line: every choice of the wizard as an option, then files and folders.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/conversion_settings.h"
#include "cli/shard_option.h"
#include "convert/shard.h"
#include "engine/api/engine.h"

namespace vz::cli {

// A command line that cannot be run; the message names what is wrong.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CliOptions {
  app::TConversionSettings settings;
  std::vector<std::string> paths;  // files and folders, in the order given
  int jobs = 1;
  engine::EngineLimits limits;  // --max-input-size, --plot-budget
  convert::Shard shard;  // --shard, --shard-count
  std::string report;    // --report FILE
  std::string resume;    // --resume FILE
  bool flush_outputs = true;  // off with --no-sync
  bool help = false;
  bool version = false;
};

// Parses argv (without the program name). Reads --settings and --list files as it meets
// them; throws UsageError for anything it cannot take.
// `env` answers --shard auto (the process's environment when not given).
CliOptions ParseCommandLine(const std::vector<std::string>& args, const EnvLookup& env = {});

std::string HelpText();

}  // namespace vz::cli
