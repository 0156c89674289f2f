// Internal: one object record being written: its data and handle streams, the common part
// every object and entity starts with, and the tags of the record it is written from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/dwg/write/write_context.h"
#include "engine/model/object.h"

namespace vz::engine::dwg::write {

// The tags of a record taken field by field: each field takes the first tag of its group
// code not taken yet, so values repeated in DXF order come out in file order. Tags of the
// 102 groups and extended data are not offered.
class TagSource {
 public:
  explicit TagSource(const model::Object& o);
  const model::Tag* Take(int code);
  const model::Tag* Peek(int code) const;  // the first with `code`, taken or not
  double Real(int code, double fallback);
  int64_t Int(int code, int64_t fallback);
  std::string Text(int code, std::string fallback = {});
  Point3 P3(int code, Point3 fallback = {});
  Point2 P2(int code, Point2 fallback = {});
  int64_t Flags(int code) const;  // Peek's value, 0 when absent
  size_t Count(int code) const;   // tags with `code` not taken yet
  const std::vector<const model::Tag*>& tags() const { return tags_; }
  // Marks every tag with `code` as taken and returns them.
  std::vector<const model::Tag*> TakeAll(int code);
  // From here on Take looks first in the part after the subclass marker `marker` (when the
  // record has it): a code standing in more than one part (a layout's 1, 70 and 76 in its
  // plot settings and its layout part) is taken from the part the field belongs to, and
  // not from an earlier part that the release leaves a value of unwritten.
  void EnterPart(std::string_view marker);

 private:
  std::vector<const model::Tag*> tags_;
  std::vector<bool> taken_;
  size_t part_begin_ = 0, part_end_ = 0;  // the part entered; empty for none
};

// How an entity or object hangs in the drawing, worked out before it is written.
struct Links {
  bool entity = false;
  int entity_mode = 0;      // entities: 0 owner given, 1 paper space, 2 model space
  uint64_t owner = 0;
  uint64_t prev = 0, next = 0;
  // Polylines and inserts with attributes: their first and last sub-entity and SEQEND.
  uint64_t first = 0, last = 0, seqend = 0;
  std::vector<uint64_t> owned;
  // Block records: their BLOCK and ENDBLK and the BLOCK's record.
  uint64_t block_begin = 0, block_end = 0;
  const model::Object* block = nullptr;
  // Block records: the inserts of their block that the file holds.
  std::vector<uint64_t> inserts;
};

class RecordWriter {
 public:
  RecordWriter(const WriteContext& ctx, const model::Object& o, const Links& links,
               uint16_t type);

  const WriteContext& ctx() const { return ctx_; }
  BitWriter& data() { return data_; }
  TagSource& tags() { return tags_; }
  const model::Object& object() const { return object_; }
  const Links& links() const { return links_; }
  bool AtLeast(Release r) const { return ctx_.AtLeast(r); }
  uint64_t handle() const { return object_.handle; }

  // Writes the common part (handle, extended data, reactors, extension dictionary; for
  // entities the mode, layer, linetype, colour and the rest).
  void Common();
  // A reference in the handle stream.
  void Ref(uint8_t code, uint64_t target) { handles_.H(code, target); }
  // A text: in the data before 2007, from 2007 in the record's string stream.
  void Text(std::string_view utf8);
  // The record: MS size, data and handle streams, CRC.
  std::vector<uint8_t> Finish();

 private:
  void ExtendedData();
  void EntityCommon();
  void XDictionaryFlag();
  void XDictionaryRef();

  const WriteContext& ctx_;
  const model::Object& object_;
  const Links& links_;
  uint16_t type_;
  TagSource tags_;
  BitWriter data_, handles_;
  BitWriter strings_;  // 2007: the texts, closing the data
  bool has_strings_ = false;
  uint64_t size_at_ = 0;  // where the RL of the main data size goes
  std::vector<uint64_t> reactors_;
  uint64_t xdictionary_ = 0;
};

int LineweightIndex(int64_t lineweight);
// The proxy graphics bytes of a record (the 310 tags after its 92), empty when it has none.
std::vector<uint8_t> ProxyGraphicsOf(const model::Object& o);

}  // namespace vz::engine::dwg::write
