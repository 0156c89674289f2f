// The error every DWG reading stage throws: it names the file, the section and the byte offset
// where reading stopped, so a damaged file can be looked at. Offsets are file offsets, except
// in the named sections of R2004 and later (AcDb:Header, AcDb:AcDbObjects, ...), where they
// count into the section's decompressed data.
#pragma once

#include <cstdint>
#include <string>

#include "engine/api/engine_error.h"

namespace vz::engine::dwg {

class DwgError : public EngineError {
 public:
  DwgError(std::string file, std::string section, uint64_t offset, const std::string& what);

  const std::string& file() const { return file_; }
  const std::string& section() const { return section_; }
  uint64_t offset() const { return offset_; }

 private:
  std::string file_;
  std::string section_;
  uint64_t offset_;
};

}  // namespace vz::engine::dwg
