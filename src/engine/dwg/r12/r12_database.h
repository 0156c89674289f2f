// DWG files of R2.10 to R12 (AC2.10, AC1001 .. AC1009) -> the drawing database, shaped as our DXF
// reader shapes an R12 DXF of the same drawing (tables, blocks, entities, header), then
// completed to the R13+ structure (handles, block records, layouts) the same way.
#pragma once

#include <span>
#include <string>

#include "engine/dwg/dwg_database.h"

namespace vz::engine::dwg::r12 {

// Strict (recover false): any structure or CRC error is a DwgError naming the section and
// the file offset. Recovering: damaged records are left out and counted in `damaged`;
// an unreadable file header is still an error.
DwgReadResult ReadR12Database(std::span<const uint8_t> bytes, const std::string& file,
                              bool recover);

}  // namespace vz::engine::dwg::r12
