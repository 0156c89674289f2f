// What the conversion run shows: the conversion list, the progress bar, the status line and
// message boxes. The desktop status page and the command line each implement it.
#pragma once

#include <string>

namespace vz::convert {

class ConversionView {
 public:
  virtual ~ConversionView() = default;

  // Deletes every row and sizes the two columns ("File Names", "State").
  virtual void ClearRows() = 0;
  // Brackets a batch of row changes shown at once at its end.
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
  virtual void SetBusyCursor(bool busy) = 0;
  // Appends a row with the source path and an empty state.
  virtual void AddRow(const std::string& source) = 0;
  virtual void SetRowState(int row, const std::string& state) = 0;
  // The cause behind a row's error state (the engine's message), given after the state: the
  // command line prints it on standard error, the desktop shows it as the state's tooltip.
  virtual void SetRowCause(int row, const std::string& cause) = 0;
  // Moves the focus and the selection to the row and scrolls it into view.
  virtual void MakeRowCurrent(int row) = 0;
  virtual void SetProgressRange(int minimum, int maximum) = 0;
  virtual void StepProgress() = 0;
  virtual void SetProgressPosition(int position) = 0;
  virtual void SetStatusLine(const std::string& text) = 0;
  // A message box with an OK button.
  virtual void ShowMessage(const std::string& text) = 0;
  // Lets the window handle what is pending (clicks on Back, repaints); the run calls it only
  // between files.
  virtual void ProcessPendingMessages() = 0;
};

}  // namespace vz::convert
