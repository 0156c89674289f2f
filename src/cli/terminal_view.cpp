/*
 * Writes each finished row as source:state on the output stream and any error cause after it on
 * the error stream, flushing at once. On a terminal it also draws a one-line progress bar on the
 * error stream. The bar is redrawn only by SetStatusLine and erased before every other write, so
 * rows and messages never land inside it; progress_drawn_ records whether there is a bar to erase.
 */
#include "cli/terminal_view.h"

#include <algorithm>
#include <string_view>

namespace vz::cli {

TerminalView::TerminalView(std::FILE* out, std::FILE* err, bool show_progress)
    : out_(out), err_(err), show_progress_(show_progress) {}

void TerminalView::ClearRows() { sources_.clear(); }

void TerminalView::AddRow(const std::string& source) { sources_.push_back(source); }

void TerminalView::SetRowState(int row, const std::string& state) {
  ClearProgress();
  // at() throws std::out_of_range for a row that AddRow never added.
  std::fprintf(out_, "%s:%s\n", sources_.at(static_cast<size_t>(row)).c_str(), state.c_str());
  std::fflush(out_);
}

void TerminalView::SetRowCause(int row, const std::string& cause) {
  ClearProgress();
  const std::string& source = sources_.at(static_cast<size_t>(row));
  // Engine messages mostly begin with the file's path, which the line already shows.
  std::string_view text = cause;
  // Example: source "/a/b.dwg" with cause "/a/b.dwg: bad header" prints "/a/b.dwg: cause: bad
  // header".
  if (text.starts_with(source + ": ")) text.remove_prefix(source.size() + 2);
  std::fprintf(err_, "%s: cause: %.*s\n", source.c_str(), static_cast<int>(text.size()),
               text.data());
  std::fflush(err_);
}

void TerminalView::SetProgressRange(int minimum, int maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
  position_ = minimum;
}

// Only moves the count; the bar is redrawn when the run sets the status line right after.
void TerminalView::StepProgress() { ++position_; }

void TerminalView::SetProgressPosition(int position) {
  position_ = position;
  ClearProgress();
}

void TerminalView::SetStatusLine(const std::string& text) {
  status_ = text;
  DrawProgress();
}

void TerminalView::ShowMessage(const std::string& text) {
  ClearProgress();
  std::fprintf(err_, "%s\n", text.c_str());
  std::fflush(err_);
}

void TerminalView::ProcessPendingMessages() {
  if (cancel_poll_ && on_cancel_ && cancel_poll_()) on_cancel_();
}

void TerminalView::DrawProgress() {
  // Nothing is drawn until the position has moved past the range start. Example with the run's
  // range 1..10 at position 4: done is 3 and filled is 30*3/10 = 9 marks, shown as 3/10.
  if (!show_progress_ || maximum_ <= 0 || position_ <= minimum_) return;
  constexpr int kWidth = 30;
  const int done = std::min(position_ - minimum_, maximum_);
  const int filled = kWidth * done / maximum_;
  std::string bar(static_cast<size_t>(filled), '#');
  bar.append(static_cast<size_t>(kWidth - filled), '.');
  std::fprintf(err_, "\r[%s] %d/%d  %s\033[K", bar.c_str(), done, maximum_, status_.c_str());
  std::fflush(err_);
  progress_drawn_ = true;
}

void TerminalView::ClearProgress() {
  if (!progress_drawn_) return;
  std::fprintf(err_, "\r\033[K");
  std::fflush(err_);
  progress_drawn_ = false;
}

}  // namespace vz::cli
