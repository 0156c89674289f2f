/*
 * Builds a HatchView from a HATCH record. The fixed fields come from one kFields lookup; the lists
 * come from walks over the AcDbHatch part's tags alone. ReadPaths drives a Cursor through the
 * boundary paths and their edges. ReadPattern, ReadSeeds and a last loop for the gradient each
 * scan the part from its start and write their own fields, so the order of these calls does not
 * change the result. Each list ends at its stated count or at the first tag that does not fit.
 */
#include "engine/model/views/hatch_view.h"

#include "engine/model/views/part_tags.h"

namespace vz::engine::model {
namespace {

// Reads the tags of the part in order; a value is taken only when the next tag has the
// expected code, so that a missing field reads as 0 and the walk stays where it is.
class Cursor {
 public:
  explicit Cursor(std::span<const Tag> tags) : tags_(tags) {}
  bool Done() const { return i_ >= tags_.size(); }
  bool At(int code) const { return i_ < tags_.size() && tags_[i_].code == code; }
  const Tag* Take(int code) { return At(code) ? &tags_[i_++] : nullptr; }
  double Real(int code) {
    const Tag* t = Take(code);
    return t ? t->AsReal() : 0.0;
  }
  int64_t Int(int code) {
    const Tag* t = Take(code);
    return t ? t->AsInt() : 0;
  }
  size_t Left() const { return tags_.size() - i_; }
  size_t Position() const { return i_; }
  // Skips tags that were not read, up to the code; if the code never comes, the cursor reaches the
  // end and Done holds.
  void Seek(int code) {
    while (i_ < tags_.size() && tags_[i_].code != code) ++i_;
  }

 private:
  std::span<const Tag> tags_;
  size_t i_ = 0;
};

void ReadPolylinePath(Cursor& c, HatchPath& path) {
  path.has_bulge = c.Int(72) != 0;
  path.closed = c.Int(73) != 0;
  const int64_t n = c.Int(93);
  // Each vertex needs at least its 10 and 20, so fewer than two tags left ends the list, even when
  // 93 asks for more.
  for (int64_t k = 0; k < n && c.Left() >= 2; ++k) {
    const Tag* x = c.Take(10);
    if (!x) break;
    double y = c.Real(20);
    path.vertices.push_back({x->AsReal(), y, 0});
    // A bulge is pushed for every vertex, 0 when the path has no bulges or the 42 is missing, so
    // bulges keeps the length of vertices.
    path.bulges.push_back(path.has_bulge && c.At(42) ? c.Real(42) : 0.0);
  }
}

void ReadSplineEdge(Cursor& c, HatchEdge& edge) {
  SplineData& s = edge.spline;
  s.degree = static_cast<int>(c.Int(94));
  edge.rational = c.Int(73) != 0;
  edge.periodic = c.Int(74) != 0;
  const int64_t nk = c.Int(95), nc = c.Int(96);
  for (int64_t i = 0; i < nk && c.At(40); ++i) s.knots.push_back(c.Real(40));
  for (int64_t i = 0; i < nc && c.At(10); ++i) {
    double x = c.Real(10), y = c.Real(20);
    s.control.push_back({x, y, 0});
    // A weight is taken only where a 42 follows the point, so weights can be shorter than control.
    if (c.At(42)) s.weights.push_back(c.Real(42));
  }
  // Fit data is optional: without a 97 here, the edge ends after its control points.
  if (!c.At(97)) return;
  const int64_t nf = c.Int(97);
  for (int64_t i = 0; i < nf && c.At(11); ++i) {
    double x = c.Real(11), y = c.Real(21);
    s.fit.push_back({x, y, 0});
  }
  if (const Tag* x = c.Take(12)) {
    s.has_start_tangent = true;
    s.start_tangent = {x->AsReal(), c.Real(22), 0};
  }
  if (const Tag* x = c.Take(13)) {
    s.has_end_tangent = true;
    s.end_tangent = {x->AsReal(), c.Real(23), 0};
  }
}

// One edge; false when the tags there are not an edge the walk knows (the path ends there).
bool ReadEdge(Cursor& c, HatchEdge& edge) {
  if (!c.At(72)) return false;
  // The 72 is taken before the switch, so an unknown type still moves the cursor past it.
  edge.type = c.Int(72);
  switch (edge.type) {
    case HatchEdge::kLine: {
      double x0 = c.Real(10), y0 = c.Real(20);
      double x1 = c.Real(11), y1 = c.Real(21);
      edge.start = {x0, y0, 0};
      edge.end = {x1, y1, 0};
      return true;
    }
    case HatchEdge::kArc: {
      double cx = c.Real(10), cy = c.Real(20);
      edge.center = {cx, cy, 0};
      edge.radius = c.Real(40);
      edge.start_angle = c.Real(50);
      edge.end_angle = c.Real(51);
      edge.counter_clockwise = c.Int(73) != 0;
      return true;
    }
    case HatchEdge::kEllipse: {
      double cx = c.Real(10), cy = c.Real(20);
      double mx = c.Real(11), my = c.Real(21);
      edge.center = {cx, cy, 0};
      edge.major_axis = {mx, my, 0};
      edge.ratio = c.Real(40);
      edge.start_angle = c.Real(50);
      edge.end_angle = c.Real(51);
      edge.counter_clockwise = c.Int(73) != 0;
      return true;
    }
    case HatchEdge::kSpline:
      ReadSplineEdge(c, edge);
      return true;
    default:
      return false;
  }
}

void ReadEdgePath(Cursor& c, HatchPath& path) {
  const int64_t edges = c.Int(93);
  for (int64_t k = 0; k < edges && !c.Done(); ++k) {
    // Counts come from the file: an edge that takes no tag ends the path.
    const size_t at = c.Position();
    HatchEdge edge;
    if (!ReadEdge(c, edge)) break;
    path.edges.push_back(std::move(edge));
    if (c.Position() == at) break;
  }
}

void ReadPaths(std::span<const Tag> part, HatchView& v) {
  Cursor c(part);
  // The paths follow the elevation point; a record without one has none to read.
  c.Seek(10);
  if (c.Take(10)) {
    c.Take(20);
    c.Take(30);
  }
  c.Seek(91);
  if (c.Done()) return;
  const int64_t paths = c.Int(91);
  for (int64_t p = 0; p < paths && !c.Done(); ++p) {
    // Seeking the next 92 skips any tags the previous path left unread.
    c.Seek(92);
    if (c.Done()) break;
    HatchPath path;
    path.flags = c.Int(92);
    if (path.IsPolyline()) ReadPolylinePath(c, path);
    else ReadEdgePath(c, path);
    // A 97 gives the source count, then one 330 handle per source. A missing 330 ends the list
    // early, and a malformed handle is stored as 0.
    if (c.At(97)) {
      const int64_t n = c.Int(97);
      for (int64_t k = 0; k < n; ++k) {
        const Tag* h = c.Take(330);
        if (!h) break;
        path.sources.push_back(ParseHandle(h->text));
      }
    }
    v.paths.push_back(std::move(path));
  }
}

// Definition lines from the line count (78) on: each starts at its angle (53) and ends at
// the next line, the seed points (98), the pixel size (47) or the gradient (450).
void ReadPattern(std::span<const Tag> part, HatchView& v) {
  bool started = false;
  for (const Tag& t : part) {
    // Tags before the 78, and tags before the first 53 after it, are skipped. The 79 dash count is
    // not read; every 49 that follows a 53 is taken.
    if (t.code == 78) started = true;
    if (!started) continue;
    if (t.code == 53) {
      v.pattern.emplace_back();
      v.pattern.back().angle = t.AsReal();
    } else if (v.pattern.empty()) {
      continue;
    } else if (t.code == 43) {
      v.pattern.back().base.x = t.AsReal();
    } else if (t.code == 44) {
      v.pattern.back().base.y = t.AsReal();
    } else if (t.code == 45) {
      v.pattern.back().offset.x = t.AsReal();
    } else if (t.code == 46) {
      v.pattern.back().offset.y = t.AsReal();
    } else if (t.code == 49) {
      v.pattern.back().dashes.push_back(t.AsReal());
    } else if (t.code == 98 || t.code == 47 || t.code == 450) {
      break;
    }
  }
}

// Seed points after their count (98), as many as stand there.
void ReadSeeds(std::span<const Tag> part, HatchView& v) {
  size_t k = 0;
  while (k < part.size() && part[k].code != 98) ++k;
  if (k == part.size()) return;
  const int64_t n = part[k].AsInt();
  // Points are read while the count is unmet and the next tag is a 10. A 20 after a point is
  // optional and is stepped over here.
  for (++k; k < part.size() && static_cast<int64_t>(v.seeds.size()) < n && part[k].code == 10;) {
    v.seeds.push_back(PointFrom(part, k));
    ++k;
    if (k < part.size() && part[k].code == 20) ++k;
  }
}

}  // namespace

HatchView HatchView::Of(const Object& e) {
  auto t = FindFields(e, kFields);
  HatchView v;
  // Of the elevation point, only its 30 (t[2]) is kept as the elevation.
  v.elevation = RealOr(t[2], 0);
  v.extrusion = PointOr(t, 3, {0, 0, 1});
  v.pattern_name = TextOr(t[6], {});
  // Only bit 0 of 70 counts, so 70 = 1 and 70 = 3 both read as solid.
  v.solid = (IntOr(t[7], 0) & 1) != 0;
  v.associative = IntOr(t[8], 0) != 0;
  v.path_count = IntOr(t[9], 0);
  v.style = IntOr(t[10], 0);
  v.pattern_type = IntOr(t[11], 1);
  v.pattern_angle = RealOr(t[12], 0);
  v.pattern_scale = RealOr(t[13], 1);
  v.pattern_double = IntOr(t[14], 0) != 0;
  v.pattern_line_count = IntOr(t[15], 0);
  v.pixel_size = RealOr(t[16], 0);
  v.seed_count = IntOr(t[17], 0);
  // Only a 450 of exactly 1 marks a gradient; any other value reads as none.
  v.gradient = IntOr(t[18], 0) == 1;
  v.gradient_reserved = IntOr(t[19], 0);
  v.gradient_one_color = IntOr(t[20], 0) != 0;
  v.gradient_color_count = IntOr(t[21], 0);
  v.gradient_angle = RealOr(t[22], 0);
  v.gradient_shift = RealOr(t[23], 0);
  // The walks below see the AcDbHatch part only, so a tag with the same code in another part is
  // never taken.
  const std::span<const Tag> part = PartTags(e, kPart);
  ReadPaths(part, v);
  ReadPattern(part, v);
  ReadSeeds(part, v);
  for (const Tag& tag : part) {
    if (tag.code == 421) v.gradient_colors.push_back(tag.AsInt());
    else if (tag.code == 470 && v.gradient_name.empty()) v.gradient_name = tag.text;
  }
  return v;
}

}  // namespace vz::engine::model
