// CELLSTYLEMAP: the cell styles of a table style (2007 and later files), each with its id,
// class and name.
#include "engine/dwg/kinds/cell_style_codec.h"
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

}  // namespace vz::engine::dwg
