// Hooks of packed geometry: corners, line and face points, insert scales, clip boundaries and
// leader points.
// Each hook's reading (bits to DXF-shaped tags) and writing (tags back to bits) side by side.
#include <vector>

#include "dwg/kinds/hook_codecs.h"
#include "dwg/kinds/hook_writer.h"
#include "dwg/kinds/tag_builder.h"

namespace vz::engine::dwg {

using R = DwgRelease;

// Reads one shared elevation and then four raw 2D corners, emitting tags f.code through f.code +
// 3, each corner with that elevation as its z; for example, with f.code 10 the tags are 10, 11, 12
// and 13.
void DecodeCorners(TagBuilder& o, const DwgField& f) {
  BitReader& in = o.in();
  double elevation = in.BD();
  for (int i = 0; i < 4; ++i) {
    Point2 p = in.RD2();
    o.P3(f.code + i, {p.x, p.y, elevation});
  }
}

void write::EncodeCorners(write::HookWriter& hw, const DwgField& f) {
  TagSource& t = hw.w.tags();
  BitWriter& d = hw.w.data();
  Point3 p[4];
  for (int i = 0; i < 4; ++i) p[i] = t.P3(f.code + i);
  // Only the first corner's z is written, as the shared elevation, so corners whose z differs from
  // it come back with the first corner's z.
  d.BD(p[0].z);
  for (const Point3& q : p) d.RD2({q.x, q.y});
}

void DecodeLinePoints(TagBuilder& o, const DwgField& f) {
  BitReader& in = o.in();
  // Before R2000 both endpoints are plain 3D doubles; from R2000 a bit says both z are zero, and
  // each end coordinate is read relative to the same start coordinate.
  if (!o.AtLeast(R::kR2000)) {
    o.P3(f.code, in.BD3());
    o.P3(f.code + 1, in.BD3());
    return;
  }
  Point3 a, b;
  // When set, no z is stored for either point, so a.z and b.z keep the values Point3 gives them.
  bool z_zero = in.B();
  a.x = in.RD();
  b.x = in.DD(a.x);
  a.y = in.RD();
  b.y = in.DD(a.y);
  if (!z_zero) {
    a.z = in.RD();
    b.z = in.DD(a.z);
  }
  o.P3(f.code, a);
  o.P3(f.code + 1, b);
}

void write::EncodeLinePoints(write::HookWriter& hw, const DwgField& f) {
  RecordWriter& w = hw.w;
  TagSource& t = hw.w.tags();
  BitWriter& d = hw.w.data();
  const Point3 a = t.P3(f.code), b = t.P3(f.code + 1);
  if (!w.AtLeast(R::kR2000)) {
    d.BD3(a);
    d.BD3(b);
    return;
  }
  // The bit is set only when both z are zero, because the reader then skips both; a single nonzero
  // z forces both to be written.
  const bool z_zero = IsZero(a.z) && IsZero(b.z);
  d.B(z_zero);
  d.RD(a.x);
  d.DD(b.x, a.x);
  d.RD(a.y);
  d.DD(b.y, a.y);
  if (!z_zero) {
    d.RD(a.z);
    d.DD(b.z, a.z);
  }
}

void DecodeFaceCorners(TagBuilder& o, const DwgField& f) {
  BitReader& in = o.in();
  Point3 p[4];
  int invisible = 0;
  // From R2000 the first corner is raw and each later corner is read relative to the one before
  // it, z included even when z_zero is set; the invisible-edge word follows only when the no_flags
  // bit is clear.
  if (o.AtLeast(R::kR2000)) {
    bool no_flags = in.B();
    bool z_zero = in.B();
    p[0].x = in.RD();
    p[0].y = in.RD();
    if (!z_zero) p[0].z = in.RD();
    for (int i = 1; i < 4; ++i) {
      p[i].x = in.DD(p[i - 1].x);
      p[i].y = in.DD(p[i - 1].y);
      p[i].z = in.DD(p[i - 1].z);
    }
    if (!no_flags) invisible = in.BS();
  } else {
    for (auto& q : p) q = in.BD3();
    invisible = in.BS();
  }
  for (int i = 0; i < 4; ++i) o.P3(f.code + i, p[i]);
  // Code 70 is emitted only for a nonzero invisible-edge value.
  if (invisible) o.Int(70, invisible);
}

void write::EncodeFaceCorners(write::HookWriter& hw, const DwgField& f) {
  RecordWriter& w = hw.w;
  TagSource& t = hw.w.tags();
  BitWriter& d = hw.w.data();
  Point3 p[4];
  for (int i = 0; i < 4; ++i) p[i] = t.P3(f.code + i);
  const int flags = static_cast<int>(t.Int(70, 0));
  if (w.AtLeast(R::kR2000)) {
    // A zero flag word sets no_flags, which is why the BS at the end is written only for nonzero
    // flags.
    d.B(flags == 0);
    const bool z_zero = IsZero(p[0].z);
    d.B(z_zero);
    d.RD(p[0].x);
    d.RD(p[0].y);
    if (!z_zero) d.RD(p[0].z);
    for (int i = 1; i < 4; ++i) {
      d.DD(p[i].x, p[i - 1].x);
      d.DD(p[i].y, p[i - 1].y);
      d.DD(p[i].z, p[i - 1].z);
    }
    if (flags) d.BS(static_cast<int16_t>(flags));
  } else {
    for (const Point3& q : p) d.BD3(q);
    d.BS(static_cast<int16_t>(flags));
  }
}

// From R2000 a two-bit selector picks the form: 3 is all ones, 1 keeps x at one and stores y and z
// relative to 1.0, 2 is one raw value for all three axes, and 0 stores x raw with y and z relative
// to x; components equal to 1.0 get no tag.
void DecodeInsertScale(TagBuilder& o, const DwgField& f) {
  BitReader& in = o.in();
  Point3 s{1, 1, 1};
  if (o.AtLeast(R::kR2000)) {
    switch (in.BB()) {
      case 3:
        break;
      case 1:
        s.y = in.DD(1.0);
        s.z = in.DD(1.0);
        break;
      case 2:
        s.x = s.y = s.z = in.RD();
        break;
      default:
        s.x = in.RD();
        s.y = in.DD(s.x);
        s.z = in.DD(s.x);
    }
  } else {
    s = in.BD3();
  }
  if (s.x != 1.0) o.Real(f.code, s.x);
  if (s.y != 1.0) o.Real(f.code + 1, s.y);
  if (s.z != 1.0) o.Real(f.code + 2, s.z);
}

void write::EncodeInsertScale(write::HookWriter& hw, const DwgField& f) {
  RecordWriter& w = hw.w;
  TagSource& t = hw.w.tags();
  BitWriter& d = hw.w.data();
  const Point3 sc{t.Real(f.code, 1), t.Real(f.code + 1, 1), t.Real(f.code + 2, 1)};
  if (!w.AtLeast(R::kR2000)) {
    d.BD3(sc);
    return;
  }
  // The tests run in this order, so (1, 3, 3) takes selector 1 rather than 2, (2, 2, 2) takes 2,
  // and (2, 3, 2) takes 0.
  if (sc.x == 1.0 && sc.y == 1.0 && sc.z == 1.0) {
    d.BB(3);
  } else if (sc.x == 1.0) {
    d.BB(1);
    d.DD(sc.y, 1.0);
    d.DD(sc.z, 1.0);
  } else if (sc.x == sc.y && sc.x == sc.z) {
    d.BB(2);
    d.RD(sc.x);
  } else {
    d.BB(0);
    d.RD(sc.x);
    d.DD(sc.y, sc.x);
    d.DD(sc.z, sc.x);
  }
}

void DecodeClipBoundary(TagBuilder& o, const DwgField& f) {
  BitReader& in = o.in();
  int boundary = in.BS();
  std::vector<Point2> clip;
  // Boundary 1 is followed by exactly two points with no count; any other value has a counted
  // point list, passed through BoundedCount with 128.
  if (boundary == 1) {
    clip.push_back(in.RD2());
    clip.push_back(in.RD2());
  } else {
    int n = BoundedCount(in, in.BL(), 128);
    // The loop stops once the reader fails, so tag 91 gives the number of points actually read.
    for (int i = 0; i < n && in.ok(); ++i) clip.push_back(in.RD2());
  }
  o.Int(f.code, boundary);
  o.Int(91, static_cast<int64_t>(clip.size()));
  for (const auto& p : clip) o.P2(14, p);
}

void write::EncodeClipBoundary(write::HookWriter& hw, const DwgField& f) {
  TagSource& t = hw.w.tags();
  BitWriter& d = hw.w.data();
  const int64_t boundary = t.Int(f.code, 1);
  // The 91 count is discarded and rebuilt from the 14 tags that are present.
  t.Take(91);
  std::vector<Point2> clip;
  while (t.Count(14) > 0) clip.push_back(t.P2(14));
  d.BS(static_cast<int16_t>(boundary));
  if (boundary == 1) {
    // Resizing pads with default points or drops extras, so exactly two points are written
    // whatever the tag count was.
    clip.resize(2);
    d.RD2(clip[0]);
    d.RD2(clip[1]);
  } else {
    d.BL(static_cast<int32_t>(clip.size()));
    for (const Point2& p : clip) d.RD2(p);
  }
}

void DecodeLeaderPoints(TagBuilder& o, const DwgField& f) {
  BitReader& in = o.in();
  // The count goes through BoundedCount with 6; tag f.code gets the number of points actually
  // read, each emitted as a code 10 point.
  int n = BoundedCount(in, in.BL(), 6);
  std::vector<Point3> points;
  for (int i = 0; i < n && in.ok(); ++i) points.push_back(in.BD3());
  o.Int(f.code, static_cast<int64_t>(points.size()));
  for (const auto& p : points) o.P3(10, p);
}

void write::EncodeLeaderPoints(write::HookWriter& hw, const DwgField& f) {
  TagSource& t = hw.w.tags();
  BitWriter& d = hw.w.data();
  // The stored count tag is discarded; the written count is the number of code 10 tags, taken in
  // their tag order.
  t.Take(f.code);
  std::vector<Point3> points;
  while (t.Count(10) > 0) points.push_back(t.P3(10));
  d.BL(static_cast<int32_t>(points.size()));
  for (const Point3& p : points) d.BD3(p);
}

}  // namespace vz::engine::dwg
