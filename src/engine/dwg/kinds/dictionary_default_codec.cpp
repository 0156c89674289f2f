// ACDBDICTIONARYWDFLT: a dictionary and its default entry.
// Reading (bits to DXF-shaped tags) and writing (tags back to bits) side by side.
#include "engine/dwg/kinds/fields_encode.h"
#include "engine/dwg/kinds/hook_writer.h"
#include "engine/dwg/kinds/kind_codecs.h"
#include "engine/dwg/kinds/tag_builder.h"

namespace vz::engine::dwg {

using R = Release;

void DecodeDictionaryWithDefault(TagBuilder& o) {
  WalkFields(o, *FindDwgFields("DICTIONARY", o.r().release()));
  // R13 and R14 repeat the default entry's name after the entries; DXF refers to the entry
  // by its handle only.
  if (!o.AtLeast(R::R2000)) o.TV();
  o.Marker("AcDbDictionaryWithDefault");
  uint64_t fallback = o.r().Handle();
  if (fallback) o.Handle(340, fallback);
}

void write::EncodeDictionaryWithDefault(RecordWriter& w) {
  const DwgKindFields* dict = FindDwgFields("DICTIONARY", w.ctx().release);
  if (dict) EncodeFields(w, *dict);
  // Written from R2000 on only (the kind's first release).
  const uint64_t fallback = model::ParseHandle(w.tags().Text(340));
  w.Ref(kHardPointer, w.ctx().Writes(fallback) ? fallback : 0);
}

}  // namespace vz::engine::dwg
