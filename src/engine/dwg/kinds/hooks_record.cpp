// Hooks of every object and table record: the groups and subclass marker an object starts with, and
// a table record's name and flags.
// Each hook's reading (bits to DXF-shaped tags) and writing (tags back to bits) side by side.
#include <string>

#include "engine/dwg/kinds/hook_codecs.h"
#include "engine/dwg/kinds/hook_writer.h"
#include "engine/dwg/kinds/tag_builder.h"

namespace vz::engine::dwg {

using R = Release;

void write::TableEntryStart(RecordWriter& w, int flags, const std::string& name) {
  w.Text(name);
  // From 2007 there is no xref index, and files set the first bit on every record (the
  // corpus's 2007 files all do; readers that expect the index there read "10" as 0).
  w.data().B(w.AtLeast(R::R2007) || (flags & 64));
  if (!w.AtLeast(R::R2007)) w.data().BS(0);  // xref index + 1
  w.data().B(flags & 16);
}

void DecodeObjectStart(TagBuilder& o, const DwgField& f) {
  Groups(o);
  if (!f.text.empty()) o.Marker(f.text);
}

void DecodeTableEntry(TagBuilder& o, const DwgField& f) {
  o.Int(70, TableRecordStart(o, f.text));
}

void write::EncodeTableEntry(write::HookWriter& hw, const DwgField&) {
  RecordWriter& w = hw.w;
  TagSource& t = hw.w.tags();
  const int flags = static_cast<int>(t.Flags(70));
  t.Take(70);
  TableEntryStart(w, flags, t.Text(2));
}

}  // namespace vz::engine::dwg
