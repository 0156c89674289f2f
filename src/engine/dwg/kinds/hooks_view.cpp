// Hooks of views and viewports: view mode bits, aspect ratio, UCS icon and a view's own UCS.
// Each hook's reading (bits to DXF-shaped tags) and writing (tags back to bits) side by side.
#include "dwg/kinds/hook_codecs.h"
#include "dwg/kinds/hook_writer.h"
#include "dwg/kinds/tag_builder.h"

namespace vz::engine::dwg {

using model::Tag;

// Converts view and viewport fields between bits and DXF-shaped tags. Each decoder reads bits from
// the builder's reader and emits tags, and its encoder reads the same tags from the writer's tag
// source and writes the same bits in the same order. DecodeViewUcsHandles reads tag 72 back from
// the object, so DecodeViewUcs must have added it before the handles are read.
void DecodeViewMode(TagBuilder& o, const DwgField&) {
  BitReader& in = o.in();
  int bit0 = in.B(), bit1 = in.B(), bit2 = in.B(), not_bit4 = in.B();
  // The fourth stored bit is inverted into DXF bit 16, so stored bits 1,0,1,0 give 1 | 4 | 16 =
  // 21.
  o.Int(71, bit0 | (bit1 << 1) | (bit2 << 2) | (not_bit4 ? 0 : 16));
}

void write::EncodeViewMode(write::HookWriter& hw, const DwgField&) {
  TagSource& t = hw.w.tags();
  BitWriter& d = hw.w.data();
  const int64_t v = t.Int(71, 0);
  d.B(v & 1);
  d.B(v & 2);
  d.B(v & 4);
  d.B(!(v & 16));
}

void DecodeAspectRatio(TagBuilder& o, const DwgField&) {
  BitReader& in = o.in();
  double v = in.BD(), height = o.d().object.Real(40);
  // Tag 41 is the stored value divided by the height in tag 40, which must already be on the
  // object; for example 20 with height 10 gives 2. A zero height leaves the value unchanged.
  o.Real(41, height != 0.0 ? v / height : v);
}

void write::EncodeAspectRatio(write::HookWriter& hw, const DwgField&) {
  TagSource& t = hw.w.tags();
  BitWriter& d = hw.w.data();
  const Tag* h = t.Peek(40);
  // This reverses the decoder's division; with no tag 40 the height counts as 1, so tag 41 is
  // written as it stands.
  const double height = h ? h->real : 1.0;
  d.BD(t.Real(41, 1.0) * height);
}

void DecodeUcsIcon(TagBuilder& o, const DwgField&) {
  BitReader& in = o.in();
  int bit0 = in.B(), bit1 = in.B();
  o.Int(74, bit0 | (bit1 << 1));
}

void write::EncodeUcsIcon(write::HookWriter& hw, const DwgField&) {
  TagSource& t = hw.w.tags();
  BitWriter& d = hw.w.data();
  // With no tag 74, both bits are written as set.
  const int64_t v = t.Int(74, 3);
  d.B(v & 1);
  d.B(v & 2);
}

void DecodeViewUcs(TagBuilder& o, const DwgField&) {
  BitReader& in = o.in();
  bool associated = in.B();
  o.Int(72, associated);
  if (associated) {
    o.P3(110, in.BD3());
    o.P3(111, in.BD3());
    o.P3(112, in.BD3());
    o.Real(146, in.BD());
    o.Int(79, in.BS());
  }
}

void write::EncodeViewUcs(write::HookWriter& hw, const DwgField&) {
  TagSource& t = hw.w.tags();
  BitWriter& d = hw.w.data();
  const bool associated = t.Int(72, 0) != 0;
  d.B(associated);
  if (associated) {
    d.BD3(t.P3(110));
    // Missing axis tags default to the unit X and Y axes; a missing origin is taken from P3's own
    // default.
    d.BD3(t.P3(111, {1, 0, 0}));
    d.BD3(t.P3(112, {0, 1, 0}));
    d.BD(t.Real(146, 0));
    d.BS(static_cast<int16_t>(t.Int(79, 0)));
  }
}

void DecodeViewUcsHandles(TagBuilder& o, const DwgField&) {
  // Only a view with its own UCS refers to UCS records (checked against the corpus).
  if (o.d().object.Int(72) == 1) {
    // Both handles are always read to keep the reference stream in step, but only non-zero ones
    // become tags.
    uint64_t base = o.r().Handle(), named = o.r().Handle();
    if (base) o.Handle(346, base);
    if (named) o.Handle(345, named);
  }
}

void write::EncodeViewUcsHandles(write::HookWriter& hw, const DwgField&) {
  RecordWriter& w = hw.w;
  TagSource& t = hw.w.tags();
  // This mirrors the decoder's test, so exactly two references are written whenever it read two.
  if (t.Flags(72) == 1) {
    w.Ref(kHardPointer, model::ParseHandle(t.Text(346)));
    w.Ref(kHardPointer, model::ParseHandle(t.Text(345)));
  }
}

}  // namespace vz::engine::dwg
