// Hooks of entities that own others: attributes of inserts and vertices of polylines, with their
// SEQEND.
// Each hook's reading (bits to DXF-shaped tags) and writing (tags back to bits) side by side.
#include "dwg/kinds/hook_codecs.h"
#include "dwg/kinds/hook_writer.h"
#include "dwg/kinds/tag_builder.h"

namespace vz::engine::dwg {

using R = DwgRelease;

namespace {

// The vertex and end handles of a POLYLINE of any kind.
void OwnedVertices(TagBuilder& o, int owned) {
  if (o.AtLeast(R::kR2004)) {
    if (owned < 0 || static_cast<uint64_t>(owned) > o.in().bits_left() + 100000)
      o.in().Fail("vertex count out of range");
    for (int i = 0; i < owned && o.r().ok(); ++i) o.d().owned.push_back(o.r().Handle());
  } else {
    o.d().first_entity = o.r().Handle();
    o.d().last_entity = o.r().Handle();
  }
  o.r().Handle();  // SEQEND
}

}  // namespace

void DecodeHasAttribs(TagBuilder& o, const DwgField& f) {
  BitReader& in = o.in();
  o.attribs = in.B();
  o.count = o.attribs && o.AtLeast(R::kR2004) ? in.BL() : 0;
  if (o.attribs) o.Int(f.code, 1);
}

void write::EncodeHasAttribs(write::HookWriter& hw, const DwgField& f) {
  RecordWriter& w = hw.w;
  TagSource& t = hw.w.tags();
  BitWriter& d = hw.w.data();
  const Links& links = hw.w.links();
  HookState& s = hw.s;
  t.Take(f.code);
  s.attribs = links.seqend != 0;
  d.B(s.attribs);
  if (s.attribs && w.AtLeast(R::kR2004)) d.BL(static_cast<int32_t>(links.owned.size()));
}

void DecodeOwnedAttribs(TagBuilder& o, const DwgField&) {
  BitReader& in = o.in();
  if (!o.attribs) return;
  if (o.AtLeast(R::kR2004)) {
    if (o.count < 0 || o.count > 1000000) in.Fail("attribute count out of range");
    for (int64_t i = 0; i < o.count && o.r().ok(); ++i) o.d().owned.push_back(o.r().Handle());
  } else {
    o.d().first_entity = o.r().Handle();
    o.d().last_entity = o.r().Handle();
  }
  o.r().Handle();  // SEQEND
}

void write::EncodeOwnedAttribs(write::HookWriter& hw, const DwgField& f) {
  if (!hw.s.attribs) return;
  write::EncodeOwnedVertices(hw, f);
}

void DecodeOwnedVertices(TagBuilder& o, const DwgField&) {
  BitReader& in = o.in();
  OwnedVertices(o, o.AtLeast(R::kR2004) ? in.BL() : 0);
}

void write::EncodeOwnedVertices(write::HookWriter& hw, const DwgField& f) {
  RecordWriter& w = hw.w;
  BitWriter& d = hw.w.data();
  const Links& links = hw.w.links();
  if (f.hook == Hook::kOwnedVertices && w.AtLeast(R::kR2004))
    d.BL(static_cast<int32_t>(links.owned.size()));
  if (w.AtLeast(R::kR2004)) {
    for (uint64_t h : links.owned) w.Ref(kHardOwner, h);
  } else {
    w.Ref(kSoftPointer, links.first);
    w.Ref(kSoftPointer, links.last);
  }
  w.Ref(kHardOwner, links.seqend);
}

}  // namespace vz::engine::dwg
