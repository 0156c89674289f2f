// TABLEGEOMETRY: per cell of a table (rows times columns) its size with gaps and the place
// and size of each of its contents.
// Reading (bits to DXF-shaped tags) and writing (tags back to bits) side by side.
#include "engine/dwg/kinds/hook_writer.h"
#include "engine/dwg/kinds/kind_codecs.h"
#include "engine/dwg/kinds/tag_builder.h"
#include "engine/dwg/kinds/tag_sequence.h"

namespace vz::engine::dwg {

void DecodeTableGeometry(TagBuilder& o) {
  BitReader& in = o.in();
  Groups(o);
  o.Marker("AcDbTableGeometry");
  o.Int(90, in.BL());
  o.Int(91, in.BL());
  // Each cell takes at least a BL, two BD, a BL: 8 bits.
  const int cells = BoundedCount(in, in.BL(), 8);
  o.Int(92, cells);
  for (int i = 0; i < cells && in.ok(); ++i) {
    o.Int(93, in.BL());
    o.Real(40, in.BD());
    o.Real(41, in.BD());
    o.Handle(330, o.r().Handle());
    const int contents = BoundedCount(in, in.BL(), 16);
    o.Int(94, contents);
    for (int k = 0; k < contents && in.ok(); ++k) {
      o.P3(10, in.BD3());
      o.P3(11, in.BD3());
      for (int code : {43, 44, 45, 46}) o.Real(code, in.BD());
      o.Int(95, in.BL());
    }
  }
}

void write::EncodeTableGeometry(RecordWriter& w) {
  Sequence s(w.tags());
  BitWriter& d = w.data();
  if (!s.SeekTo(90)) {
    for (int i = 0; i < 3; ++i) d.BL(0);
    return;
  }
  d.BL(static_cast<int32_t>(s.Int(90)));
  d.BL(static_cast<int32_t>(s.Int(91)));
  const int64_t cells = s.Int(92);
  d.BL(static_cast<int32_t>(cells));
  for (int64_t i = 0; i < cells; ++i) {
    d.BL(static_cast<int32_t>(s.Int(93)));
    d.BD(s.Real(40));
    d.BD(s.Real(41));
    const uint64_t h = model::ParseHandle(s.Text(330));
    w.Ref(kSoftPointer, w.ctx().Writes(h) ? h : 0);
    const int64_t contents = s.Int(94);
    d.BL(static_cast<int32_t>(contents));
    for (int64_t k = 0; k < contents; ++k) {
      d.BD3(s.P3(10));
      d.BD3(s.P3(11));
      for (int code : {43, 44, 45, 46}) d.BD(s.Real(code));
      d.BL(static_cast<int32_t>(s.Int(95)));
    }
  }
}

}  // namespace vz::engine::dwg
