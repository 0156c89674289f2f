// DXF file -> drawing database (ASCII or binary, every release from R9 to 2018).
#pragma once

#include <string>
#include <string_view>

#include "engine/io/regular_file.h"
#include "engine/model/database.h"

namespace vz::engine::dxf {

struct ReadOptions {
  // Recovering read: damaged records are skipped (and counted) instead of failing the file.
  bool recover = false;
};

struct ReadResult {
  model::Database database;
  int skipped_records = 0;  // damaged records left out by a recovering read
  // What a recovering read could not read, for the user ("the file ends early at line 812;
  // unreadable data at line 40"); empty when the file was read whole. Records lost with such
  // data cannot be counted, so this says what the count cannot.
  std::string damage;
};

// `name` is the file name used in error messages. Throws DxfError on damage (strict read) or
// when nothing usable is left (recovering read).
ReadResult ReadDxf(std::string_view data, const std::string& name, const ReadOptions& options);

// Reads the whole regular file (io::ReadRegularFile); throws DxfError naming the file when it
// cannot be read, is not a regular file or is larger than max_bytes.
std::string ReadFileBytes(const std::string& path,
                          uint64_t max_bytes = io::kDefaultMaxInputBytes);

}  // namespace vz::engine::dxf
