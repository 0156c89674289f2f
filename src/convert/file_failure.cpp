/*
 * Gives a failed file's row text by target format, and sorts an error raised while a file is in
 * hand. OutcomeOfError rethrows the stored exception to match its type. RunError goes on to end
 * the run, and a cancellation marks the file cancelled. A limit error supplies its own summary,
 * and any other std::exception gets the stage's row text. Anything not derived from std::exception
 * is uncaught and propagates.
 */
#include "convert/file_failure.h"

#include <array>
#include <new>

#include "engine/api/engine.h"

namespace vz::convert {

std::string WriteFailureText(int32_t target_format) {
  static constexpr std::array<std::string_view, 8> kTargets{"DWG", "DXF", "DWF", "PDF",
                                                            "JPEG", "BMP", "PNG", "TIFF"};
  if (target_format == 0 || target_format == 1) return std::string(kProblemWithFileConverting);
  if (target_format == 2) return std::string(kProblemWithWritingToDwf);
  // Indexes 3 to 7 are named from the table, e.g. 6 gives "Problem with writing to PNG"; negative
  // or larger values get the generic text below.
  if (target_format > 2 && target_format < static_cast<int32_t>(kTargets.size())) {
    return "Problem with writing to " + std::string(kTargets[static_cast<size_t>(target_format)]);
  }
  return "Problem with writing the output";
}

FileOutcome OutcomeOfError(std::exception_ptr error, FileStage stage, int32_t target_format) {
  const std::string stage_text = stage == FileStage::kOpening ? std::string(kProblemWithFileOpening)
                                                              : WriteFailureText(target_format);
  FileOutcome outcome;
  try {
    std::rethrow_exception(error);
  } catch (const RunError&) {
    // Must precede the std::exception handler, since RunError derives from std::runtime_error and
    // would otherwise become this file's failure.
    throw;
  } catch (const engine::CancelledError&) {
    outcome.cancelled = true;
  } catch (const engine::LimitError& e) {
    outcome.failure = FileFailure{e.summary(), e.what()};
  } catch (const std::bad_alloc&) {
    // The allocation's own message is replaced with a readable cause.
    outcome.failure = FileFailure{stage_text, "not enough memory for this file"};
  } catch (const std::exception& e) {
    outcome.failure = FileFailure{stage_text, e.what()};
  }
  return outcome;
}

}  // namespace vz::convert
