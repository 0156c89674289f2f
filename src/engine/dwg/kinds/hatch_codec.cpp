// HATCH: gradient, boundary paths with their edges, pattern lines and seed points.
// Reading (bits to DXF-shaped tags) and writing (tags back to bits) side by side.
#include <string>
#include <vector>

#include "engine/dwg/kinds/hook_writer.h"
#include "engine/dwg/write/hatch_gradient.h"
#include "engine/dwg/kinds/kind_codecs.h"
#include "engine/dwg/kinds/tag_builder.h"
#include "engine/dwg/kinds/tag_sequence.h"

namespace vz::engine::dwg {

using model::Tag;
using R = Release;

namespace write {
namespace {

// Writes one boundary path, reading tags from s in the order DecodeHatch produced them. It sets
// pixel when the path flag has bit 4 set, which makes EncodeHatch write a 47 value later. It reads
// from s in the same order whatever branch it takes, so the sequence is positioned at the next
// path when it returns.
void HatchPath(RecordWriter& w, Sequence& s, bool& pixel) {
  BitWriter& d = w.data();
  const int64_t flag = s.Int(92);
  if (flag & 4) pixel = true;
  d.BL(static_cast<int32_t>(flag));
  // Bit 2 clear means an edge path and bit 2 set means a polyline path, the same split DecodeHatch
  // makes. For example, flag 7 (4|2|1) takes the polyline branch and also sets pixel.
  if (!(flag & 2)) {
    const int64_t edges = s.Int(93);
    d.BL(static_cast<int32_t>(edges));
    for (int64_t e = 0; e < edges; ++e) {
      // A missing 72 defaults to 1, a line edge. Types 2 and 3 are arcs, with 3 adding the 11
      // point. Any other type, not only 4, is written as a spline.
      const int64_t type = s.Int(72, 1);
      d.RC(static_cast<uint8_t>(type));
      if (type == 1) {
        d.RD2(s.P2(10));
        d.RD2(s.P2(11));
      } else if (type == 2 || type == 3) {
        d.RD2(s.P2(10));
        if (type == 3) d.RD2(s.P2(11));
        d.BD(s.Real(40));
        // The reader turned radians into degrees. Radians reverses that conversion, so a stored 90
        // goes back as pi/2.
        d.BD(Radians(s.Real(50)));
        d.BD(Radians(s.Real(51)));
        d.B(s.Int(73, 1) != 0);
      } else {  // spline
        const int64_t degree = s.Int(94, 3);
        const bool rational = s.Int(73) != 0, periodic = s.Int(74) != 0;
        const int64_t knots = s.Int(95), ctrls = s.Int(96);
        d.BL(static_cast<int32_t>(degree));
        d.B(rational);
        d.B(periodic);
        d.BL(static_cast<int32_t>(knots));
        d.BL(static_cast<int32_t>(ctrls));
        for (int64_t k = 0; k < knots; ++k) d.BD(s.Real(40));
        for (int64_t k = 0; k < ctrls; ++k) {
          d.RD2(s.P2(10));
          if (rational) d.BD(s.Real(42, 1));
        }
        // Fit data (R2010 on) are not written to older releases.
        if (s.At(97) && !w.AtLeast(R::R2010)) {
          // A 97 here is the fit point count when edges follow, when fit points (11) follow,
          // or when the path's source count (another 97) follows; after the path's last
          // edge, otherwise, it is that source count. A count of 0 has no points and no
          // tangents after it.
          Sequence peek = s;
          peek.Skip();
          // For example, on a path with two edges, a 97 after the first spline edge is taken as
          // fit data because another edge follows. After the last edge, a 97 followed by 330
          // handles is left alone so the source count below can read it.
          if (e + 1 < edges || peek.At(11) || peek.At(97)) {
            const int64_t fits = s.Int(97);
            // The loop also stops at the first tag that is not 11, so a 97 that is larger than the
            // number of points present cannot consume the following tags.
            for (int64_t k = 0; k < fits && s.At(11); ++k) s.P2(11);
            if (s.At(12)) s.P2(12);
            if (s.At(13)) s.P2(13);
          }
        }
      }
    }
  } else {
    // A polyline path writes bulges, closed and the vertex count. Each vertex then writes its
    // point, plus a bulge only when bulges is set.
    const bool bulges = s.Int(72) != 0, closed = s.Int(73) != 0;
    const int64_t n = s.Int(93);
    d.B(bulges);
    d.B(closed);
    d.BL(static_cast<int32_t>(n));
    for (int64_t k = 0; k < n; ++k) {
      d.RD2(s.P2(10));
      if (bulges) d.BD(s.Real(42));
    }
  }
  std::vector<uint64_t> sources;
  const int64_t count = s.Int(97);
  for (int64_t k = 0; k < count && s.At(330); ++k) {
    const uint64_t h = model::ParseHandle(s.Text(330));
    if (w.ctx().Writes(h)) sources.push_back(h);
  }
  d.BL(static_cast<int32_t>(sources.size()));
  for (uint64_t h : sources) w.Ref(kSoftPointer, h);
}

}  // namespace
}  // namespace write

// IMAGE and WIPEOUT share their fields.
void DecodeHatch(TagBuilder& o) {
  BitReader& in = o.in();
  o.Marker("AcDbHatch");
  std::vector<Tag> gradient;
  if (o.AtLeast(R::R2004)) {
    int is_gradient = in.BL();
    int reserved = in.BL();
    double angle = in.BD(), shift = in.BD();
    int single = in.BL();
    double tint = in.BD();
    int n = BoundedCount(in, in.BL(), 8);
    gradient = {Tag::Int(450, is_gradient),
                Tag::Int(451, reserved),
                Tag::Real(460, angle),
                Tag::Real(461, shift),
                Tag::Int(452, single),
                Tag::Real(462, tint),
                Tag::Int(453, n)};
    for (int i = 0; i < n && in.ok(); ++i) {
      double value = in.BD();
      // The BS before each colour and the RC after it are read to advance the reader and then
      // dropped.
      in.BS();
      uint32_t rgb = static_cast<uint32_t>(in.BL());
      in.RC();
      gradient.push_back(Tag::Real(463, value));
      gradient.push_back(Tag::Int(63, 5));
      // Each colour is stored as 63=5 plus a 421 true colour that keeps only the low 24 bits. For
      // example, 0xC2FF8000 becomes 0xFF8000.
      gradient.push_back(Tag::Int(421, rgb & 0xFFFFFF));
    }
    std::string name = o.TV();
    gradient.push_back(Tag::Text(470, name));
  }
  double z = in.BD();
  Point3 e = in.BD3();
  std::string name = o.TV();
  bool solid = in.B(), associative = in.B();
  int paths = BoundedCount(in, in.BL(), 4);
  // Only the elevation is kept, as the z of point 10, with x and y set to 0.
  o.P3(10, {0, 0, z});
  o.P3(210, e);
  o.Str(2, name);
  o.Int(70, solid);
  o.Int(71, associative);
  o.Int(91, paths);
  bool pixel = false;
  std::vector<size_t> handle_counts;
  for (int p = 0; p < paths && in.ok(); ++p) {
    int flag = in.BL();
    if (flag & 4) pixel = true;
    o.Int(92, flag);
    if (!(flag & 2)) {
      int edges = BoundedCount(in, in.BL(), 8);
      o.Int(93, edges);
      for (int k = 0; k < edges && in.ok(); ++k) {
        int type = in.RC();
        o.Int(72, type);
        if (type == 1) {
          o.P2(10, in.RD2());
          o.P2(11, in.RD2());
        } else if (type == 2 || type == 3) {
          o.P2(10, in.RD2());
          if (type == 3) o.P2(11, in.RD2());
          o.Real(40, in.BD());
          // The factor 180/pi turns the file's radians into degrees, so pi/2 reads as 90.
          constexpr double kDeg = 180.0 / 3.14159265358979323846;
          o.Real(50, in.BD() * kDeg);
          o.Real(51, in.BD() * kDeg);
          o.Int(73, in.B());
        } else if (type == 4) {
          int degree = in.BL();
          bool rational = in.B(), periodic = in.B();
          int knots = BoundedCount(in, in.BL(), 2), ctrls = BoundedCount(in, in.BL(), 128);
          o.Int(94, degree);
          o.Int(73, rational);
          o.Int(74, periodic);
          o.Int(95, knots);
          o.Int(96, ctrls);
          for (int i = 0; i < knots && in.ok(); ++i) o.Real(40, in.BD());
          for (int i = 0; i < ctrls && in.ok(); ++i) {
            o.P2(10, in.RD2());
            if (rational) o.Real(42, in.BD());
          }
          // Fit points exist only from R2010 on. The two tangents 12 and 13 follow only when the
          // fit count is not zero.
          if (o.AtLeast(R::R2010)) {
            int fits = BoundedCount(in, in.BL(), 128);
            o.Int(97, fits);
            for (int i = 0; i < fits && in.ok(); ++i) o.P2(11, in.RD2());
            if (fits) {
              o.P2(12, in.RD2());
              o.P2(13, in.RD2());
            }
          }
        } else {
          // Failing the reader stops every loop above, because each one checks in.ok().
          in.Fail("unknown hatch edge type");
        }
      }
    } else {
      bool bulges = in.B(), closed = in.B();
      int n = BoundedCount(in, in.BL(), 128);
      o.Int(72, bulges);
      o.Int(73, closed);
      o.Int(93, n);
      for (int i = 0; i < n && in.ok(); ++i) {
        o.P2(10, in.RD2());
        if (bulges) o.Real(42, in.BD());
      }
    }
    // The count comes from the data stream (in), but the handles come from the handle stream
    // (o.r()). That is why this loop checks o.r().ok().
    int handles = BoundedCount(in, in.BL(), 0);
    o.Int(97, handles);
    for (int i = 0; i < handles && o.r().ok(); ++i) o.Handle(330, o.r().Handle());
  }
  o.Int(75, in.BS());
  o.Int(76, in.BS());
  if (!solid) {
    constexpr double kDeg = 180.0 / 3.14159265358979323846;
    o.Real(52, in.BD() * kDeg);
    o.Real(41, in.BD());
    o.Int(77, in.B());
    // The count is stored as a BS. Converting it through uint16_t turns a negative short into
    // 32768–65535 before BoundedCount, so it never goes below zero.
    int lines = BoundedCount(in, static_cast<uint16_t>(in.BS()), 8);
    o.Int(78, lines);
    for (int i = 0; i < lines && in.ok(); ++i) {
      o.Real(53, in.BD() * kDeg);
      // The base point and offset are read as points but stored as four separate reals, 43 to 46.
      Point2 base = in.BD2(), offset = in.BD2();
      o.Real(43, base.x);
      o.Real(44, base.y);
      o.Real(45, offset.x);
      o.Real(46, offset.y);
      int dashes = BoundedCount(in, static_cast<uint16_t>(in.BS()), 2);
      o.Int(79, dashes);
      for (int d = 0; d < dashes && in.ok(); ++d) o.Real(49, in.BD());
    }
  }
  // This value is present only when some path had flag bit 4. Reading it in any other case would
  // shift every following field.
  if (pixel) o.Real(47, in.BD());
  int seeds = BoundedCount(in, in.BL(), 128);
  o.Int(98, seeds);
  for (int i = 0; i < seeds && in.ok(); ++i) o.P2(10, in.RD2());
  // The gradient tags are pushed straight onto the object's tag list, after the seed points.
  for (const Tag& t : gradient) o.d().object.tags.push_back(t);
}

// Writes fields in the same order DecodeHatch reads them. The gradient comes first, and only from
// R2004 on. Tags are read in sequence through s, with SeekTo skipping ahead to the next group of
// tags.
void write::EncodeHatch(RecordWriter& w) {
  BitWriter& d = w.data();
  Sequence s(w.tags());
  if (w.AtLeast(R::R2004)) write::EncodeGradient(w);
  // The decoder placed the gradient tags last, so seeking to 10 skips any tags ahead of the
  // elevation.
  s.SeekTo(10);
  const Point3 elevation = s.P3(10);
  // A missing 210 defaults to the +z extrusion (0,0,1).
  const Point3 extrusion = s.P3(210, {0, 0, 1});
  const std::string name = s.Text(2);
  const bool solid = s.Int(70) != 0;
  const bool associative = s.Int(71) != 0;
  const int64_t paths = s.Int(91);
  d.BD(elevation.z);
  d.BD3(extrusion);
  w.Text(name);
  d.B(solid);
  d.B(associative);
  d.BL(static_cast<int32_t>(paths));
  bool pixel = false;
  for (int64_t p = 0; p < paths; ++p) {
    if (!s.SeekTo(92)) {
      d.BL(2);  // an empty polyline path keeps the count true
      d.B(false);
      d.B(false);
      d.BL(0);
      d.BL(0);
      continue;
    }
    HatchPath(w, s, pixel);
  }
  s.SeekTo(75);
  // Both values default to 1 when absent.
  d.BS(static_cast<int16_t>(s.Int(75, 1)));
  d.BS(static_cast<int16_t>(s.Int(76, 1)));
  if (!solid) {
    d.BD(Radians(s.Real(52)));
    // A missing pattern scale 41 defaults to 1.
    d.BD(s.Real(41, 1));
    d.B(s.Int(77) != 0);
    const int64_t lines = s.Int(78);
    // The line count is cast to int16 because the reader takes it as a BS.
    d.BS(static_cast<int16_t>(lines));
    for (int64_t l = 0; l < lines; ++l) {
      d.BD(Radians(s.Real(53)));
      d.BD(s.Real(43));
      d.BD(s.Real(44));
      d.BD(s.Real(45));
      d.BD(s.Real(46));
      const int64_t dashes = s.Int(79);
      d.BS(static_cast<int16_t>(dashes));
      for (int64_t k = 0; k < dashes; ++k) d.BD(s.Real(49));
    }
  }
  // When pixel is set but no 47 tag exists, 0.0 is written so the reader stays aligned.
  if (pixel) d.BD(s.SeekTo(47) ? s.Real(47) : 0.0);
  std::vector<Point2> seeds;
  if (s.SeekTo(98)) {
    const int64_t n = s.Int(98);
    // The loop stops at the first tag that is not 10. The count written is the number of seed
    // points collected, which can be smaller than 98.
    for (int64_t k = 0; k < n && s.At(10); ++k) seeds.push_back(s.P2(10));
  }
  d.BL(static_cast<int32_t>(seeds.size()));
  for (const Point2& p : seeds) d.RD2(p);
}

}  // namespace vz::engine::dwg
