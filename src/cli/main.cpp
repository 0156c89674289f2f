// vuzuzavarid-cli: the conversion run without a window.
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/no_files_reason.h"
#include "cli/terminal_view.h"
#include "convert/conversion_run.h"
#include "engine/api/engine.h"
#include "engine/io/heap_reuse.h"
#include "engine/io/temporary_file.h"
#include "selection/extension_mask.h"
#include "selection/file_adder.h"
#include "selection/hashes.h"

namespace {

constexpr int kExitConverted = 0;
constexpr int kExitSomeFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitRunError = 3;

volatile std::sig_atomic_t g_interrupted = 0;
// The run's request flag: set straight from the handler, so that the engine stops the file
// it is drawing (the view's poll between files would only stop before the next one).
std::atomic<bool>* g_cancel_flag = nullptr;

void OnInterrupt(int) {
  g_interrupted = 1;
  if (g_cancel_flag != nullptr) g_cancel_flag->store(true);
  std::signal(SIGINT, SIG_DFL);  // a second Ctrl-C ends the program at once
}

// Named paths become absolute and lexically clean, so rows show full paths and no ".." can
// carry an output outside the output folder.
std::string CleanPath(const std::string& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return path;
  return absolute.lexically_normal().string();
}

int Run(const vz::cli::CliOptions& options) {
  using vz::selection::TIntegerHash;
  const auto& settings = options.settings;

  TIntegerHash selected;
  const TIntegerHash icons = vz::selection::MakeExtensionIcons([](std::string_view) { return 0; });
  vz::selection::FileAdder adder(selected, icons, vz::settings::InputFileMask(settings.InputFormat));
  // Outputs of earlier runs into a folder below a searched one are not taken as sources.
  adder.SetSkippedFolder(settings.OutputDirectory);
  for (const auto& path : options.paths) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
      std::fprintf(stderr, "vuzuzavarid-cli: warning: no such file or folder: %s\n", path.c_str());
    }
    adder.AddPath(CleanPath(path));
  }

  vz::cli::TerminalView view(stdout, stderr, ::isatty(STDERR_FILENO) != 0);
  vz::convert::ConversionRun run(vz::engine::CreateEngineHost);
  run.SetJobs(options.jobs);
  run.SetLimits(options.limits);
  vz::engine::io::SetFlushBeforeRename(options.flush_outputs);
  run.SetShard(options.shard);
  run.SetReport(options.report);
  run.SetResume(options.resume);
  view.SetCancelPoll([] { return g_interrupted != 0; });
  view.SetOnCancel([&run] { run.RequestCancel(); });
  static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
  g_cancel_flag = &run.CancelFlag();
  std::signal(SIGINT, OnInterrupt);

  if (selected.KeyCount() == 0) {
    std::printf("Conversion Status: No Files to Convert\n");
    const std::string reason = vz::cli::NoFilesReason(options.paths, settings.InputFormat);
    if (!reason.empty()) std::fprintf(stderr, "vuzuzavarid-cli: %s\n", reason.c_str());
    return kExitSomeFailed;
  }
  try {
    run.RunConversion(selected, settings, view);
  } catch (const std::exception& error) {
    g_cancel_flag = nullptr;
    std::fflush(stdout);
    std::fprintf(stderr, "vuzuzavarid-cli: error: %s\n", error.what());
    return kExitRunError;
  }
  g_cancel_flag = nullptr;
  std::printf("%s\n", view.StatusLine().c_str());
  std::printf("Output folder: %s\n", run.OutputDir().c_str());
  const auto& summary = run.Summary();
  if (summary.resumed > 0) {
    std::fprintf(stderr, "vuzuzavarid-cli: %d of %d files skipped: %s lists them as done\n",
                 summary.resumed, summary.rows, options.resume.c_str());
  }
  // A part of a run may hold no file when there are more parts than files.
  if (summary.rows == 0 && !options.shard.Whole()) return kExitConverted;
  return summary.AllConverted() ? kExitConverted : kExitSomeFailed;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    // Nothing asked: how to ask, rather than the first thing missing.
    std::fputs(vz::cli::HelpText().c_str(), stderr);
    return kExitUsage;
  }
  vz::cli::CliOptions options;
  try {
    options = vz::cli::ParseCommandLine(args);
    if (options.help) {
      std::fputs(vz::cli::HelpText().c_str(), stdout);
      return kExitConverted;
    }
    if (options.version) {
      std::printf("vuzuzavarid-cli %s\n", VZ_VERSION);
      return kExitConverted;
    }
    if (options.settings.OutputDirectory.empty()) {
      throw vz::cli::UsageError("no output folder: give --output DIR");
    }
    if (options.paths.empty()) throw vz::cli::UsageError("no files or folders to convert");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vuzuzavarid-cli: %s\nTry 'vuzuzavarid-cli --help'.\n", error.what());
    return kExitUsage;
  }
  vz::engine::io::KeepFreedMemoryForReuse();
  return Run(options);
}
