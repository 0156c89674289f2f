// Drawing database -> DWG file of R13 (AC1012), R14 (AC1014) or R2000 (AC1015), built in
// memory: file header with its section locators, header variables, classes, the objects in
// handle order with their object map, and the preview image.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/model/database.h"

namespace vz::engine::dwg {

struct DwgWriteOptions {
  bool preview = false;  // store a preview image (else an empty one)
  // A BMP (with its file header) to store as the preview; empty: none.
  std::vector<uint8_t> preview_bmp;
};

struct DwgWriteResult {
  std::vector<uint8_t> bytes;
  // Records left out: kinds kept only as data, kinds this writer has no form for in the
  // release, and entities the release cannot hold. By kind.
  std::map<std::string, int> left_out;
  // Objects left out with the record owning them (an extension dictionary and its entries):
  // they hold data of a record counted above, and are not counted again.
  std::map<std::string, int> dependents;
  int LeftOutCount() const;
};

// Whether this writer writes `release` (R13, R14, R2000).
bool WritesDwgRelease(model::Release release);

// Throws EngineError for a release it does not write. The database is not changed.
DwgWriteResult WriteDwg(const model::Database& db, model::Release release,
                        const DwgWriteOptions& options = {});

}  // namespace vz::engine::dwg
