// The header variables of R2.10 to R12 at their fixed offsets in the file header, described
// once (name, offset, value kind, DXF group codes), read into the database's header and
// written from it.
#pragma once

#include <span>
#include <string>

#include "engine/dwg/r12/file_header.h"
#include "engine/dwg/r12/write_names.h"
#include "engine/model/database.h"

namespace vz::engine::dwg::r12 {

struct TableNames;

// Variables whose offset lies past the end of this file's header variables are left to the
// defaults the database is completed with.
// Writes the R11/R12 header variables into `area` (the file from its start to the end of the
// header variables, already sized). Variables the drawing lacks get the value a new drawing
// has; offsets between variables hold the values drawings of this release carry there.
void WriteHeaderVariables(const model::Database& db, const WriteNames& names,
                          std::span<uint8_t> area);

// End of the R11/R12 header variables (where their CRC stands).
inline constexpr size_t kR11VariablesEnd = 0x6bd;

void ReadHeaderVariables(std::span<const uint8_t> bytes, const FileHeader& header,
                         const TableNames& names, const std::string& file, model::Database& db);

}  // namespace vz::engine::dwg::r12
