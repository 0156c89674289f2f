// Drawing database -> ASCII DXF of one release (R9, R10, R12, R14, 2000, 2004, 2007; the
// newer releases are written as their own format too).
#pragma once

#include <string>

#include "engine/model/database.h"

namespace vz::engine::dxf {

struct WriteReport {
  int dropped_entities = 0;    // entities the release cannot hold and no conversion keeps
  int converted_entities = 0;  // entities turned into ones the release holds
};

// Writes `db` as it would be saved in `release`. The database is not changed.
std::string WriteDxf(const model::Database& db, model::Release release,
                     WriteReport* report = nullptr);

// Writes to `path`; throws DxfError naming the file when it cannot be written.
void SaveDxf(const model::Database& db, model::Release release, const std::string& path,
             WriteReport* report = nullptr);

}  // namespace vz::engine::dxf
