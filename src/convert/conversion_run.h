// The batch driver: turns the selection set into the conversion list, starts the engine once
// per run (once per worker with several jobs), converts the files in row order and reports
// every row's state, the progress and the status line to a view.
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>

#include "settings/conversion_settings.h"
#include "convert/conversion_view.h"
#include "convert/file_failure.h"
#include "convert/shard.h"
#include "convert/worker_count.h"
#include "engine/api/engine.h"
#include "paths/path_style.h"
#include "selection/hashes.h"

namespace vz::convert {

struct EngineSession;

inline constexpr std::string_view kConversionInterrupted = "Conversion interrupt by user";
inline constexpr std::string_view kUnableToCreateDirectory = "Unable to create directory";
inline constexpr std::string_view kStatusPrefix = "Conversion Status: ";
inline constexpr std::string_view kStateDone = " Done";
inline constexpr std::string_view kStateError = " ERROR: ";

// What the last run did, for callers that report it beyond the view (the command line).
struct RunSummary {
  int rows = 0;
  int handled = 0;  // rows that got a state
  int wrong = 0;    // rows in error
  int resumed = 0;  // rows an earlier run's report lists as done, not converted again
  bool AllConverted() const { return rows > 0 && handled == rows && wrong == 0; }
};

class ConversionRun {
 public:
  explicit ConversionRun(engine::EngineHostFactory engine_factory,
                         const paths::PathStyle& style = paths::PathStyle::Native());

  // Files converted at once, each worker with its own engine host; rows are still reported in
  // row order. 1 (the default) converts on the calling thread.
  // A small batch starts fewer workers (see worker_count.h); more start when no file has
  // ended for a while and files are waiting.
  void SetJobs(int jobs) { jobs_ = jobs < 1 ? 1 : jobs; }
  // The work units each worker is started for (worker_count.h); 1 starts a worker per job.
  void SetFilesPerWorker(int files) { files_per_worker_ = files < 1 ? 1 : files; }
  // How long no file may end, with files waiting, before one more worker starts.
  void SetAddWorkerAfter(std::chrono::milliseconds wait) { add_worker_after_ = wait; }
  // The engine's limits for every file of later runs (input size, plot budget).
  void SetLimits(const engine::EngineLimits& limits) { limits_ = limits; }
  // Converts only this part of the selection. Output names are still decided over the whole
  // selection, so the parts together give exactly the outputs and rows of one run.
  void SetShard(const Shard& shard) { shard_ = shard; }
  // Writes a report line for every file as it ends (empty: none).
  void SetReport(const std::string& path) { report_path_ = path; }
  // Skips the files this report lists as done, with their earlier rows (empty: none). When
  // the report of the run is the same file, its lines are added after the earlier ones.
  void SetResume(const std::string& path) { resume_path_ = path; }

  // One run over the selection set. Returns when the last row is handled or a cancellation
  // was met; an error that ends the run propagates once the engine is shut down.
  void RunConversion(selection::TIntegerHash& selected, const settings::TConversionSettings& settings,
                     ConversionView& view);

  // Asks the run to stop (the wizard's Back, Ctrl-C on the command line): before the next
  // file, and the file in hand as soon as the engine asks while drawing it. That file's row
  // is then left unhandled, as the rows after it are.
  void RequestCancel() { cancel_requested_ = true; }
  bool CancelRequested() const { return cancel_requested_; }
  // The request flag itself, which a signal handler may set (a lock-free atomic).
  std::atomic<bool>& CancelFlag() { return cancel_requested_; }

  // The output folder of the last run, ending in a separator (empty when none was given).
  const std::string& OutputDir() const { return output_dir_; }
  const RunSummary& Summary() const { return summary_; }

 private:
  struct Batch;
  void ConvertSequentially(Batch& batch, ConversionView& view);
  void ConvertInParallel(Batch& batch, ConversionView& view);
  void OpenRecords(Batch& batch);
  void ReportOutcome(Batch& batch, ConversionView& view, size_t shown, const FileOutcome& outcome);
  void ReportEarlier(Batch& batch, ConversionView& view, size_t shown);
  void ReportRow(Batch& batch, ConversionView& view, size_t shown, const std::string& state,
                 const std::string& cause, bool wrong);
  FileOutcome ConvertAndRecord(Batch& batch, EngineSession& session, size_t shown);

  engine::EngineHostFactory engine_factory_;
  const paths::PathStyle& style_;
  int jobs_ = 1;
  int files_per_worker_ = kDefaultFilesPerWorker;
  std::chrono::milliseconds add_worker_after_{1000};
  engine::EngineLimits limits_;
  Shard shard_;
  std::string report_path_;
  std::string resume_path_;
  std::atomic<bool> cancel_requested_{false};
  std::string output_dir_;
  RunSummary summary_;
};

// The status line after a file and at the end of the run.
std::string ConvertedStatusLine(int converted, int rows, int wrong);
std::string CompletedStatusLine(int converted, int rows, int wrong);
// The state of a converted row: " Done", with notes in brackets on a renamed output and on
// objects left out ("1 object left out: damaged").
std::string DoneState(const std::string& renamed_note, int32_t left_out,
                      const std::string& left_out_cause);

}  // namespace vz::convert
