// ACDBDICTIONARYWDFLT: a dictionary and its default entry.
// Reading (bits to DXF-shaped tags) and writing (tags back to bits) side by side.
#include "dwg/kinds/fields_encode.h"
#include "dwg/kinds/hook_writer.h"
#include "dwg/kinds/kind_codecs.h"
#include "dwg/kinds/tag_builder.h"

namespace vz::engine::dwg {

using R = DwgRelease;

void DecodeDictionaryWithDefault(TagBuilder& o) {
  // R13 and R14 hold more than a dictionary and its default here (not known yet).
  if (!o.AtLeast(R::kR2000)) {
    o.d().unsupported = true;
    return;
  }
  WalkFields(o, *FindDwgFields("DICTIONARY", o.r().release()));
  o.Marker("AcDbDictionaryWithDefault");
  uint64_t fallback = o.r().Handle();
  if (fallback) o.Handle(340, fallback);
}

void write::EncodeDictionaryWithDefault(RecordWriter& w) {
  const DwgKindFields* dict = FindDwgFields("DICTIONARY", w.ctx().release);
  if (dict) EncodeFields(w, *dict);
  const uint64_t fallback = model::ParseHandle(w.tags().Text(340));
  w.Ref(kHardPointer, w.ctx().Writes(fallback) ? fallback : 0);
}

}  // namespace vz::engine::dwg
