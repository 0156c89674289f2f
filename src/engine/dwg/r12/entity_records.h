// The entity records of R2.10 to R12, described once: each kind's fields after the common
// part, in file order, with the option bit that says whether a field is present. The reader
// and the writer walk these lists; the writer leaves an optional field out (its bit clear)
// when the record has no value for it or the value every reader assumes without it.
//
// Every record starts with: type (u8; 0x80 set: deleted), entity flags (u8), record size
// (s16, the whole record including type and CRC), layer index (s16), option bits (u16). The
// entity flags say which common fields follow, in this order: 0x40 (R11) an extra flag byte
// (0x02: extended data follows it, u16 size + items; 0x04: a paper space entity, whose viewport
// number, u16, comes last),
// 0x01 colour (u8), 0x02 linetype (u8 before R11, s16 from R11; 0x7FFF by layer, 0x7FFE by
// block), 0x04 elevation (see ElevationRule), 0x08 thickness (f8), 0x20 handle (u8 length +
// big-endian bytes). 0x80: attributes or vertices follow the record.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/dwg/r12/file_header.h"

namespace vz::engine::dwg::r12 {

enum class EntityValue : uint8_t {
  kReal,        // f8
  kAngle,       // f8 radians, kept in degrees
  kPoint2,      // x, y: code, code + 10 (+ code + 20 = the elevation, when one is given)
  kPoint3,      // x, y, z
  kFlatPoint,   // x, y and, unless the record is flat (see ElevationRule), z
  kInt8,        // u8
  kInt16,       // s16
  kText,        // s16 length + bytes
  kBlockIndex,  // s16 index into the BLOCK table, kept as the block name (DXF 2)
  kStyleIndex,  // u8 index into the STYLE table, kept as the style name (DXF 7)
  kAddress,     // u32 address (SEQEND: its owner), not kept
  kEdgeFlags,   // u16 invisible edges (3DFACE), kept as DXF 70
  kDimStyleIndex,  // s16 index into DIMSTYLE, kept as the style name (DXF 3)
};

struct EntityField {
  EntityValue value;
  int code;
  uint16_t option = 0;  // option bit that must be set; 0: always present
  Release since = Release::R2_1;
  Release until = Release::R12;
  double unset = 0;  // optional fields: the value meant when the field is left out
};

// How entity flag 0x04 reads. kValue: one elevation (f8) follows the common fields and gives
// every 2D point its z. kFlat (from R10): flag set, points are 2D; clear, they are 3D. Before
// R10 kFlat records have 2D points whose z, for 3DFACE and 3DLINE, is present per option bit.
enum class ElevationRule : uint8_t { kValue, kFlat };

struct EntityKind {
  uint8_t type;
  const char* name;  // DXF record type
  ElevationRule elevation;
  std::span<const EntityField> fields;
};

// nullptr for unknown types and for JUMP (18), which the section reader follows itself.
const EntityKind* FindEntityKind(uint8_t type);
// The kind an R11/R12 file writes for a DXF record type; nullptr for kinds it has no record for.
const EntityKind* FindEntityKindToWrite(std::string_view name);

constexpr uint8_t kJumpType = 18;
constexpr uint8_t kBlockType = 12;
constexpr uint8_t kEndBlockType = 13;

}  // namespace vz::engine::dwg::r12
