// Writes DXF-shaped entities (as an R12 DXF has them) as R11/R12 entity records, walking the
// same field lists the reader walks. Entities no R12 record holds, or that name a block the
// file has no definition for, are left out and counted by kind.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/dwg/r12/byte_writer.h"
#include "engine/dwg/r12/write_names.h"
#include "engine/model/object.h"

namespace vz::engine::dwg::r12 {

struct LeftOut {
  std::map<std::string, int> by_kind;  // "3DSOLID" -> 2
  int xdata = 0;                       // records written without their extended data
  int Total() const;
  void Add(const std::string& kind, int n = 1) { by_kind[kind] += n; }
};

class EntityWriter {
 public:
  // `address_base`: what a record's position in `out` adds to form its address (0 for the
  // entities section, whose addresses are file offsets; 0x40000000 less the section start
  // for the block section).
  // `handles`: whether records carry their entity's handle.
  EntityWriter(ByteWriter& out, const WriteNames& names, LeftOut& left_out,
               int64_t address_base, bool handles = true)
      : out_(out), names_(names), left_out_(left_out), address_base_(address_base),
        handles_(handles) {}

  // Writes a list of entities in order (POLYLINE/INSERT with their VERTEX/ATTRIB and SEQEND).
  // `paper`: paper space entities (DXF 67 = 1) are marked as such.
  void Write(const std::vector<model::Object>& list, bool paper);
  // The BLOCK and ENDBLK records around a block's entities; returns the BLOCK's position.
  size_t BlockBegin(const model::Object& begin, const std::string& name);
  void BlockEnd(const model::Object& end);

 private:
  bool Record(const model::Object& o, uint8_t type, bool follows, bool paper);

  ByteWriter& out_;
  const WriteNames& names_;
  LeftOut& left_out_;
  int64_t address_base_;
  bool handles_;
  uint32_t owner_address_ = 0;  // the POLYLINE or INSERT the next SEQEND closes
};

// Extended data (tags 1000 on) in the R11/R12 form; false when an item has no such form
// (an application or layer the file has no table record for, an unknown code).
bool EncodeXData(const std::vector<model::Tag>& tags, size_t begin, const WriteNames& names,
                 std::vector<uint8_t>& out);

}  // namespace vz::engine::dwg::r12
