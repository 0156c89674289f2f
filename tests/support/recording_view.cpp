/*
 * Implements each ConversionView hook by storing what the call set in the public fields and
 * appending a short text for it to events, so a test can check both the final screen state and the
 * order the run used. Rows are addressed by their index in rows, and States and Causes copy one
 * column of that vector into a list in row order.
 */
#include "support/recording_view.h"

#include <stdexcept>

namespace vz::test {

std::vector<std::string> RecordingView::States() const {
  std::vector<std::string> states;
  for (const auto& row : rows) states.push_back(row.state);
  return states;
}

std::vector<std::string> RecordingView::Causes() const {
  std::vector<std::string> causes;
  for (const auto& row : rows) causes.push_back(row.cause);
  return causes;
}

// Only the rows are emptied; events, status lines and messages stay, so a test still sees what the
// run showed before the clear.
void RecordingView::ClearRows() {
  rows.clear();
  events.push_back("ClearRows");
}
void RecordingView::BeginUpdate() {
  ++update_depth;
  events.push_back("BeginUpdate");
}
void RecordingView::EndUpdate() {
  // An EndUpdate with no matching BeginUpdate throws instead of letting update_depth go below
  // zero, so an unbalanced run fails the test.
  if (update_depth == 0) throw std::logic_error("EndUpdate without BeginUpdate");
  --update_depth;
  events.push_back("EndUpdate");
}
void RecordingView::SetBusyCursor(bool value) {
  busy = value;
  events.push_back(value ? "Busy" : "NotBusy");
}
void RecordingView::AddRow(const std::string& source) {
  rows.push_back({source, "", ""});
  events.push_back("AddRow " + source);
}
void RecordingView::SetRowState(int row, const std::string& state) {
  // at() throws std::out_of_range for a row index that AddRow never created, so a run addressing a
  // missing row fails instead of writing past the end.
  rows.at(static_cast<size_t>(row)).state = state;
  events.push_back("State " + std::to_string(row) + state);
}
void RecordingView::SetRowCause(int row, const std::string& cause) {
  rows.at(static_cast<size_t>(row)).cause = cause;
  events.push_back("Cause " + std::to_string(row));
}
void RecordingView::MakeRowCurrent(int row) {
  current_row = row;
  events.push_back("Current " + std::to_string(row));
}
void RecordingView::SetProgressRange(int minimum, int maximum) {
  progress_min = minimum;
  progress_max = maximum;
  // A new range also moves the position back to its minimum: Range 0..5 after five steps leaves
  // progress_position at 0.
  progress_position = minimum;
  events.push_back("Range " + std::to_string(minimum) + ".." + std::to_string(maximum));
}
void RecordingView::StepProgress() {
  ++progress_position;
  events.push_back("Step");
}
void RecordingView::SetProgressPosition(int position) {
  progress_position = position;
  events.push_back("Position " + std::to_string(position));
}
void RecordingView::SetStatusLine(const std::string& text) {
  status_lines.push_back(text);
  events.push_back("Status " + text);
}
void RecordingView::ShowMessage(const std::string& text) {
  messages.push_back(text);
  events.push_back("Message " + text);
}
void RecordingView::ProcessPendingMessages() {
  events.push_back("ProcessMessages");
  // The callback gets the count before it is raised, so the first call passes 0 and a test can act
  // at a chosen point of the run.
  if (on_process_messages) on_process_messages(process_count_);
  ++process_count_;
}

}  // namespace vz::test
