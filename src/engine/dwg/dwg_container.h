// The DWG container below the drawing database: release, code page, the header variables'
// bits, the class list and every object located through the object map, with its raw bits.
// Entity and object decoding walks ObjectRecord::Bytes() with a BitReader.
//
// ReadDwgContainer is strict unless asked to recover: a structure or CRC error anywhere is a
// DwgError naming the file, the section and the offset. Files of R12 and older are recognized and rejected as
// "not supported yet".
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dwg/dwg_error.h"
#include "dwg/dwg_release.h"

namespace vz::engine::dwg {

struct DwgClass {
  int32_t number = 0;        // the object type that instances of this class carry (500+)
  int32_t proxy_flags = 0;   // R13/R14: the class version
  std::string app_name;
  std::string cpp_class_name;
  std::string dxf_name;
  bool was_zombie = false;
  int32_t item_class_id = 0;  // 0x1F2: entities, 0x1F3: objects
  // R2004 and later only.
  int32_t instance_count = 0;
  int32_t dwg_version = 0;
  int32_t maintenance_version = 0;
};

// One object as the object map locates it. Offsets are into DwgContainer::object_stream.
struct ObjectRecord {
  uint64_t handle = 0;        // from the object map; the object's own handle agrees with it
  uint16_t type = 0;          // object type (classes from 500 on)
  uint64_t offset = 0;        // byte offset of the object's size field in the object stream
  uint32_t data_offset = 0;   // bytes from offset to the object data (after MS, and MC R2010+)
  uint32_t size = 0;          // size of the object data in bytes, CRC not included
  // Bit positions within the object data (from data_offset):
  uint64_t main_bits = 0;     // end of the main data = start of the handle stream
  uint64_t handle_bit = 0;    // where the object's own handle starts (after the type)
  // R2007 and later, when the object carries a string stream: its first bit.
  std::optional<uint64_t> string_stream_bit;
};

struct DwgContainer {
  std::string file_name;
  DwgRelease release = DwgRelease::kUnknown;
  std::string version;             // "AC1015"
  uint8_t maintenance_version = 0;
  int code_page = 0;               // DWGCODEPAGE number (30 = ANSI-1252)

  // Header variables: the bits after the size field(s) and before the CRC. For R2007+ the
  // stream holds a string stream and a handle stream too (located like an object's).
  std::vector<uint8_t> header_variables;
  uint64_t header_variables_bits = 0;

  std::vector<DwgClass> classes;

  // The bytes that object offsets point into: the whole file for R13..R2000, the assembled
  // AcDb:AcDbObjects section for R2004 and later.
  std::vector<uint8_t> object_stream;
  std::vector<ObjectRecord> objects;  // in handle order
  // Recovering reads only: records of the object map left out as damaged.
  int damaged_objects = 0;

  // The data store (AcDb:AcDsPrototype_1b, 2013 and later) when the file has one; its
  // damage leaves it out and is told in data_store_error.
  std::vector<uint8_t> data_store;
  std::string data_store_error;

  // Names of the sections found (R2004+), for reports.
  std::vector<std::string> section_names;

  // The object data bytes (size bytes from data_offset) of one record.
  std::span<const uint8_t> Bytes(const ObjectRecord& record) const;
  const DwgClass* FindClass(uint16_t type) const;
  const ObjectRecord* FindObject(uint64_t handle) const;
};

// recover: a damaged object record (its size, checksum or handle) is left out and counted
// instead of being an error; damage to the file's structure is an error either way.
DwgContainer ReadDwgContainer(std::span<const uint8_t> bytes, const std::string& file_name,
                              bool recover = false);

}  // namespace vz::engine::dwg
