// How one file of a run ended, and the one place that decides what an error raised while a
// file is in hand means: that file's failure (its row reads " ERROR: " and a row text, the
// engine's message goes along as the cause), a stop request, or the end of the whole run.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vz::convert {

inline constexpr std::string_view kProblemWithFileOpening = "Problem with file opening";
inline constexpr std::string_view kProblemWithFileConverting = "Problem with file converting";
inline constexpr std::string_view kProblemWithWritingToDwf = "Problem with writing to DWF";

// An error that ends the whole run: it concerns every file (the engine cannot start, the
// output folder cannot be made).
class RunError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where the file was when the error came: opening (or importing) its source, or writing its
// output (with the rendering setup and the closing of the drawing).
enum class FileStage { kOpening, kWriting };

struct FileFailure {
  std::string row_text;  // what the row says after " ERROR: "
  std::string cause;     // the message behind it, for standard error or the row's tooltip
};

struct FileOutcome {
  std::optional<FileFailure> failure;  // none: converted
  // Stopped on request while the file was in hand: the row is not handled, as the rows after
  // a cancellation are not.
  bool cancelled = false;
  int32_t left_out = 0;        // objects of the drawing that did not come along
  std::string left_out_cause;  // why, e.g. "damaged"
  std::string nothing_drawn;   // why a plotted output shows nothing; empty when it shows some
  std::string damage_note;     // what a recovering open could not read; empty when read whole
};

// The row text of a file whose output failed, by target format: "Problem with file
// converting" for DWG and DXF, "Problem with writing to DWF", and the same form for PDF and
// the images ("Problem with writing to PNG").
std::string WriteFailureText(int32_t target_format);

// The outcome of a file for an error raised at `stage`. Rethrows what ends the run: RunError
// and anything that is not a std::exception. Every other error fails this file only: a limit
// of the engine with a row text naming the limit, any other with the stage's row text.
FileOutcome OutcomeOfError(std::exception_ptr error, FileStage stage, int32_t target_format);

}  // namespace vz::convert
