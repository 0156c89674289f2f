#include "convert/conversion_run.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "convert/file_conversion.h"
#include "convert/fpu_control.h"
#include "convert/leftovers.h"
#include "convert/output_naming.h"
#include "convert/run_report.h"
#include "convert/source_files.h"

namespace vz::convert {

namespace {

std::string WrongPart(int wrong) {
  return wrong == 0 ? std::string() : ", " + std::to_string(wrong) + " Wrong Files";
}

// Ends a bracket of the view also when an error passes.
class ScopedUpdate {
 public:
  explicit ScopedUpdate(ConversionView& view) : view_(view) {
    view_.SetBusyCursor(true);
    view_.BeginUpdate();
  }
  ~ScopedUpdate() {
    view_.EndUpdate();
    view_.SetBusyCursor(false);
  }
  ScopedUpdate(const ScopedUpdate&) = delete;
  ScopedUpdate& operator=(const ScopedUpdate&) = delete;

 private:
  ConversionView& view_;
};

}  // namespace

std::string ConvertedStatusLine(int converted, int rows, int wrong) {
  return std::string(kStatusPrefix) + "Converted " + std::to_string(converted) + " Files from " +
         std::to_string(rows) + WrongPart(wrong);
}

std::string CompletedStatusLine(int converted, int rows, int wrong) {
  return std::string(kStatusPrefix) + "Completed " + std::to_string(converted) + " Files from " +
         std::to_string(rows) + WrongPart(wrong);
}

namespace {

// Whether two paths name one file; a path that does not exist yet names none but itself.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  if (std::filesystem::equivalent(a, b, error)) return true;
  const auto clean = [](const std::string& path) {
    std::error_code ignored;
    return std::filesystem::absolute(path, ignored).lexically_normal();
  };
  return clean(a) == clean(b);
}

// The report's text of a row: its state without the space the view's rows begin with.
std::string RecordedState(const std::string& state) {
  return state.starts_with(' ') ? state.substr(1) : state;
}

}  // namespace

struct ConversionRun::Batch {
  const settings::TConversionSettings& settings;
  // The whole selection, whose rows decide the output names, even when this run converts
  // only a part of it.
  std::vector<std::string> sources;
  std::vector<std::string> outputs;
  std::vector<std::optional<GaveWay>> renamed;  // why a row's output gave up its first name
  // The rows this run shows (its part of the selection), in order; the view's row numbers
  // count these.
  std::vector<size_t> shown;
  // Per shown row: the record of an earlier run that converted it already.
  std::vector<std::optional<ReportRecord>> earlier;
  std::unique_ptr<ReportWriter> report;
  bool copy_earlier = false;  // the report is not the file resumed from: carry its records
  int wrong = 0;
  int handled = 0;

  // The state a converted or failed file's row shows.
  std::string StateOf(size_t row, const FileOutcome& outcome) const;
};

ConversionRun::ConversionRun(engine::EngineHostFactory engine_factory,
                             const paths::PathStyle& style)
    : engine_factory_(std::move(engine_factory)), style_(style) {}

void ConversionRun::RunConversion(selection::TIntegerHash& selected,
                                  const settings::TConversionSettings& settings,
                                  ConversionView& view) {
  view.BeginUpdate();
  view.ClearRows();
  view.EndUpdate();
  summary_ = RunSummary{};
  output_dir_ = AddFolderSeparator(settings.OutputDirectory, style_);
  const std::string extension(GetOutputExtension(settings.TargetFormat, settings.DwgDxfVersion));
  if (selected.KeyCount() == 0) return;

  Batch batch{settings, {}, {}, {}, {}, {}, nullptr, false, 0, 0};
  std::string root;
  selected.Restart();
  selected.Next();
  root = std::string(style_.FolderPart(selected.CurrentKey()));
  do {
    const std::string& path = selected.CurrentKey();
    if (settings.PreserveDirectoryStructure) root = UpdateCommonRoot(root, path, style_);
    batch.sources.push_back(path);
  } while (selected.Next());
  for (const auto& source : batch.sources) {
    batch.outputs.push_back(MakeOutputPath(source, root, output_dir_, extension,
                                           settings.PreserveDirectoryStructure, style_));
  }
  const SourceFiles source_files(batch.sources);
  batch.renamed = MakeOutputPathsUnique(
      batch.outputs, style_, [&](const std::string& path) { return source_files.Holds(path); });

  std::vector<std::string> shown_outputs;
  for (size_t row = 0; row < batch.sources.size(); ++row) {
    if (!shard_.Holds(row)) continue;
    batch.shown.push_back(row);
    shown_outputs.push_back(batch.outputs[row]);
  }
  {
    ScopedUpdate update(view);
    for (size_t row : batch.shown) view.AddRow(batch.sources[row]);
  }
  OpenRecords(batch);
  RemoveLeftoversOfEarlierRuns(shown_outputs, style_, !shard_.Whole());

  const int rows = static_cast<int>(batch.shown.size());
  summary_.rows = rows;
  if (rows == 0) {
    view.SetStatusLine(CompletedStatusLine(0, 0, 0));
    return;
  }
  view.SetProgressRange(1, rows);
  view.ProcessPendingMessages();
  cancel_requested_ = false;

  if (jobs_ > 1 && rows > 1) {
    ConvertInParallel(batch, view);
  } else {
    ConvertSequentially(batch, view);
  }

  view.SetProgressPosition(0);
  view.SetStatusLine(CompletedStatusLine(batch.handled - batch.wrong, rows, batch.wrong));
}

std::string DoneState(const std::string& renamed_note, int32_t left_out,
                      const std::string& left_out_cause) {
  std::string notes = renamed_note;
  if (left_out > 0) {
    notes += notes.empty() ? "" : "; ";
    notes += std::to_string(left_out) + (left_out == 1 ? " object" : " objects") + " left out";
    if (!left_out_cause.empty()) notes += ": " + left_out_cause;
  }
  return std::string(kStateDone) + (notes.empty() ? "" : " (" + notes + ")");
}

void ConversionRun::OpenRecords(Batch& batch) {
  batch.earlier.resize(batch.shown.size());
  if (!resume_path_.empty()) {
    std::map<std::string, ReportRecord> records;
    try {
      records = ReadReport(resume_path_);
    } catch (const std::exception& error) {
      throw RunError(std::string("--resume: ") + error.what());
    }
    for (size_t shown = 0; shown < batch.shown.size(); ++shown) {
      const size_t row = batch.shown[shown];
      const auto found = records.find(batch.sources[row]);
      if (found == records.end()) continue;
      if (StillDone(found->second, batch.outputs[row], StampOf(batch.sources[row]))) {
        batch.earlier[shown] = found->second;
      }
    }
  }
  if (!report_path_.empty()) {
    const bool same = !resume_path_.empty() && SameFile(report_path_, resume_path_);
    try {
      batch.report = std::make_unique<ReportWriter>(report_path_, same);
    } catch (const std::exception& error) {
      throw RunError(std::string("--report: ") + error.what());
    }
    batch.copy_earlier = !same;
  }
}

std::string ConversionRun::Batch::StateOf(size_t row, const FileOutcome& outcome) const {
  if (outcome.failure) return std::string(kStateError) + outcome.failure->row_text;
  // A converted row says what the user would otherwise not know: a renamed output, or
  // objects of the drawing that did not come along.
  std::string notes;
  if (const auto& gave_way = renamed[row]) {
    // Rows carry no numbers on screen: name the file whose output took the first name.
    notes = "saved as " + outputs[row] + ": " +
            (gave_way->reason == GaveWay::Reason::kSource
                 ? std::string("the first name is a source of this run")
                 : outputs[gave_way->row] + " is the output of " + sources[gave_way->row]);
  }
  if (!outcome.nothing_drawn.empty()) {
    notes += notes.empty() ? "" : "; ";
    notes += "nothing drawable in the layout: " + outcome.nothing_drawn;
  }
  if (!outcome.damage_note.empty()) {
    notes += notes.empty() ? "" : "; ";
    notes += outcome.damage_note;
  }
  return DoneState(notes, outcome.left_out, outcome.left_out_cause);
}

FileOutcome ConversionRun::ConvertAndRecord(Batch& batch, EngineSession& session, size_t shown) {
  const size_t row = batch.shown[shown];
  const std::string& source = batch.sources[row];
  const std::string& output = batch.outputs[row];
  std::optional<SourceStamp> stamp;
  if (batch.report) stamp = StampOf(source);
  const auto start = std::chrono::steady_clock::now();
  FileOutcome outcome = ConvertFile(session, batch.settings, source, output, output_dir_, style_);
  if (!batch.report || outcome.cancelled) return outcome;

  ReportRecord record;
  record.source = source;
  record.output = output;
  record.state = outcome.failure ? kReportError : kReportDone;
  record.row = RecordedState(batch.StateOf(row, outcome));
  if (outcome.failure) record.cause = outcome.failure->cause;
  record.left_out = outcome.left_out;
  record.ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - start)
                  .count();
  if (stamp) record.source_stamp = *stamp;
  if (!outcome.failure) {
    if (const auto written = StampOf(output)) record.bytes_out = written->bytes;
  }
  try {
    batch.report->Write(record);
  } catch (const std::exception& error) {
    throw RunError(std::string("--report: ") + error.what());
  }
  return outcome;
}

void ConversionRun::ReportOutcome(Batch& batch, ConversionView& view, size_t shown,
                                  const FileOutcome& outcome) {
  const std::string state = batch.StateOf(batch.shown[shown], outcome);
  const std::string cause = outcome.failure ? outcome.failure->cause : std::string();
  ReportRow(batch, view, shown, state, cause, outcome.failure.has_value());
}

void ConversionRun::ReportEarlier(Batch& batch, ConversionView& view, size_t shown) {
  const ReportRecord& record = *batch.earlier[shown];
  if (batch.report && batch.copy_earlier) {
    try {
      batch.report->Write(record);
    } catch (const std::exception& error) {
      throw RunError(std::string("--report: ") + error.what());
    }
  }
  ++summary_.resumed;
  ReportRow(batch, view, shown, " " + (record.row.empty() ? std::string("Done") : record.row), {},
            false);
}

void ConversionRun::ReportRow(Batch& batch, ConversionView& view, size_t shown,
                              const std::string& state, const std::string& cause, bool wrong) {
  const int rows = static_cast<int>(batch.shown.size());
  view.SetRowState(static_cast<int>(shown), state);
  if (!cause.empty()) view.SetRowCause(static_cast<int>(shown), cause);
  if (wrong) ++batch.wrong;
  ++batch.handled;
  summary_.handled = batch.handled;
  summary_.wrong = batch.wrong;
  view.StepProgress();
  view.SetStatusLine(ConvertedStatusLine(batch.handled - batch.wrong, rows, batch.wrong));
  view.ProcessPendingMessages();
}

void ConversionRun::ConvertSequentially(Batch& batch, ConversionView& view) {
  // Declared first so that it is restored last, after the engine is gone.
  ScopedFpuControlWord control_word(kEngineControlWord);
  EngineSession session;
  // While a file is drawn the engine asks now and then whether to stop; the window gets to
  // handle its messages then, so that Back can be clicked while a large drawing is plotted.
  StartEngine(session, engine_factory_, batch.settings, limits_, [this, &view] {
    view.ProcessPendingMessages();
    return cancel_requested_.load();
  });

  for (size_t shown = 0; shown < batch.shown.size(); ++shown) {
    if (cancel_requested_) {
      view.ShowMessage(std::string(kConversionInterrupted));
      break;
    }
    view.MakeRowCurrent(static_cast<int>(shown));
    if (batch.earlier[shown]) {
      ReportEarlier(batch, view, shown);
      continue;
    }
    view.ProcessPendingMessages();
    const FileOutcome outcome = ConvertAndRecord(batch, session, shown);
    if (outcome.cancelled) {
      view.ShowMessage(std::string(kConversionInterrupted));
      break;
    }
    ReportOutcome(batch, view, shown, outcome);
  }
}

void ConversionRun::ConvertInParallel(Batch& batch, ConversionView& view) {
  const size_t rows = batch.shown.size();
  struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::optional<FileOutcome>> outcomes;  // per row, once converted
    size_t next_row = 0;
    int running = 0;
    bool stop = false;
    std::exception_ptr failure;
    std::optional<size_t> failed_row;
  } shared;
  shared.outcomes.resize(rows);

  auto worker = [&] {
    std::optional<size_t> row;
    try {
      ScopedFpuControlWord control_word(kEngineControlWord);
      EngineSession session;
      // Workers must not touch the view: their engines only read the request flag.
      StartEngine(session, engine_factory_, batch.settings, limits_,
                  [this] { return cancel_requested_.load(); });
      for (;;) {
        {
          std::lock_guard lock(shared.mutex);
          while (shared.next_row < rows && batch.earlier[shared.next_row]) ++shared.next_row;
          if (shared.stop || cancel_requested_ || shared.next_row >= rows) break;
          row = shared.next_row++;
        }
        FileOutcome outcome = ConvertAndRecord(batch, session, *row);
        std::lock_guard lock(shared.mutex);
        shared.outcomes[*row] = std::move(outcome);
        row.reset();
        shared.changed.notify_all();
      }
    } catch (...) {
      std::lock_guard lock(shared.mutex);
      if (!shared.failure || (row && (!shared.failed_row || *row < *shared.failed_row))) {
        shared.failure = std::current_exception();
        shared.failed_row = row;
      }
      shared.stop = true;
    }
    std::lock_guard lock(shared.mutex);
    --shared.running;
    shared.changed.notify_all();
  };

  // Workers for the files to convert (those a report lists as done are not); more start when
  // no file has ended for a while and files are waiting.
  std::vector<size_t> to_convert;
  for (size_t row = 0; row < rows; ++row) {
    if (!batch.earlier[row]) to_convert.push_back(row);
  }
  const int most = static_cast<int>(std::min<size_t>(static_cast<size_t>(jobs_), to_convert.size()));
  const int first = WorkersToStart(jobs_, to_convert.size(), files_per_worker_, [&](size_t i) {
    std::error_code error;
    const auto size = std::filesystem::file_size(batch.sources[batch.shown[to_convert[i]]], error);
    return error ? uint64_t{0} : static_cast<uint64_t>(size);
  });
  std::vector<std::thread> threads;
  auto start_worker = [&] {  // under the lock, or before any worker runs
    ++shared.running;
    threads.emplace_back(worker);
  };
  {
    std::lock_guard lock(shared.mutex);
    for (int i = 0; i < std::max(first, 1); ++i) start_worker();
  }
  // Long files hold every worker: one more worker each time no file ends for a while.
  auto files_waiting = [&] {
    size_t next = shared.next_row;
    while (next < rows && batch.earlier[next]) ++next;
    return next < rows && !shared.stop && !cancel_requested_;
  };

  std::exception_ptr failure;
  bool interrupted = false;
  for (size_t row = 0; row < rows; ++row) {
    if (batch.earlier[row]) {
      view.MakeRowCurrent(static_cast<int>(row));
      try {
        ReportEarlier(batch, view, row);
      } catch (...) {
        failure = std::current_exception();
        break;
      }
      continue;
    }
    std::optional<FileOutcome> outcome;
    {
      std::unique_lock lock(shared.mutex);
      auto ready = [&] {
        return shared.outcomes[row].has_value() || shared.running == 0 ||
               (shared.failed_row && *shared.failed_row == row) ||
               (shared.failure && !shared.failed_row);
      };
      while (!ready()) {
        if (shared.changed.wait_for(lock, add_worker_after_) == std::cv_status::timeout &&
            !ready() && static_cast<int>(threads.size()) < most && files_waiting()) {
          start_worker();
        }
      }
      if (shared.outcomes[row]) outcome = std::move(shared.outcomes[row]);
      else failure = shared.failure;
    }
    if (!outcome) {
      interrupted = interrupted || (!failure && cancel_requested_);
      break;
    }
    // A file stopped while it was drawn stays unhandled; files the other workers finished
    // after it still get their rows, as their outputs exist.
    if (outcome->cancelled) {
      interrupted = true;
      continue;
    }
    view.MakeRowCurrent(static_cast<int>(row));
    ReportOutcome(batch, view, row, *outcome);
  }
  if (interrupted && !failure) view.ShowMessage(std::string(kConversionInterrupted));
  {
    std::lock_guard lock(shared.mutex);
    shared.stop = true;
  }
  for (auto& thread : threads) thread.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace vz::convert
