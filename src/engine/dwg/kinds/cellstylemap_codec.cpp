// CELLSTYLEMAP: the cell styles of a table style (2007 and later files), each with its id,
// class and name.
// Reading (bits to DXF-shaped tags) and writing (tags back to bits) side by side.
#include "engine/dwg/kinds/cell_style_codec.h"
#include "engine/dwg/kinds/hook_writer.h"
#include "engine/dwg/kinds/kind_codecs.h"

namespace vz::engine::dwg {

void DecodeCellStyleMap(TagBuilder& o) {
  BitReader& in = o.in();
  Groups(o);
  o.Marker("AcDbCellStyleMap");
  const int n = BoundedCount(in, in.BL(), 8);
  o.Int(90, n);
  for (int i = 0; i < n && in.ok(); ++i) CellStyleMapTags(o, ReadCellStyle(o, true));
}

void write::EncodeCellStyleMap(RecordWriter& w) {
  Sequence s(w.tags());
  const int64_t n = s.SeekTo(90) ? s.Int(90) : 0;
  w.data().BL(static_cast<int32_t>(n));
  for (int64_t i = 0; i < n; ++i) WriteCellStyle(w, s);
}

}  // namespace vz::engine::dwg
