// The table records of R2.10 to R12: each table's record is described once as a field list
// (walked by the reader and by the writer). Records have a fixed size given by
// the file header; R11/R12 records end in a CRC.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/dwg/r12/byte_writer.h"
#include "engine/dwg/r12/file_header.h"
#include "engine/dwg/r12/write_names.h"
#include "engine/model/object.h"

namespace vz::engine::dwg::r12 {

enum class TableValue : uint8_t {
  kFlags,       // u8, DXF 70; 0x80 marks a deleted record
  kName,        // 32 bytes, NUL-terminated, DXF 2
  kUsed,        // u16 reference count (R11+), not kept
  kInt16,       // s16
  kUInt8,       // u8
  kReal,        // f8
  kAngle,       // f8 radians, kept in degrees
  kPoint2,      // 2 x f8: code, code + 10
  kPoint3,      // 3 x f8: code, code + 10, code + 20
  kText16,      // 16 bytes, NUL-terminated
  kText33,      // 33 bytes, NUL-terminated
  kText48,      // 48 bytes, NUL-terminated
  kText64,      // 64 bytes, NUL-terminated
  kLtypeIndex,  // s16 index into LTYPE, kept as the name (DXF 6)
  kDashes,      // 12 x f8, the first DXF 73 of them kept as 49
  kAddress,     // u32 section-relative address (BLOCK: its BLOCK entity)
  kReserved,    // u32 not kept; written as 0xFFFFFFFF
};

struct TableField {
  TableValue value;
  int code;                                   // DXF group code (0: not kept)
  Release since = Release::R2_1;        // first generation that has the field
  double fallback = 0;  // written when the record has no value (for points: the last axis)
};

struct TableRecordKind {
  const char* table;  // "LAYER"
  std::span<const TableField> fields;
};

const TableRecordKind* FindTableRecordKind(const std::string& table);

// Bytes the described fields take in one record of this generation (CRC not included).
size_t FieldBytes(const TableRecordKind& kind, Release release);

// One table record as read: the DXF-shaped object and the fields the reader needs later.
struct TableRecord {
  model::Object object;  // type = table name; tags: 2 name, 70 flags, ...
  std::string name;
  int flags = 0;
  uint32_t address = 0;  // BLOCK only
  int ltype_index = -1;  // LAYER only: resolved to a name (DXF 6) once LTYPE is read
  bool deleted = false;
};

// Reads every record of one table. Strict: a record that does not fit its size, or (R11+)
// whose CRC is wrong, is a DwgError. Recovering: such a record is counted in `damaged` and
// kept as a placeholder (deleted), so that indexes into the table stay right.
// Writes one R11/R12 record of `kind` from a DXF-shaped table entry (either shape: with or
// without subclass markers), followed by its CRC. `address` is the BLOCK record's address.
// `written_name`: the record's name as the table holds it (see NameIndex); empty: the entry's
// name, cut to fit.
void WriteTableRecord(ByteWriter& out, const model::Object& entry, const TableRecordKind& kind,
                      const WriteNames& names, uint32_t address = 0,
                      std::string_view written_name = {});

std::vector<TableRecord> ReadTable(std::span<const uint8_t> bytes, const FileHeader& header,
                                   const TableLocation& table, const std::string& file,
                                   bool recover, int& damaged);

}  // namespace vz::engine::dwg::r12
