// DWG file -> drawing database: the container's objects decoded into the records the DXF
// reader would make for the same drawing (tables, blocks, entities, dictionaries, layouts).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/dwg/dwg_container.h"
#include "engine/model/database.h"

namespace vz::engine::dwg {

struct DwgReadResult {
  model::Database database;
  int damaged = 0;     // objects left out because their data did not decode
  int undecoded = 0;   // objects of types no class names, left out
  int proxies = 0;     // records of classes not decoded, read in the proxy form
  int kept = 0;        // objects of kinds not decoded, kept as data (model::KeptRecord)
};

// Strict (recover false): a damaged object is a DwgError naming the object section and the
// object's offset. Recovering: damaged objects are left out and counted.
DwgReadResult ReadDwgDatabase(std::span<const uint8_t> bytes, const std::string& name,
                              bool recover);

// Builds the database from an already read container.
DwgReadResult BuildDatabase(const DwgContainer& container, bool recover);

// Whether the bytes start like a DWG file ("AC10.." or an older release's magic).
bool LooksLikeDwg(std::span<const uint8_t> bytes);

}  // namespace vz::engine::dwg
