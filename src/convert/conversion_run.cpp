#include "convert/conversion_run.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "convert/file_conversion.h"
#include "convert/fpu_control.h"
#include "convert/leftovers.h"
#include "convert/output_naming.h"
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

struct ConversionRun::Batch {
  const settings::TConversionSettings& settings;
  std::vector<std::string> sources;
  std::vector<std::string> outputs;
  std::vector<std::optional<GaveWay>> renamed;  // why a row's output gave up its first name
  int wrong = 0;
  int handled = 0;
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

  Batch batch{settings, {}, {}, {}, 0, 0};
  std::string root;
  {
    ScopedUpdate update(view);
    selected.Restart();
    selected.Next();
    root = std::string(style_.FolderPart(selected.CurrentKey()));
    do {
      const std::string& path = selected.CurrentKey();
      if (settings.PreserveDirectoryStructure) root = UpdateCommonRoot(root, path, style_);
      view.AddRow(path);
      batch.sources.push_back(path);
    } while (selected.Next());
  }
  for (const auto& source : batch.sources) {
    batch.outputs.push_back(MakeOutputPath(source, root, output_dir_, extension,
                                           settings.PreserveDirectoryStructure, style_));
  }
  const SourceFiles source_files(batch.sources);
  batch.renamed = MakeOutputPathsUnique(
      batch.outputs, style_, [&](const std::string& path) { return source_files.Holds(path); });
  RemoveLeftoversOfEarlierRuns(batch.outputs, style_);

  const int rows = static_cast<int>(batch.sources.size());
  summary_.rows = rows;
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

void ConversionRun::ReportRow(Batch& batch, ConversionView& view, size_t row,
                              const FileOutcome& outcome) {
  const int rows = static_cast<int>(batch.sources.size());
  if (outcome.failure) {
    view.SetRowState(static_cast<int>(row), std::string(kStateError) + outcome.failure->row_text);
    if (!outcome.failure->cause.empty()) {
      view.SetRowCause(static_cast<int>(row), outcome.failure->cause);
    }
    ++batch.wrong;
  } else {
    // A converted row says what the user would otherwise not know: a renamed output, or
    // objects of the drawing that did not come along.
    std::string renamed;
    if (const auto& gave_way = batch.renamed[row]) {
      // Rows carry no numbers on screen: name the file whose output took the first name.
      renamed = "saved as " + batch.outputs[row] + ": " +
                (gave_way->reason == GaveWay::Reason::kSource
                     ? std::string("the first name is a source of this run")
                     : batch.outputs[gave_way->row] + " is the output of " +
                           batch.sources[gave_way->row]);
    }
    if (!outcome.nothing_drawn.empty()) {
      renamed += renamed.empty() ? "" : "; ";
      renamed += "nothing drawable in the layout: " + outcome.nothing_drawn;
    }
    if (!outcome.damage_note.empty()) {
      renamed += renamed.empty() ? "" : "; ";
      renamed += outcome.damage_note;
    }
    view.SetRowState(static_cast<int>(row),
                     DoneState(renamed, outcome.left_out, outcome.left_out_cause));
  }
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

  for (size_t row = 0; row < batch.sources.size(); ++row) {
    if (cancel_requested_) {
      view.ShowMessage(std::string(kConversionInterrupted));
      break;
    }
    view.MakeRowCurrent(static_cast<int>(row));
    view.ProcessPendingMessages();
    const FileOutcome outcome = ConvertFile(session, batch.settings, batch.sources[row],
                                            batch.outputs[row], output_dir_, style_);
    if (outcome.cancelled) {
      view.ShowMessage(std::string(kConversionInterrupted));
      break;
    }
    ReportRow(batch, view, row, outcome);
  }
}

void ConversionRun::ConvertInParallel(Batch& batch, ConversionView& view) {
  const size_t rows = batch.sources.size();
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
          if (shared.stop || cancel_requested_ || shared.next_row >= rows) break;
          row = shared.next_row++;
        }
        FileOutcome outcome = ConvertFile(session, batch.settings, batch.sources[*row],
                                          batch.outputs[*row], output_dir_, style_);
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

  const int workers = static_cast<int>(std::min<size_t>(static_cast<size_t>(jobs_), rows));
  std::vector<std::thread> threads;
  shared.running = workers;
  for (int i = 0; i < workers; ++i) threads.emplace_back(worker);

  std::exception_ptr failure;
  bool interrupted = false;
  for (size_t row = 0; row < rows; ++row) {
    std::optional<FileOutcome> outcome;
    {
      std::unique_lock lock(shared.mutex);
      shared.changed.wait(lock, [&] {
        return shared.outcomes[row].has_value() || shared.running == 0 ||
               (shared.failed_row && *shared.failed_row == row) ||
               (shared.failure && !shared.failed_row);
      });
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
    ReportRow(batch, view, row, *outcome);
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
