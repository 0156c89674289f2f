// Kinds whose data are a name or nothing: BLOCK, ENDBLK, SEQEND, and dimension styles by
// name and flags where no field description holds.
#include "dwg/kinds/hook_writer.h"
#include "dwg/kinds/kind_codecs.h"
#include "dwg/kinds/tag_builder.h"

namespace vz::engine::dwg {

void DecodeBlock(TagBuilder& o) {
  o.Marker("AcDbBlockBegin");
  o.Str(2, o.TV());
}

void write::EncodeBlock(RecordWriter& w) { w.Text(w.tags().Text(2)); }

void DecodeEndBlk(TagBuilder& o) { o.Marker("AcDbBlockEnd"); }

void write::EncodeNothing(RecordWriter&) {}

void DecodeNothing(TagBuilder&) {}

void DecodeDimStyleName(TagBuilder& o) {
  int flags = TableRecordStart(o, "AcDbDimStyleTableRecord");
  o.Int(70, flags);
}

}  // namespace vz::engine::dwg
