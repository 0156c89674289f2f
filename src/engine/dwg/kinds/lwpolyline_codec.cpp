// LWPOLYLINE: flags, optional width, elevation, thickness and normal, then the vertices with their
// bulges and widths.
// Reading (bits to DXF-shaped tags) and writing (tags back to bits) side by side.
#include <vector>

#include "engine/dwg/kinds/hook_writer.h"
#include "engine/dwg/kinds/kind_codecs.h"
#include "engine/dwg/kinds/tag_builder.h"
#include "engine/model/views/lwpolyline_view.h"

namespace vz::engine::dwg {

using model::Tag;
using R = Release;

// Reads and writes the lightweight polyline record, whose flag word decides which optional values
// and which per-vertex arrays follow. Decoding reads every count before any array, checks each
// against the bits left, and then reads the points, bulges, vertex ids and width pairs in that
// order. It emits the tags vertex by vertex. Encoding takes the vertices from the model's polyline
// view, rebuilds the flag word from whatever is not at its default, and writes the counts and
// arrays in the same order as the decoder reads them.
void DecodeLwPolyline(TagBuilder& o) {
  BitReader& in = o.in();
  o.Marker("AcDbPolyline");
  int flag = in.BS();
  double const_width = 0, elevation = 0, thickness = 0;
  Point3 normal{0, 0, 1};
  if (flag & 4) const_width = in.BD();
  if (flag & 8) elevation = in.BD();
  if (flag & 2) thickness = in.BD();
  if (flag & 1) normal = in.BD3();
  int points = in.BL();
  int bulges = (flag & 16) ? in.BL() : 0;
  // Vertex ids are present only from R2010 and only when flag 1024 is set.
  int ids = (o.AtLeast(R::R2010) && (flag & 1024)) ? in.BL() : 0;
  int widths = (flag & 32) ? in.BL() : 0;
  // Each count is bounded by the bits left: a point takes at least two bits.
  uint64_t left = in.bits_left();
  for (int n : {points, bulges, ids, widths})
    if (n < 0 || static_cast<uint64_t>(n) > left) in.Fail("vertex count out of range");
  // A count that is negative or larger than the bits left makes the reader fail, and no tags are
  // emitted.
  if (in.failed()) return;
  std::vector<Point2> pts(static_cast<size_t>(points));
  for (size_t i = 0; i < pts.size(); ++i) {
    // From R2000, each point after the first is read with the previous point's coordinate passed
    // to DD; the first point is always two raw doubles.
    if (o.AtLeast(R::R2000) && i > 0) {
      pts[i].x = in.DD(pts[i - 1].x);
      pts[i].y = in.DD(pts[i - 1].y);
    } else {
      pts[i] = in.RD2();
    }
  }
  std::vector<double> bulge(static_cast<size_t>(bulges));
  for (auto& b : bulge) b = in.BD();
  // The vertex ids are read only to move past them and are not kept.
  for (int i = 0; i < ids; ++i) in.BL();
  std::vector<std::pair<double, double>> width(static_cast<size_t>(widths));
  for (auto& w : width) {
    w.first = in.BD();
    w.second = in.BD();
  }
  o.Int(90, points);
  // Only file flags 512 and 256 carry over, as DXF 1 and 128 respectively; for example, flag 768
  // gives 129.
  o.Int(70, ((flag & 512) ? 1 : 0) | ((flag & 256) ? 128 : 0));
  if (flag & 4) o.Real(43, const_width);
  if (elevation != 0.0) o.Real(38, elevation);
  if (thickness != 0.0) o.Real(39, thickness);
  for (size_t i = 0; i < pts.size(); ++i) {
    o.P2(10, pts[i]);
    // Widths and bulges pair with points by position; a point beyond the end of either array gets
    // none, and a zero bulge is left out.
    if (i < width.size()) {
      o.Real(40, width[i].first);
      o.Real(41, width[i].second);
    }
    if (i < bulge.size() && bulge[i] != 0.0) o.Real(42, bulge[i]);
  }
  // The normal is emitted only when it differs from (0, 0, 1), matching the encoder's test for
  // flag 1.
  if (normal.x != 0.0 || normal.y != 0.0 || normal.z != 1.0) o.P3(210, normal);
}

void write::EncodeLwPolyline(RecordWriter& w) {
  BitWriter& d = w.data();
  const model::LwPolylineView view = model::LwPolylineView::Of(w.object());
  struct Vertex {
    Point2 p;
    double start = 0, end = 0, bulge = 0;
  };
  std::vector<Vertex> v;
  for (const auto& q : view.vertices)
    v.push_back({{q.x, q.y}, q.start_width.value_or(0), q.end_width.value_or(0), q.bulge});
  const int64_t closed = view.flags;
  const double elevation = view.elevation;
  const double thickness = view.thickness;
  const Point3 normal{view.extrusion.x, view.extrusion.y, view.extrusion.z};
  bool bulges = false, widths = false;
  for (const Vertex& x : v) {
    bulges = bulges || x.bulge != 0.0;
    widths = widths || x.start != 0.0 || x.end != 0.0;
  }
  int flag = 0;
  // This reverses the decoder's mapping for tag 70: DXF 1 sets 512 and DXF 128 sets 256.
  if (closed & 1) flag |= 512;
  if (closed & 128) flag |= 256;
  if (view.has_const_width) flag |= 4;
  if (elevation != 0.0) flag |= 8;
  if (thickness != 0.0) flag |= 2;
  if (normal.x != 0.0 || normal.y != 0.0 || normal.z != 1.0) flag |= 1;
  if (bulges) flag |= 16;
  if (widths) flag |= 32;
  d.BS(static_cast<int16_t>(flag));
  if (flag & 4) d.BD(view.const_width);
  if (flag & 8) d.BD(elevation);
  if (flag & 2) d.BD(thickness);
  if (flag & 1) d.BD3(normal);
  d.BL(static_cast<int32_t>(v.size()));
  // The bulge and width counts always equal the vertex count, so the decoder's arrays line up with
  // every point.
  if (flag & 16) d.BL(static_cast<int32_t>(v.size()));
  if (flag & 32) d.BL(static_cast<int32_t>(v.size()));
  for (size_t i = 0; i < v.size(); ++i) {
    // Uses the same R2000 switch as the decoder, with the previous point as DD's reference value.
    if (w.AtLeast(R::R2000) && i > 0) {
      d.DD(v[i].p.x, v[i - 1].p.x);
      d.DD(v[i].p.y, v[i - 1].p.y);
    } else {
      d.RD2(v[i].p);
    }
  }
  if (flag & 16)
    for (const Vertex& x : v) d.BD(x.bulge);
  if (flag & 32)
    for (const Vertex& x : v) {
      d.BD(x.start);
      d.BD(x.end);
    }
}

}  // namespace vz::engine::dwg
