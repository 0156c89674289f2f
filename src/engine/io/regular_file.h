// Reading a whole input file (a drawing, a DWF, a picture a drawing references) safely: the
// name may stand for a FIFO, a device or a link to one, and the file may be of any size.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace vz::engine::io {

// 4 GiB: larger than any drawing met in practice, small enough to hold in memory.
inline constexpr uint64_t kDefaultMaxInputBytes = uint64_t{4} << 30;

// A file that was not read; the message names the path and the reason.
class InputFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A regular file larger than the limit it was read with.
class InputTooLargeError : public InputFileError {
 public:
  using InputFileError::InputFileError;
};

// Reads the regular file at `path` (links followed). The file is opened without blocking and
// checked before any byte is read, so a FIFO is refused instead of waiting for a writer and
// a device such as /dev/zero instead of being read until memory runs out. Throws
// InputTooLargeError above `max_bytes` (also when the file grows while it is read) and
// InputFileError for anything else that fails.
std::string ReadRegularFile(const std::string& path, uint64_t max_bytes = kDefaultMaxInputBytes);

// "4 GiB", "1.5 MiB", "700 bytes": a size for messages.
std::string DescribeSize(uint64_t bytes);

}  // namespace vz::engine::io
