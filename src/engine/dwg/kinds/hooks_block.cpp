// Hooks of block records: flags, owned entities, base point, inserts and preview.
// Each hook's reading (bits to DXF-shaped tags) and writing (tags back to bits) side by side.
#include <string>

#include "engine/dwg/kinds/hook_codecs.h"
#include "engine/dwg/kinds/hook_writer.h"
#include "engine/dwg/kinds/tag_builder.h"

namespace vz::engine::dwg {

using R = Release;

void DecodeBlockEntry(TagBuilder& o, const DwgField& f) {
  BitReader& in = o.in();
  int flags = TableRecordStart(o, f.text);
  if (in.B()) flags |= 1;
  if (in.B()) flags |= 2;
  if (in.B()) flags |= 4;
  if (in.B()) flags |= 8;
  // Flags and base point travel with the BLOCK record; kept here for the builder.
  o.d().block_flags = flags;
}

void write::EncodeBlockEntry(write::HookWriter& hw, const DwgField&) {
  RecordWriter& w = hw.w;
  TagSource& t = hw.w.tags();
  BitWriter& d = hw.w.data();
  const Links& links = hw.w.links();
  const model::Object* block = links.block;
  const int flags = block ? static_cast<int>(block->Int(70)) : 0;
  TableEntryStart(w, flags | static_cast<int>(t.Flags(70) & 64), t.Text(2));
  // A block record's own 70 is its insertion units, written with the 2007 fields.
  if (!w.AtLeast(R::R2007)) t.Take(70);
  d.B(flags & 1);
  d.B(flags & 2);
  d.B(flags & 4);
  d.B(flags & 8);
}

// An xref (4) or overlaid xref (8) has no count and owns no entities (checked against the
// corpus: the xref block records of a 2013 drawing end exactly without it).
void DecodeBlockCount(TagBuilder& o, const DwgField&) {
  BitReader& in = o.in();
  o.count = (o.d().block_flags & 12) ? 0 : in.BL();
}

void write::EncodeBlockCount(write::HookWriter& hw, const DwgField&) {
  BitWriter& d = hw.w.data();
  const Links& links = hw.w.links();
  const int flags = links.block ? static_cast<int>(links.block->Int(70)) : 0;
  if (!(flags & 12)) d.BL(static_cast<int32_t>(links.owned.size()));
}

void DecodeBlockBase(TagBuilder& o, const DwgField&) {
  BitReader& in = o.in();
  o.d().base = in.BD3();
  o.d().xref_path = o.TV();
}

void write::EncodeBlockBase(write::HookWriter& hw, const DwgField&) {
  RecordWriter& w = hw.w;
  BitWriter& d = hw.w.data();
  const Links& links = hw.w.links();
  const model::Object* block = links.block;
  d.BD3(block ? Point3{block->Real(10), block->Real(20), block->Real(30)} : Point3{});
  w.Text(block ? block->Text(1) : std::string());
}

void DecodeBlockInserts(TagBuilder& o, const DwgField&) {
  BitReader& in = o.in();
  while (in.ok() && in.RC() != 0) {
  }
}

void write::EncodeBlockInserts(write::HookWriter& hw, const DwgField&) {
  BitWriter& d = hw.w.data();
  // One non-zero byte per insert reference written with the entities (kBlockEntities).
  for (size_t i = 0; i < hw.w.links().inserts.size(); ++i) d.RC(1);
  d.RC(0);
}

void DecodePreview(TagBuilder& o, const DwgField&) {
  BitReader& in = o.in();
  int64_t size = in.BL();
  if (size < 0 || static_cast<uint64_t>(size) > in.bits_left() / 8)
    in.Fail("preview size out of range");
  else
    in.Skip(static_cast<uint64_t>(size) * 8);
}

void write::EncodePreview(write::HookWriter& hw, const DwgField&) {
  BitWriter& d = hw.w.data();
  d.BL(0);
}

void DecodeBlockEntities(TagBuilder& o, const DwgField&) {
  BitReader& in = o.in();
  DecodedObject& d = o.d();
  const int64_t owned = o.AtLeast(R::R2004) ? o.count : 0;
  if (owned < 0 || owned > 10000000) in.Fail("owned count out of range");
  o.r().Handle();  // null
  d.block_begin = o.r().Handle();
  if (!o.AtLeast(R::R2004)) {
    if (!(d.block_flags & 12)) {  // not an xref
      d.first_entity = o.r().Handle();
      d.last_entity = o.r().Handle();
    }
  } else {
    for (int64_t i = 0; i < owned && o.r().ok(); ++i) d.owned.push_back(o.r().Handle());
  }
  d.block_end = o.r().Handle();
}

void write::EncodeBlockEntities(write::HookWriter& hw, const DwgField&) {
  RecordWriter& w = hw.w;
  TagSource& t = hw.w.tags();
  const Links& links = hw.w.links();
  w.Ref(kHardPointer, 0);
  w.Ref(kHardOwner, links.block_begin);
  const int flags = links.block ? static_cast<int>(links.block->Int(70)) : 0;
  if (!w.AtLeast(R::R2004)) {
    if (!(flags & 12)) {
      w.Ref(kSoftPointer, links.first);
      w.Ref(kSoftPointer, links.last);
    }
  } else if (!(flags & 12)) {
    for (uint64_t h : links.owned) w.Ref(kHardOwner, h);
  }
  w.Ref(kHardOwner, links.block_end);
  // The inserts of the block (counted by kBlockInserts), then the layout of a space (R2000 on).
  if (w.AtLeast(R::R2000)) {
    for (uint64_t insert : links.inserts) w.Ref(kSoftPointer, insert);
    const uint64_t layout = model::ParseHandle(t.Text(340));
    w.Ref(kHardPointer, w.ctx().Writes(layout) ? layout : 0);
  }
}

}  // namespace vz::engine::dwg
