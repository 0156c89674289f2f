/*
 * Turns an MLINE and the MLINESTYLE it names into plain LINE and SOLID objects. MLineStyleOf finds
 * the style record in the database and reads its flags, fill colour and elements. MLineVertices
 * copies each vertex's point, direction, miter and per-element parameters from the view, and
 * MLinePoint places an element on a vertex's miter. MLineShapes combines these into fill SOLIDs
 * first, then each element's pieces, then joints and end caps, each carrying the caller's common
 * tags.
 */
#include "engine/model/mline.h"
#include "engine/model/kind_id.h"
#include "engine/model/views/mline_view.h"

#include <algorithm>

namespace vz::engine::model {

MLineStyleData MLineStyleOf(const Database& db, const Object& mline) {
  return MLineStyleOf(db, MLineView::Of(mline));
}

MLineStyleData MLineStyleOf(const Database& db, const MLineView& mline) {
  MLineStyleData style;
  uint64_t h = ParseHandle(TextOr(mline.style, {}));
  std::string_view name = mline.style_name;
  const Object* found = nullptr;
  // A record whose handle matches always takes over, while a case-insensitive name match is kept
  // only while nothing has been found. So the handle wins over the name whichever of them comes
  // first.
  for (const Object& o : db.objects)
    if (KindOf(o) == Kind::kMLineStyle &&
        ((h && o.handle == h) || (!found && !name.empty() && EqualsNoCase(o.Text(2), name))))
      found = &o;
  if (!found) return style;
  // Tags before the first 71 belong to the style itself (70 flags, 62 fill colour). From 71 on,
  // each 49 opens a new element with that offset, and the 62 and 6 after it set that element's
  // colour and linetype.
  bool in_elements = false;
  for (const Tag& t : found->tags) {
    if (t.code == 70 && !in_elements) style.flags = t.AsInt();
    else if (t.code == 71) in_elements = true;
    else if (t.code == 62 && !in_elements) style.fill_color = t.AsInt();
    else if (t.code == 49 && in_elements) style.elements.push_back({t.AsReal()});
    else if (t.code == 62 && !style.elements.empty()) style.elements.back().color = t.AsInt();
    else if (t.code == 6 && !style.elements.empty()) style.elements.back().linetype = t.text;
  }
  return style;
}

std::vector<MLineVertex> MLineVertices(const Object& mline) {
  return MLineVertices(MLineView::Of(mline));
}

std::vector<MLineVertex> MLineVertices(const MLineView& mline) {
  std::vector<MLineVertex> out;
  for (const MLineView::Vertex& q : mline.vertices) {
    out.push_back({q.point, q.direction, q.miter, {}});
    for (const MLineView::Element& el : q.elements) out.back().params.push_back(el.segment);
  }
  return out;
}

// The element's offset is the first of its parameters (0 when it has none), measured along the
// miter: p (2,0,0), miter (0,1,0) and offset -0.5 give (2,-0.5,0).
Vec3 MLinePoint(const std::vector<MLineVertex>& v, size_t i, size_t j) {
  const MLineVertex& q = v[i % v.size()];
  double d = j < q.params.size() && !q.params[j].empty() ? q.params[j][0] : 0;
  return {q.p.x + q.miter.x * d, q.p.y + q.miter.y * d, q.p.z + q.miter.z * d};
}

namespace {

Object Line(const std::vector<Tag>& common, const Vec3& a, const Vec3& b) {
  Object o;
  o.type = "LINE";
  o.tags = common;
  for (auto [code, p] : {std::pair{10, a}, std::pair{11, b}}) {
    o.tags.push_back(Tag::Real(code, p.x));
    o.tags.push_back(Tag::Real(code + 10, p.y));
    o.tags.push_back(Tag::Real(code + 20, p.z));
  }
  return o;
}

// `common` with the element's own colour and linetype where it has them.
std::vector<Tag> ElementTags(std::vector<Tag> common, const MLineStyleData& style, size_t j) {
  if (j >= style.elements.size()) return common;
  const MLineStyleElement& el = style.elements[j];
  // Replaces the first tag with the same code, so an element's colour or linetype overrides the
  // common one instead of adding a second tag.
  auto set = [&common](const Tag& t) {
    for (Tag& c : common)
      if (c.code == t.code) {
        c = t;
        return;
      }
    common.push_back(t);
  };
  // Only explicit colours 0..255 are set; the default 256 and other values leave the common colour
  // in place.
  if (el.color >= 0 && el.color <= 255) set(Tag::Int(62, el.color));
  if (!EqualsNoCase(el.linetype, "BYLAYER") && !el.linetype.empty()) set(Tag::Text(6, el.linetype));
  return common;
}

}  // namespace

std::vector<Object> MLineShapes(const Object& mline, const Database& db,
                                const std::vector<Tag>& common) {
  std::vector<Object> out;
  const MLineView view = MLineView::Of(mline);
  std::vector<MLineVertex> v = MLineVertices(view);
  if (v.size() < 2) return out;
  MLineStyleData style = MLineStyleOf(db, view);
  bool closed = view.Closed();
  // Only elements that every vertex carries parameters for are drawn, so the vertex with the
  // fewest parameters limits the count.
  size_t elements = v.front().params.size();
  for (const MLineVertex& q : v) elements = std::min(elements, q.params.size());
  if (elements == 0) return out;
  size_t segments = closed ? v.size() : v.size() - 1;
  auto offset = [&](size_t j) { return v[0].params[j].empty() ? 0 : v[0].params[j][0]; };
  // lo and hi are the outermost elements by their offset at the first vertex; the fill, joints and
  // caps span between them.
  size_t lo = 0, hi = 0;
  for (size_t j = 0; j < elements; ++j) {
    if (offset(j) < offset(lo)) lo = j;
    if (offset(j) > offset(hi)) hi = j;
  }
  if ((style.flags & 1) && elements >= 2) {
    std::vector<Tag> fill = common;
    if (style.fill_color >= 0 && style.fill_color <= 255) fill.push_back(Tag::Int(62, style.fill_color));
    for (size_t i = 0; i < segments; ++i) {
      // Corners 3 and 4 of a SOLID are stored crosswise.
      Object s;
      s.type = "SOLID";
      s.tags = fill;
      int code = 10;
      for (const Vec3& p : {MLinePoint(v, i, lo), MLinePoint(v, i + 1, lo), MLinePoint(v, i, hi),
                            MLinePoint(v, i + 1, hi)}) {
        s.tags.push_back(Tag::Real(code, p.x));
        s.tags.push_back(Tag::Real(code + 10, p.y));
        s.tags.push_back(Tag::Real(code + 20, p.z));
        ++code;
      }
      out.push_back(std::move(s));
    }
  }
  for (size_t j = 0; j < elements; ++j) {
    std::vector<Tag> tags = ElementTags(common, style, j);
    for (size_t i = 0; i < segments; ++i) {
      const MLineVertex& q = v[i];
      Vec3 a = MLinePoint(v, i, j), b = MLinePoint(v, i + 1, j);
      // Distance from a to b measured along the segment's direction; the path distances in the
      // parameters are on this scale.
      double len = (b.x - a.x) * q.dir.x + (b.y - a.y) * q.dir.y + (b.z - a.z) * q.dir.z;
      // Path distances after the offset: start and stop of each piece; a piece without a
      // stop runs to the next vertex.
      const auto& prm = q.params[j];
      std::vector<double> cuts(prm.begin() + (prm.empty() ? 0 : 1), prm.end());
      if (cuts.empty() || !(len > 0)) {
        out.push_back(Line(tags, a, b));
        continue;
      }
      // Cuts are taken in start/stop pairs, and the last start without a stop runs to len. For
      // example, cuts {0, 2, 3} with len 5 draw pieces 0..2 and 3..5, while cuts {0} alone draw
      // the whole segment.
      for (size_t k = 0; k < cuts.size(); k += 2) {
        double s0 = cuts[k], s1 = k + 1 < cuts.size() ? cuts[k + 1] : len;
        if (k + 1 >= cuts.size() && s0 <= 0) {
          out.push_back(Line(tags, a, b));
          continue;
        }
        if (!(s1 > s0)) continue;
        auto along = [&](double s) {
          return Vec3{a.x + q.dir.x * s, a.y + q.dir.y * s, a.z + q.dir.z * s};
        };
        out.push_back(Line(tags, along(s0), along(s1)));
      }
    }
  }
  if (elements < 2) return out;
  // Joint lines cross the interior vertices of an open line, and vertices 1 to the last of a
  // closed one.
  if (style.flags & 2)
    for (size_t i = 1; i < (closed ? v.size() : v.size() - 1); ++i)
      out.push_back(Line(common, MLinePoint(v, i, lo), MLinePoint(v, i, hi)));
  if (closed) return out;
  // Square caps; round caps are drawn as square ones.
  int64_t flags = view.flags;
  // The multiline's own flags 4 and 8 suppress the start and end caps, and the style flags decide
  // whether each cap is drawn at all.
  if (!(flags & 4) && (style.flags & (16 | 64)))
    out.push_back(Line(common, MLinePoint(v, 0, lo), MLinePoint(v, 0, hi)));
  if (!(flags & 8) && (style.flags & (256 | 1024)))
    out.push_back(Line(common, MLinePoint(v, v.size() - 1, lo), MLinePoint(v, v.size() - 1, hi)));
  return out;
}

}  // namespace vz::engine::model
