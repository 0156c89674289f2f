// MLINE: parallel line elements along the vertices, with the colours, linetypes, caps and
// fill of its MLINESTYLE.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/model/mline.h"
#include "engine/model/views/entity_common_view.h"
#include "engine/model/views/mline_view.h"
#include "engine/render/aci_colors.h"
#include "engine/render/drawer.h"

namespace vz::engine::render {
namespace {

using model::Object;
using model::Tag;

// Each element has an offset from the centre line, an ACI colour where 1–255 is explicit, and a
// lowercased linetype name.
struct StyleElement {
  double offset = 0;
  int64_t color = 256;  // 256 by layer, 0 by block
  std::string linetype = "bylayer";
};

struct MLineStyle {
  int64_t flags = 0;
  int64_t fill_color = 256;
  std::vector<StyleElement> elements;
};

MLineStyle StyleOf(const model::Database& db, const model::MLineView& mline) {
  model::MLineStyleData d = model::MLineStyleOf(db, mline);
  MLineStyle style{d.flags, d.fill_color, {}};
  // Lowercasing lets the name compare with "bylayer"/"byblock" and with the keys of the linetype
  // index.
  for (const auto& el : d.elements) style.elements.push_back({el.offset, el.color, LowerName(el.linetype)});
  return style;
}

// `at()` places element j at p plus miter times the element's offset, and `dir` measures the path
// distances along the segment.
struct MLineVertex {
  Pt p, dir, miter;
  std::vector<std::vector<double>> params;  // per element: offset, then path distances
};

std::vector<MLineVertex> VerticesOf(const model::MLineView& mline) {
  std::vector<MLineVertex> out;
  for (const model::MLineVertex& v : model::MLineVertices(mline))
    out.push_back({{v.p.x, v.p.y}, {v.dir.x, v.dir.y}, {v.miter.x, v.miter.y}, v.params});
  return out;
}

}  // namespace

void Drawer::DrawMLine(const Object& e, const Props& p, const Inherited& in) {
  const auto mline = model::MLineView::Of(e);
  const auto common = model::EntityCommonView::Of(e);
  std::vector<MLineVertex> v = VerticesOf(mline);
  // Fewer than two vertices leave no segment to draw.
  if (v.size() < 2) return;
  MLineStyle style = StyleOf(index_.db, mline);
  bool closed = mline.Closed();
  size_t elements = v.front().params.size();
  // Taking the minimum makes every q.params[j] with j < elements exist at every vertex.
  for (const MLineVertex& q : v) elements = std::min(elements, q.params.size());
  if (elements == 0) return;
  Affine ocs = OcsToWorld(mline.normal);

  // Where element j meets the miter at vertex i.
  auto at = [&](size_t i, size_t j) {
    // The modulo lets i == v.size() wrap to vertex 0, which is the end of a closed mline's last
    // segment.
    const MLineVertex& q = v[i % v.size()];
    double d = q.params[j].empty() ? 0 : q.params[j][0];
    return Pt{q.p.x + q.miter.x * d, q.p.y + q.miter.y * d};
  };
  auto props_of = [&](size_t j) {
    Props out = p;
    if (j >= style.elements.size()) return out;
    const StyleElement& el = style.elements[j];
    // Colour 0 takes the inherited block colour, or fg_ when the insert is foreground. Colour 7
    // also maps to fg_. Colour 256 or any out-of-range value keeps p's colour.
    if (el.color == 0) out.color = in.foreground ? fg_ : in.color;
    else if (el.color >= 1 && el.color <= 255) out.color = el.color == 7 ? fg_ : AciColor(static_cast<int>(el.color));
    std::string lt = el.linetype == "byblock" ? in.linetype : el.linetype;
    if (lt != "bylayer") {
      auto it = index_.linetypes.find(lt);
      // Only a known, non-continuous linetype gives dashes. An unknown or continuous name draws
      // solid, while "bylayer" keeps p's dashes.
      out.dashes = it != index_.linetypes.end() && !it->second.Continuous() ? &it->second : nullptr;
      if (out.dashes)
        out.dash_scale = index_.ltscale * model::RealOr(common.linetype_scale, 1) * lt_factor_;
    }
    return out;
  };
  // A closed mline adds the segment from the last vertex back to the first.
  size_t segments = closed ? v.size() : v.size() - 1;
  // The outermost elements bound the fill, the caps and the miters.
  size_t lo = 0, hi = 0;
  // lo and hi are the elements with the smallest and largest offset at vertex 0, and ties keep the
  // earlier index. For example, offsets 0.5, -0.5, 0 give lo=1 and hi=0.
  for (size_t j = 0; j < elements; ++j) {
    double o = v[0].params[j].empty() ? 0 : v[0].params[j][0];
    double olo = v[0].params[lo].empty() ? 0 : v[0].params[lo][0];
    double ohi = v[0].params[hi].empty() ? 0 : v[0].params[hi][0];
    if (o < olo) lo = j;
    if (o > ohi) hi = j;
  }
  // Style flag 1 fills. The loop runs forward along lo and back along hi. With 3 open vertices
  // that is lo0 lo1 lo2 hi2 hi1 hi0.
  if ((style.flags & 1) && elements >= 2) {
    Props fill = p;
    if (style.fill_color >= 1 && style.fill_color <= 255)
      fill.color = style.fill_color == 7 ? fg_ : AciColor(static_cast<int>(style.fill_color));
    Loop area;
    for (size_t i = 0; i <= segments; ++i) area.push_back(at(i, lo));
    for (size_t i = segments + 1; i-- > 0;) area.push_back(at(i, hi));
    FillLoops({area}, fill.color, ocs);
  }
  for (size_t j = 0; j < elements; ++j) {
    Props ep = props_of(j);
    for (size_t i = 0; i < segments; ++i) {
      const MLineVertex& q = v[i];
      Pt a = at(i, j), b = at(i + 1, j);
      // `len` is the element segment projected on the vertex direction, which is the scale the
      // path distances are measured in.
      double len = (b.x - a.x) * q.dir.x + (b.y - a.y) * q.dir.y;
      // The path distances after the offset: start and stop of each piece; a piece without
      // a stop runs to the next vertex.
      std::vector<double> cuts(q.params[j].begin() + (q.params[j].empty() ? 0 : 1), q.params[j].end());
      // With no cuts or no forward length, the whole segment is drawn.
      if (cuts.empty() || !(len > 0)) {
        Stroke({a, b}, false, ep, ocs);
        continue;
      }
      for (size_t k = 0; k < cuts.size(); k += 2) {
        // Cuts pair as start and stop. A last start without a stop runs to `len`, and if that
        // start is at or below 0 the whole segment is drawn.
        double s0 = cuts[k], s1 = k + 1 < cuts.size() ? cuts[k + 1] : len;
        if (k + 1 >= cuts.size() && s0 <= 0) {
          Stroke({a, b}, false, ep, ocs);
          continue;
        }
        // Empty or reversed pieces draw nothing.
        if (!(s1 > s0)) continue;
        Stroke({{a.x + q.dir.x * s0, a.y + q.dir.y * s0}, {a.x + q.dir.x * s1, a.y + q.dir.y * s1}},
               false, ep, ocs);
      }
    }
  }
  if (elements < 2) return;
  // Style flag 2 draws joints across the outermost elements. An open mline gets them at vertices 1
  // to size-2, a closed one at 1 to size-1.
  if (style.flags & 2)
    for (size_t i = 1; i < (closed ? v.size() : v.size() - 1); ++i)
      Stroke({at(i, lo), at(i, hi)}, false, p, ocs);
  // A closed mline has no ends and therefore no caps.
  if (closed) return;
  // Caps: a line across the elements, outer arcs joining the outermost elements, inner arcs
  // joining the pairs of elements inside them (second from each side, third, ...).
  auto half_circle = [&](size_t i, size_t ja, size_t jb, bool at_start) {
    Pt a = at(i, ja), b = at(i, jb);
    Pt c{(a.x + b.x) / 2, (a.y + b.y) / 2};
    double r = std::hypot(b.x - a.x, b.y - a.y) / 2;
    if (!(r > 0)) return;
    double a0 = std::atan2(a.y - c.y, a.x - c.x);
    // The arc bulges away from the line: backwards at the start, forwards at the end.
    Pt d = v[at_start ? 0 : v.size() - 2].dir;
    // The probe is the arc's midpoint if swept counterclockwise from a. Its dot product with d
    // shows whether that half lies ahead, which chooses the sweep.
    Pt probe{c.x + r * std::cos(a0 + kPi / 2), c.y + r * std::sin(a0 + kPi / 2)};
    double ahead = (probe.x - c.x) * d.x + (probe.y - c.y) * d.y;
    bool ccw = at_start ? ahead < 0 : ahead > 0;
    auto pts = ArcPoints(c, r, ccw ? a0 : a0 + kPi, ccw ? a0 + kPi : a0 + 2 * kPi,
                         Segments(r, kPi, ocs));
    Stroke(pts, false, p, ocs);
  };
  std::vector<size_t> by_offset(elements);
  for (size_t j = 0; j < elements; ++j) by_offset[j] = j;
  auto offset_of = [&](size_t j) { return v[0].params[j].empty() ? 0 : v[0].params[j][0]; };
  // Pairing by_offset[k] with by_offset[n-1-k] nests the inner arcs from the outside in.
  std::stable_sort(by_offset.begin(), by_offset.end(),
                   [&](size_t x, size_t y) { return offset_of(x) < offset_of(y); });
  auto cap = [&](size_t i, bool square, bool round, bool inner, bool at_start) {
    if (square) Stroke({at(i, lo), at(i, hi)}, false, p, ocs);
    if (round) half_circle(i, lo, hi, at_start);
    if (inner)
      for (size_t k = 1; k + 1 < elements - k; ++k)
        half_circle(i, by_offset[k], by_offset[elements - 1 - k], at_start);
  };
  int64_t flags = mline.flags;
  // Mline flags 4 and 8 suppress the start and end caps. Style bits 16/32/64 give a square, inner
  // or round start cap, and 256/512/1024 the same at the end.
  if (!(flags & 4)) cap(0, style.flags & 16, style.flags & 64, style.flags & 32, true);
  if (!(flags & 8))
    cap(v.size() - 1, style.flags & 256, style.flags & 1024, style.flags & 512, false);
}

}  // namespace vz::engine::render
