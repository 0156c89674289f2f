// The header variables of R2.10 to R12 at their fixed offsets in the file header, described
// once (name, offset, value kind, DXF group codes) and read into the database's header.
#pragma once

#include <span>
#include <string>

#include "dwg/r12/file_header.h"
#include "engine/model/database.h"

namespace vz::engine::dwg::r12 {

struct TableNames;

// Variables whose offset lies past the end of this file's header variables are left to the
// defaults the database is completed with.
void ReadHeaderVariables(std::span<const uint8_t> bytes, const FileHeader& header,
                         const TableNames& names, const std::string& file, model::Database& db);

}  // namespace vz::engine::dwg::r12
