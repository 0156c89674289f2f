// GROUP: description, flags and member entities.
// Reading (bits to DXF-shaped tags) and writing (tags back to bits) side by side.
#include <vector>

#include "dwg/kinds/hook_writer.h"
#include "dwg/kinds/kind_codecs.h"
#include "dwg/kinds/tag_builder.h"

namespace vz::engine::dwg {

using model::Tag;

void DecodeGroup(TagBuilder& o) {
  BitReader& in = o.in();
  Groups(o);
  o.Marker("AcDbGroup");
  o.Str(300, o.TV());
  o.Int(70, in.BS());
  o.Int(71, in.BS());
  int n = BoundedCount(in, in.BL(), 0);
  if (static_cast<uint64_t>(n) > 10000000) in.Fail("entry count out of range");
  for (int i = 0; i < n && o.r().ok() && in.ok(); ++i) o.Handle(340, o.r().Handle());
}

void write::EncodeGroup(RecordWriter& w) {
  TagSource& t = w.tags();
  w.Text(t.Text(300));
  w.data().BS(static_cast<int16_t>(t.Int(70, 0)));
  w.data().BS(static_cast<int16_t>(t.Int(71, 1)));
  std::vector<uint64_t> members;
  for (const Tag* x : t.TakeAll(340)) {
    const uint64_t h = model::ParseHandle(x->text);
    if (w.ctx().Writes(h)) members.push_back(h);
  }
  w.data().BL(static_cast<int32_t>(members.size()));
  for (uint64_t h : members) w.Ref(kSoftPointer, h);
}

}  // namespace vz::engine::dwg
