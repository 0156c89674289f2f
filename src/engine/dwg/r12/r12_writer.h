// The drawing database -> a DWG file of R12 (AC1009), built in memory: the file header with
// the header variables, the entities, the tables, the block entities, an empty extra
// entities section and the trailer, each with its sentinels and CRCs. The drawing is first
// converted as for an R12 DXF (model::Downgrade): lightweight polylines, ellipses, splines,
// multi-line text, hatches and leaders become R12 kinds; one paper space is kept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/model/database.h"

namespace vz::engine::dwg::r12 {

struct R12WriteReport {
  int left_out = 0;     // objects the file does not hold (entities, other layouts' entities)
  std::string details;  // "2 3DSOLID, 1 IMAGE" (empty when nothing was left out)
};

std::vector<uint8_t> WriteR12Dwg(const model::Database& db, R12WriteReport* report = nullptr);

}  // namespace vz::engine::dwg::r12
