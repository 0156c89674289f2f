/*
 * Formats DWG read errors so the message names the file, the section and the byte offset in hex,
 * and keeps those three for callers to query.
 */
#include "engine/dwg/dwg_error.h"

#include <cstdio>

namespace vz::engine::dwg {

namespace {

std::string Describe(const std::string& file, const std::string& section, uint64_t offset,
                     const std::string& what) {
  char where[40];
  std::snprintf(where, sizeof where, "0x%llx", static_cast<unsigned long long>(offset));
  return file + ": " + section + " at offset " + where + ": " + what;
}

}  // namespace

// Describe reads file and section before the members move them, since the base class is built
// before any member.
DwgError::DwgError(std::string file, std::string section, uint64_t offset,
                   const std::string& what)
    : EngineError(Describe(file, section, offset, what)),
      file_(std::move(file)),
      section_(std::move(section)),
      offset_(offset) {}

}  // namespace vz::engine::dwg
