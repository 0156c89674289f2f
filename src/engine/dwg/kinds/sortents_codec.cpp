// SORTENTSTABLE: the draw order, per entity the handle it sorts by.
// Reading (bits to DXF-shaped tags) and writing (tags back to bits) side by side.
#include <vector>

#include "dwg/kinds/hook_writer.h"
#include "dwg/kinds/kind_codecs.h"
#include "dwg/kinds/tag_builder.h"
#include "dwg/kinds/tag_sequence.h"

namespace vz::engine::dwg {

// Draw order: per entity (handle stream) the handle it sorts by (data stream).
void DecodeSortentsTable(TagBuilder& o) {
  BitReader& in = o.in();
  Groups(o);
  o.Marker("AcDbSortentsTable");
  int64_t n = in.BL();
  if (n < 0 || static_cast<uint64_t>(n) > in.bits_left() / 8) {
    in.Fail("entry count out of range");
    return;
  }
  std::vector<uint64_t> sort(static_cast<size_t>(n));
  for (auto& h : sort) h = AbsoluteHandle(in.H(), o.r().handle());
  o.Handle(330, o.r().Handle());  // the block the order is for
  for (uint64_t h : sort) {
    if (!o.r().ok()) break;
    o.Handle(331, o.r().Handle());
    o.Handle(5, h);
  }
}

void write::EncodeSortentsTable(RecordWriter& w) {
  Sequence s(w.tags());
  const uint64_t block = s.SeekTo(330) ? model::ParseHandle(s.Text(330)) : 0;
  std::vector<std::pair<uint64_t, uint64_t>> entries;
  while (s.SeekTo(331)) {
    const uint64_t entity = model::ParseHandle(s.Text(331));
    const uint64_t sort = s.At(5) ? model::ParseHandle(s.Text(5)) : entity;
    if (entity == 0 || w.ctx().Writes(entity)) entries.emplace_back(entity, sort);
  }
  w.data().BL(static_cast<int32_t>(entries.size()));
  for (const auto& [entity, sort] : entries) w.data().H(0, sort);
  w.Ref(kSoftPointer, w.ctx().Writes(block) ? block : 0);
  for (const auto& [entity, sort] : entries) w.Ref(kSoftPointer, entity);
}

}  // namespace vz::engine::dwg
