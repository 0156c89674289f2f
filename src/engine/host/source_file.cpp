// Reading a source file within the host's limits; shared by drawing reading and DWF import.
#include "engine/host/drawing_impl.h"
#include "engine/io/regular_file.h"

namespace vz::engine::host {

std::string ReadSourceFile(const std::string& path, const EngineLimits& limits) {
  try {
    return io::ReadRegularFile(path, limits.max_input_bytes);
  } catch (const io::InputTooLargeError& e) {
    throw LimitError(e.what(), "The file is larger than the input limit of " +
                                   io::DescribeSize(limits.max_input_bytes));
  } catch (const io::InputFileError& e) {
    throw EngineError(e.what());
  }
}

}  // namespace vz::engine::host
