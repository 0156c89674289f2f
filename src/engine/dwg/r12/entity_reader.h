// Reads the entity records of one section (entities, block entities) into DXF-shaped objects,
// following JUMP records into the extra entities section and back.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/dwg/r12/file_header.h"
#include "engine/model/object.h"

namespace vz::engine::dwg::r12 {

// Table names by index, to turn the records' indexes into names.
struct TableNames {
  std::vector<std::string> layers, ltypes, styles, blocks, appids, dimstyles;
};

struct EntityRecord {
  model::Object object;  // type "LINE", ...; tags as an R12 DXF record has them
  uint8_t type = 0;
  size_t offset = 0;     // file offset of the record
  std::string block_name;  // BLOCK: the name the record carries (R11), if any
};

struct SectionCounts {
  int damaged = 0;    // records left out because they did not decode (recovering only)
  int undecoded = 0;  // records of kinds this reader does not know, left out
};

// Strict (recover false): a record that runs past its section, has a wrong CRC (R11+) or
// names a table record that does not exist is a DwgError naming the section and offset.
// Recovering: such records are skipped and counted; when the record framing itself is lost
// the rest of the section is skipped (counted as one).
std::vector<EntityRecord> ReadEntitySection(std::span<const uint8_t> bytes,
                                            const FileHeader& header, const Section& section,
                                            const TableNames& names, const std::string& file,
                                            bool recover, SectionCounts& counts);

}  // namespace vz::engine::dwg::r12
