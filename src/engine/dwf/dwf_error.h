// The error every DWF reading and writing stage throws: it names the file, the part of the file
// (the stream, or a package entry) and the byte offset where reading stopped.
#pragma once

#include <cstdint>
#include <string>

#include "engine/api/engine_error.h"

namespace vz::engine::dwf {

class DwfError : public EngineError {
 public:
  DwfError(std::string file, std::string part, uint64_t offset, const std::string& what)
      : EngineError(file + ": " + (part.empty() ? std::string() : part + ", ") + "offset " +
                    std::to_string(offset) + ": " + what),
        file_(std::move(file)),
        part_(std::move(part)),
        offset_(offset) {}

  const std::string& file() const { return file_; }
  const std::string& part() const { return part_; }
  uint64_t offset() const { return offset_; }

 private:
  std::string file_;
  std::string part_;
  uint64_t offset_;
};

}  // namespace vz::engine::dwf
