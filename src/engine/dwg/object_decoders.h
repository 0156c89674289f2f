// Decoding one DWG object record into the tags of its kind, as the DXF reader would hold it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/dwg/object_reader.h"
#include "engine/model/object.h"

namespace vz::engine::dwg {

struct DecodedObject {
  model::Object object;
  CommonData common;
  bool entity = false;
  // Tags whose text is the name of the table record with this handle, filled in later.
  std::vector<std::pair<size_t, uint64_t>> name_refs;
  // An entity's colour-book colour: where its true colour (420) and name (430) go, taken
  // from the DBCOLOR with this handle later; the two tags are left out when there is none.
  std::pair<size_t, uint64_t> book_colour_ref{0, 0};
  // Block records: their BLOCK and ENDBLK; R13-R2000 chains and R2004+ owned lists.
  uint64_t block_begin = 0, block_end = 0, first_entity = 0, last_entity = 0;
  // A valid record in a form this reader does not decode yet (left out, not damage).
  bool unsupported = false;
  std::vector<uint64_t> owned;  // also the vertices and attributes of polylines and inserts
  int block_flags = 0;
  Point3 base;
  std::string xref_path;
  // Bits of the main data left after decoding (a few bits of padding at most when every
  // field was read as stored); for checking decoders against files.
  int64_t data_bits_left = 0;
};

// The record type name of a DWG object type ("LINE"), from the class list for 500 and up;
// empty for types this reader does not know.
std::string TypeName(const DwgContainer& container, uint16_t type);

// Whether `type_name` is decoded by DecodeObject.
bool IsDecodedKind(const std::string& type_name);

// Reads the common part of `record` (entity or object by its type) into `out`, with its handle
// and owner; false with the cause when the part is damaged or names another handle.
bool ReadCommonPart(ObjectReader& reader, const DwgContainer& container,
                    const ObjectRecord& record, DecodedObject& out, std::string* error);

// A record of a kind (or a form) this reader does not decode, kept as data: its common part
// (owner, reactors, extension dictionary; for entities the layer and other properties) read,
// its bytes kept for a DWG writer. Returns false with *error set when even the common part
// does not decode.
bool KeepAsData(const DwgContainer& container, const ObjectRecord& record,
                const std::string& type_name, DecodedObject& out, std::string* error);

// A record of a class this reader does not decode (type 500 and up), or a proxy record, in
// the proxy form: ACAD_PROXY_ENTITY / ACAD_PROXY_OBJECT tags with the entity's proxy graphics,
// the record's data bits and object ids; 91 holds the file's class number. Returns false
// with *error set when its common part does not decode.
bool DecodeAsProxy(const DwgContainer& container, const ObjectRecord& record,
                   const std::string& type_name, DecodedObject& out, std::string* error);

// Whether a record of `type_name` with the object type `type` is read in the proxy form when
// it is not decoded.
bool CarriedAsProxy(const std::string& type_name, uint16_t type);

// Decodes the record; returns false with *error set when its data do not decode.
bool DecodeObject(const DwgContainer& container, const ObjectRecord& record,
                  const std::string& type_name, DecodedObject& out, std::string* error);

}  // namespace vz::engine::dwg
