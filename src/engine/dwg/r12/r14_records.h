// The entity records of R1.4 (AC1.40), described once. The file holds no tables: a fixed
// header (insertion base, extents, limits, drawing modes, the colours of the 128 numbered
// layers) is followed by the records, one after the other without sizes: type (s16, negative:
// deleted), layer number (s16), then the kind's fields. Blocks are defined in line, between a
// BLOCK record and an ENDBLK record; LOAD names a shape file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/dwg/r12/entity_reader.h"
#include "engine/dwg/r12/file_header.h"

namespace vz::engine::dwg::r12 {

enum class R14Value : uint8_t {
  kReal,    // f8
  kAngle,   // f8 radians, kept in degrees
  kPoint2,  // x, y: code, code + 10
  kInt16,   // s16
  kText,    // s16 length + bytes
  kShape,   // s16 shape number, kept as the name (DXF 2)
};

struct R14Field {
  R14Value value;
  int code;
};

struct R14Kind {
  int16_t type;
  const char* name;
  std::span<const R14Field> fields;
};

const R14Kind* FindR14Kind(int16_t type);

constexpr size_t kR14EntitiesBegin = 0x202;  // after the header variables
constexpr size_t kR14LayerColors = 0xc8;     // 128 x s16
constexpr size_t kR14Layers = 128;

// The file header: where the records end, how many there are.
FileHeader ReadR14FileHeader(std::span<const uint8_t> bytes, const std::string& file,
                             bool recover, int& damaged);

// The records in file order (BLOCK and ENDBLK included, deleted ones left out). Strict: an
// unknown record type or a record running past the section is a DwgError; recovering, the
// rest of the section is left out and counted as one.
std::vector<EntityRecord> ReadR14Entities(std::span<const uint8_t> bytes, const FileHeader& header,
                                          const std::string& file, bool recover,
                                          SectionCounts& counts);

}  // namespace vz::engine::dwg::r12
