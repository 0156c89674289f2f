// Hooks of dimensions: the flag byte and the text midpoint with its elevation.
// Each hook's reading (bits to DXF-shaped tags) and writing (tags back to bits) side by side.
#include "dwg/kinds/hook_codecs.h"
#include "dwg/kinds/hook_writer.h"
#include "dwg/kinds/tag_builder.h"

namespace vz::engine::dwg {

void DecodeDimFlags(TagBuilder& o, const DwgField& f) {
  BitReader& in = o.in();
  int v = in.RC();
  o.Int(f.code, f.mask | ((v & 1) ? 0 : 128) | ((v & 2) ? 32 : 0));
}

void write::EncodeDimFlags(write::HookWriter& hw, const DwgField& f) {
  TagSource& t = hw.w.tags();
  BitWriter& d = hw.w.data();
  const int64_t v = t.Int(f.code, f.mask);
  d.RC(static_cast<uint8_t>(((v & 128) ? 0 : 1) | ((v & 32) ? 2 : 0)));
}

void DecodeDimTextMid(TagBuilder& o, const DwgField& f) {
  BitReader& in = o.in();
  Point2 mid = in.RD2();
  o.elevation = in.BD();
  o.P3(f.code, {mid.x, mid.y, o.elevation});
}

void write::EncodeDimTextMid(write::HookWriter& hw, const DwgField& f) {
  TagSource& t = hw.w.tags();
  BitWriter& d = hw.w.data();
  HookState& s = hw.s;
  const Point3 p = t.P3(f.code);
  d.RD2({p.x, p.y});
  d.BD(p.z);
  s.elevation = p.z;
}

}  // namespace vz::engine::dwg
