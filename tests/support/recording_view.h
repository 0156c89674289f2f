// A conversion view that records what the run showed, for tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "convert/conversion_view.h"

namespace vz::test {

class RecordingView final : public convert::ConversionView {
 public:
  struct Row {
    std::string source;
    std::string state;
    std::string cause;
  };

  std::vector<Row> rows;
  std::vector<std::string> status_lines;  // every status line set, in order
  std::vector<std::string> messages;      // message boxes
  std::vector<std::string> events;        // every call, in order ("AddRow", "Step", ...)
  int progress_min = 0;
  int progress_max = 0;
  int progress_position = -1;  // -1 until the run sets it
  int update_depth = 0;
  bool busy = false;
  int current_row = -1;
  // Called at every "process pending messages" with its 0-based count.
  std::function<void(int)> on_process_messages;

  std::vector<std::string> States() const;
  std::vector<std::string> Causes() const;

  void ClearRows() override;
  void BeginUpdate() override;
  void EndUpdate() override;
  void SetBusyCursor(bool value) override;
  void AddRow(const std::string& source) override;
  void SetRowState(int row, const std::string& state) override;
  void SetRowCause(int row, const std::string& cause) override;
  void MakeRowCurrent(int row) override;
  void SetProgressRange(int minimum, int maximum) override;
  void StepProgress() override;
  void SetProgressPosition(int position) override;
  void SetStatusLine(const std::string& text) override;
  void ShowMessage(const std::string& text) override;
  void ProcessPendingMessages() override;

 private:
  int process_count_ = 0;
};

}  // namespace vz::test
