// The run's view on a terminal: a line per finished row on standard output, written through
// at once (also into a file, so that a log of a run that is killed holds every finished
// row); the cause of a row's error on standard error after it; a progress bar and the status
// line on standard error when it is a terminal.
#pragma once

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "convert/conversion_view.h"

namespace vz::cli {

class TerminalView final : public convert::ConversionView {
 public:
  TerminalView(std::FILE* out, std::FILE* err, bool show_progress);

  // Polled between files; returns true once to ask the run to stop.
  void SetCancelPoll(std::function<bool()> poll) { cancel_poll_ = std::move(poll); }
  void SetOnCancel(std::function<void()> on_cancel) { on_cancel_ = std::move(on_cancel); }

  const std::string& StatusLine() const { return status_; }
  int Rows() const { return static_cast<int>(sources_.size()); }

  void ClearRows() override;
  void BeginUpdate() override {}
  void EndUpdate() override {}
  void SetBusyCursor(bool) override {}
  void AddRow(const std::string& source) override;
  void SetRowState(int row, const std::string& state) override;
  void SetRowCause(int row, const std::string& cause) override;
  void MakeRowCurrent(int) override {}
  void SetProgressRange(int minimum, int maximum) override;
  void StepProgress() override;
  void SetProgressPosition(int position) override;
  void SetStatusLine(const std::string& text) override;
  void ShowMessage(const std::string& text) override;
  void ProcessPendingMessages() override;

 private:
  void DrawProgress();
  void ClearProgress();

  std::FILE* out_;
  std::FILE* err_;
  bool show_progress_;
  bool progress_drawn_ = false;
  std::vector<std::string> sources_;
  int minimum_ = 0;
  int maximum_ = 0;
  int position_ = 0;
  std::string status_;
  std::function<bool()> cancel_poll_;
  std::function<void()> on_cancel_;
};

}  // namespace vz::cli
