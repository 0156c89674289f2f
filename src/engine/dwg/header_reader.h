// The header variables of a DWG file, read from the start of the header section up to the model
// space extents: those the drawing database and the DXF writer use. The rest keep defaults.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/dwg/dwg_container.h"
#include "engine/model/database.h"

namespace vz::engine::dwg {

// `names` gives table record names by handle (layers, styles, linetypes, dimension styles).
// Returns false (leaving the database's variables as they are) when the bits do not decode.
bool ReadHeaderVariables(const DwgContainer& container,
                         const std::unordered_map<uint64_t, std::string>& names,
                         model::Database& db);

}  // namespace vz::engine::dwg
