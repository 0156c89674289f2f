// Hooks of polyline vertices and 3D polylines: widths, tangent and the spline/closed flags.
// Each hook's reading (bits to DXF-shaped tags) and writing (tags back to bits) side by side.
#include <cmath>

#include "dwg/kinds/hook_codecs.h"
#include "dwg/kinds/hook_writer.h"
#include "dwg/kinds/tag_builder.h"

namespace vz::engine::dwg {

void DecodeVertexWidths(TagBuilder& o, const DwgField& f) {
  BitReader& in = o.in();
  double start = in.BD();
  // A negative start width means both widths equal its magnitude and no end is stored; for
  // example, -2.5 gives 2.5 and 2.5. Zero widths get no tag.
  double end = start < 0 ? -start : in.BD();
  if (start < 0) start = -start;
  if (start != 0.0) o.Real(f.code, start);
  if (end != 0.0) o.Real(f.code + 1, end);
}

void write::EncodeVertexWidths(write::HookWriter& hw, const DwgField& f) {
  TagSource& t = hw.w.tags();
  BitWriter& d = hw.w.data();
  const double start = std::fabs(t.Real(f.code, 0)), end = std::fabs(t.Real(f.code + 1, 0));
  // Equal widths are stored once, negated, only when nonzero, because a negated zero is not below
  // zero and the reader would then go on to read an end width.
  if (start == end && start != 0.0) {
    d.BD(-start);
  } else {
    d.BD(start);
    d.BD(end);
  }
}

void DecodeVertexTangent(TagBuilder& o, const DwgField& f) {
  BitReader& in = o.in();
  double tangent = in.BD();
  // The tangent is always consumed, but it is emitted in degrees only when the 70 tag already read
  // holds bit 2.
  if (o.d().object.Int(70) & 2) o.Real(f.code, tangent * 180.0 / 3.14159265358979323846);
}

void write::EncodeVertexTangent(write::HookWriter& hw, const DwgField& f) {
  TagSource& t = hw.w.tags();
  BitWriter& d = hw.w.data();
  d.BD(RotationRadians(t.Real(f.code, 0)));
}

void DecodePolyline3dFlags(TagBuilder& o, const DwgField& f) {
  BitReader& in = o.in();
  int spline = in.RC(), closed = in.RC();
  // Code 70 always gets 8, plus 1 when the closed byte is odd and 4 when the spline byte is odd;
  // for example, spline 1 and closed 1 give 13.
  o.Int(f.code, 8 | (closed & 1) | ((spline & 1) ? 4 : 0));
}

void write::EncodePolyline3dFlags(write::HookWriter& hw, const DwgField& f) {
  TagSource& t = hw.w.tags();
  BitWriter& d = hw.w.data();
  const int64_t flags = t.Int(f.code, 8);
  d.RC((flags & 4) ? 1 : 0);
  d.RC((flags & 1) ? 1 : 0);
}

}  // namespace vz::engine::dwg
