#include "engine/model/downgrade.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "engine/model/curves.h"
#include "engine/model/downgrade_newer.h"
#include "engine/model/multiline_attribute.h"
#include "engine/model/hatch_fill.h"
#include "engine/model/kind_id.h"
#include "engine/model/views/curve_views.h"
#include "engine/model/views/hatch_view.h"
#include "engine/model/views/leader_view.h"
#include "engine/model/views/lwpolyline_view.h"
#include "engine/model/views/spline_view.h"
#include "engine/model/views/mtext_view.h"
#include "engine/model/views/table_entry_views.h"
#include "engine/model/mline.h"
#include "engine/model/kinds.h"
#include "engine/model/mtext.h"
#include "engine/model/proxy_graphics.h"

namespace vz::engine::model {

// The AcDbEntity fields of `e` (layer, colour, linetype, ...) for the records made from it.
std::vector<Tag> CommonTags(const Object& e) {
  std::vector<Tag> out;
  bool in_entity = !e.HasSubclassMarkers();
  for (const Tag& t : e.tags) {
    if (t.code >= 1000) break;
    if (t.code == 100) {
      in_entity = t.text == "AcDbEntity";
      continue;
    }
    if (in_entity && IsCommonEntityCode(t.code) && t.code != 38) out.push_back(t);
  }
  if (std::none_of(out.begin(), out.end(), [](const Tag& t) { return t.code == 8; }))
    out.insert(out.begin(), Tag::Text(8, "0"));
  return out;
}

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<Tag> XData(const Object& e) {
  return {e.tags.begin() + static_cast<std::ptrdiff_t>(e.XDataBegin()), e.tags.end()};
}

Object Record(const std::string& type, std::vector<Tag> tags) {
  Object o;
  o.type = type;
  o.tags = std::move(tags);
  return o;
}

struct Polyline {
  std::vector<Vec3> points;
  std::vector<double> bulges;  // per point (2D only)
  std::vector<double> start_widths, end_widths;
  bool closed = false;
  bool flat = true;  // points in the OCS plane at `elevation`
  double elevation = 0;
  Vec3 extrusion{0, 0, 1};
  double const_width = 0;
  double thickness = 0;
};

// POLYLINE + VERTEX... + SEQEND carrying the entity's common fields.
void EmitPolyline(const Object& src, const Polyline& p, std::vector<Object>& out) {
  std::vector<Tag> common = CommonTags(src);
  std::vector<Tag> head = common;
  head.push_back(Tag::Int(66, 1));
  head.push_back(Tag::Real(10, 0));
  head.push_back(Tag::Real(20, 0));
  head.push_back(Tag::Real(30, p.flat ? p.elevation : 0));
  if (p.thickness != 0) head.push_back(Tag::Real(39, p.thickness));
  int flags = (p.closed ? 1 : 0) | (p.flat ? 0 : 8);
  head.push_back(Tag::Int(70, flags));
  if (p.const_width != 0) {
    head.push_back(Tag::Real(40, p.const_width));
    head.push_back(Tag::Real(41, p.const_width));
  }
  if (p.flat && (p.extrusion.x != 0 || p.extrusion.y != 0 || p.extrusion.z != 1)) {
    head.push_back(Tag::Real(210, p.extrusion.x));
    head.push_back(Tag::Real(220, p.extrusion.y));
    head.push_back(Tag::Real(230, p.extrusion.z));
  }
  for (const Tag& x : XData(src)) head.push_back(x);
  out.push_back(Record("POLYLINE", std::move(head)));
  std::string layer = src.Text(8, "0");
  for (size_t i = 0; i < p.points.size(); ++i) {
    std::vector<Tag> v = common;
    v.push_back(Tag::Real(10, p.points[i].x));
    v.push_back(Tag::Real(20, p.points[i].y));
    v.push_back(Tag::Real(30, p.flat ? 0 : p.points[i].z));
    if (i < p.start_widths.size() && p.start_widths[i] != 0)
      v.push_back(Tag::Real(40, p.start_widths[i]));
    if (i < p.end_widths.size() && p.end_widths[i] != 0) v.push_back(Tag::Real(41, p.end_widths[i]));
    if (i < p.bulges.size() && p.bulges[i] != 0) v.push_back(Tag::Real(42, p.bulges[i]));
    v.push_back(Tag::Int(70, p.flat ? 0 : 32));
    out.push_back(Record("VERTEX", std::move(v)));
  }
  out.push_back(Record("SEQEND", {Tag::Text(8, layer)}));
}

Vec3 Extrusion(const Object& e) {
  return {e.Real(210, 0), e.Real(220, 0), e.Real(230, 1)};
}

bool IsDefaultExtrusion(const Vec3& n) { return n.x == 0 && n.y == 0 && n.z == 1; }

void ConvertLwPolyline(const Object& e, std::vector<Object>& out) {
  const LwPolylineView v = LwPolylineView::Of(e);
  Polyline p;
  p.closed = v.Closed();
  p.elevation = v.elevation;
  p.extrusion = v.extrusion;
  p.const_width = v.const_width;
  p.thickness = v.thickness;
  for (const LwPolylineView::Vertex& q : v.vertices) {
    p.points.push_back({q.x, q.y, 0});
    p.bulges.push_back(q.bulge);
    p.start_widths.push_back(q.start_width.value_or(0));
    p.end_widths.push_back(q.end_width.value_or(0));
  }
  EmitPolyline(e, p, out);
}

// A 3D curve as a polyline: flat (OCS points) when it lies in the extrusion plane.
Polyline FromWorldPoints(std::vector<Vec3> pts, Vec3 extrusion, bool closed) {
  Polyline p;
  p.closed = closed;
  p.extrusion = extrusion;
  if (IsDefaultExtrusion(extrusion)) {
    double z = pts.empty() ? 0 : pts.front().z;
    bool same_z = std::all_of(pts.begin(), pts.end(),
                              [&](const Vec3& q) { return std::fabs(q.z - z) < 1e-9; });
    p.flat = same_z;
    p.elevation = z;
  } else {
    p.flat = false;
  }
  p.points = std::move(pts);
  return p;
}

void ConvertEllipse(const Object& e, std::vector<Object>& out) {
  const EllipseView v = EllipseView::Of(e);
  const Vec3 c = v.center, m = v.major_axis, n = v.extrusion;
  double ratio = v.ratio;
  double t0 = v.start_param, t1 = v.end_param;
  bool full = std::fabs(std::fabs(t1 - t0) - 2 * kPi) < 1e-9 || t1 == t0;
  auto pts = SampleEllipse(c, m, n, ratio, t0, t1, kRelativeChordTolerance);
  if (full && pts.size() > 1) pts.pop_back();
  EmitPolyline(e, FromWorldPoints(std::move(pts), n, full), out);
}

void ConvertSpline(const Object& e, std::vector<Object>& out) {
  const SplineView v = SplineView::Of(e);
  auto pts = SampleSpline(v.Curve(), kRelativeChordTolerance);
  if (pts.size() < 2) return;
  const bool closed = v.Closed();
  if (closed && pts.size() > 2 && Distance(pts.front(), pts.back()) < 1e-9) pts.pop_back();
  // A planar spline keeps its plane when it is the default one; the points are in world
  // coordinates either way.
  Vec3 n = v.Planar() ? v.normal : Vec3{0, 0, 1};
  EmitPolyline(e, FromWorldPoints(std::move(pts), IsDefaultExtrusion(n) ? n : Vec3{0, 0, 1}, closed),
               out);
}

void ConvertLeader(const Object& e, std::vector<Object>& out) {
  const LeaderView v = LeaderView::Of(e);
  std::vector<Vec3> pts = v.vertices;
  if (pts.size() < 2) return;
  if (v.SplinePath() && pts.size() >= 3) {
    // Spline path: the curve through the vertices.
    SplineData fit;
    fit.fit = pts;
    std::vector<Vec3> curve = SampleSpline(fit, kRelativeChordTolerance);
    if (curve.size() >= 2) pts = std::move(curve);
  }
  EmitPolyline(e, FromWorldPoints(std::move(pts), {0, 0, 1}, false), out);
}

void ConvertMText(const Object& e, std::vector<Object>& out) {
  const MTextView view = MTextView::Of(e);
  std::vector<std::string> lines = MTextPlainLines(view.text);
  double h = RealOr(view.height, 2.5);
  if (h <= 0) h = 2.5;
  double spacing = h * 5.0 / 3.0 * view.spacing;
  int attach = static_cast<int>(view.attachment);
  if (attach < 1 || attach > 9) attach = 1;
  int col = (attach - 1) % 3;   // 0 left, 1 center, 2 right
  int row = (attach - 1) / 3;   // 0 top, 1 middle, 2 bottom
  Vec3 ins = view.insert;
  Vec3 n = Extrusion(e);
  // Direction of the text line in the OCS: the x axis when given, else the rotation angle
  // (in radians, unlike a TEXT's).
  double angle = view.angle ? view.angle->AsReal() : 0;
  if (view.x_axis) {
    Vec3 od = WorldToOcs(view.x_direction, n);
    if (std::hypot(od.x, od.y) > 1e-12) angle = std::atan2(od.y, od.x);
  }
  Vec3 o = WorldToOcs(ins, n);
  double ux = std::cos(angle), uy = std::sin(angle);
  double vx = -uy, vy = ux;
  size_t count = lines.size();
  double total = h + static_cast<double>(count - 1) * spacing;
  for (size_t i = 0; i < count; ++i) {
    if (lines[i].empty()) continue;
    double down = row == 0   ? h + static_cast<double>(i) * spacing
                  : row == 1 ? h + static_cast<double>(i) * spacing - total / 2
                             : h + static_cast<double>(i) * spacing - total;
    double x = o.x - vx * down, y = o.y - vy * down;
    std::vector<Tag> t = CommonTags(e);
    t.push_back(Tag::Real(10, x));
    t.push_back(Tag::Real(20, y));
    t.push_back(Tag::Real(30, o.z));
    t.push_back(Tag::Real(40, h));
    t.push_back(Tag::Text(1, lines[i]));
    if (angle != 0) t.push_back(Tag::Real(50, angle * 180.0 / kPi));
    std::string style(TextOr(view.style, {}));
    if (!style.empty()) t.push_back(Tag::Text(7, style));
    if (col != 0) {
      t.push_back(Tag::Int(72, col));
      t.push_back(Tag::Real(11, x));
      t.push_back(Tag::Real(21, y));
      t.push_back(Tag::Real(31, o.z));
    }
    if (!IsDefaultExtrusion(n)) {
      t.push_back(Tag::Real(210, n.x));
      t.push_back(Tag::Real(220, n.y));
      t.push_back(Tag::Real(230, n.z));
    }
    out.push_back(Record("TEXT", std::move(t)));
  }
}

// A table draws through its anonymous block; releases without tables insert that block.
void ConvertTable(const Object& e, std::vector<Object>& out) {
  const Tag* block = e.FindIn(2, "AcDbBlockReference");
  if (!block) block = e.Find(2);
  if (!block || block->text.empty()) return;
  std::vector<Tag> t = CommonTags(e);
  t.push_back(Tag::Text(2, block->text));
  t.push_back(Tag::Real(10, e.Real(10)));
  t.push_back(Tag::Real(20, e.Real(20)));
  t.push_back(Tag::Real(30, e.Real(30)));
  Vec3 n = Extrusion(e);
  if (!IsDefaultExtrusion(n)) {
    t.push_back(Tag::Real(210, n.x));
    t.push_back(Tag::Real(220, n.y));
    t.push_back(Tag::Real(230, n.z));
  }
  out.push_back(Record("INSERT", std::move(t)));
}

void ConvertHatch(const Object& e, std::vector<Object>& out) {
  const HatchView v = HatchView::Of(e);
  HatchBoundaries b = HatchBoundariesOf(v);
  Vec3 n = v.extrusion;
  for (auto& loop : b.loops) {
    if (loop.points.size() < 2) continue;
    Polyline p;
    p.closed = true;
    p.flat = true;
    p.elevation = b.elevation;
    p.extrusion = n;
    for (size_t i = 0; i < loop.points.size(); ++i) {
      p.points.push_back({loop.points[i].x, loop.points[i].y, 0});
      p.bulges.push_back(i < loop.bulges.size() ? loop.bulges[i] : 0);
    }
    EmitPolyline(e, p, out);
  }
}

// Viewports of R12 keep their view in extended data ("ACAD" "MVIEW"); without it they are
// left out of R12 files.
bool HasViewportXData(const Object& e) {
  for (size_t i = e.XDataBegin(); i + 1 < e.tags.size(); ++i)
    if (e.tags[i].code == 1001 && e.tags[i].text == "ACAD" && e.tags[i + 1].text == "MVIEW")
      return true;
  return false;
}

// Entity kinds that R12 and older hold, converted or not.
bool HeldByRelease(const std::string& type, Release target) {
  const KindSpec* k = FindKind(type);
  if (!k) return target >= Release::R13;
  return target >= k->first;
}

// What conversions add besides entities: the anonymous blocks holding what hatches show.
struct Conversion {
  const Database& db;
  Release target;
  std::vector<Block> new_blocks;
  std::unordered_set<std::string> block_names;  // upper case
  int next_block = 0;
};

std::string UpperCase(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool HasLinetype(const Database& db, std::string_view name) {
  if (const Table* t = db.FindTable("LTYPE"))
    for (const Object& r : t->entries)
      if (EqualsNoCase(LtypeView::Of(r).name, name)) return true;
  return false;
}

// What a hatch shows, in an anonymous block inserted on the hatch's layer with its colour,
// extrusion and elevation. The block's records are on layer 0 with colour BYBLOCK, so that
// they draw as the insert does; pattern lines are drawn solid whatever the hatch's linetype.
void ConvertHatchToBlock(const Object& e, Conversion& c, std::vector<Object>& out) {
  std::vector<Tag> inner = {Tag::Text(8, "0"), Tag::Int(62, 0)};
  if (HasLinetype(c.db, "CONTINUOUS")) inner.push_back(Tag::Text(6, "CONTINUOUS"));
  std::vector<Object> shapes = HatchShapes(e, inner);
  if (shapes.empty()) return;
  if (c.block_names.empty())
    for (const Block& b : c.db.blocks) c.block_names.insert(UpperCase(b.Name()));
  std::string name;
  do {
    name = "*X" + std::to_string(++c.next_block);
  } while (c.block_names.count(name));
  c.block_names.insert(name);
  Block b;
  b.begin = Record("BLOCK", {Tag::Text(8, "0"), Tag::Text(2, name), Tag::Int(70, 1),
                             Tag::Real(10, 0), Tag::Real(20, 0), Tag::Real(30, 0),
                             Tag::Text(3, name)});
  b.end = Record("ENDBLK", {Tag::Text(8, "0")});
  b.entities = std::move(shapes);
  c.new_blocks.push_back(std::move(b));
  std::vector<Tag> t = CommonTags(e);
  t.push_back(Tag::Text(2, name));
  const HatchView v = HatchView::Of(e);
  t.push_back(Tag::Real(10, 0));
  t.push_back(Tag::Real(20, 0));
  t.push_back(Tag::Real(30, v.elevation));
  Vec3 n = v.extrusion;
  if (!IsDefaultExtrusion(n)) {
    t.push_back(Tag::Real(210, n.x));
    t.push_back(Tag::Real(220, n.y));
    t.push_back(Tag::Real(230, n.z));
  }
  for (const Tag& x : XData(e)) t.push_back(x);
  Object insert = Record("INSERT", std::move(t));
  insert.handle = e.handle;
  insert.owner = e.owner;
  out.push_back(std::move(insert));
}

// A proxy entity as what its graphics show: their paths as polylines and their text lines as
// TEXT, with the entity's properties (a primitive's own colour index replaces the entity's).
// The first record keeps the entity's handle and extended data.
void ConvertProxy(const Object& e, std::vector<Object>& out) {
  const ProxyGraphics g = ParseProxyGraphics(ProxyGraphicsBytes(e));
  Object bare = e;
  bare.tags.resize(e.XDataBegin());
  const size_t first = out.size();
  auto recolour = [&](size_t from, const ProxyColor& colour) {
    if (colour.aci == ProxyColor::kEntityColor) return;
    for (size_t i = from; i < out.size(); ++i) {
      auto& tags = out[i].tags;
      tags.erase(std::remove_if(tags.begin(), tags.end(), [](const Tag& t) { return t.code == 62; }),
                 tags.end());
      tags.push_back(Tag::Int(62, colour.aci));
    }
  };
  for (const ProxyPath& path : g.paths) {
    if (path.points.size() < 2) continue;
    const size_t from = out.size();
    EmitPolyline(bare, FromWorldPoints(path.points, {0, 0, 1}, path.closed), out);
    recolour(from, path.color);
  }
  for (const ProxyText& text : g.texts) {
    if (text.text.empty() || !(text.height > 0)) continue;
    std::vector<Tag> t = CommonTags(bare);
    t.push_back(Tag::Real(10, text.position.x));
    t.push_back(Tag::Real(20, text.position.y));
    t.push_back(Tag::Real(30, text.position.z));
    t.push_back(Tag::Real(40, text.height));
    t.push_back(Tag::Text(1, text.text));
    const double rotation = std::atan2(text.direction.y, text.direction.x) * 180 / kPi;
    if (rotation != 0) t.push_back(Tag::Real(50, rotation));
    if (text.width_factor > 0 && text.width_factor != 1) t.push_back(Tag::Real(41, text.width_factor));
    if (text.oblique != 0) t.push_back(Tag::Real(51, text.oblique * 180 / kPi));
    const size_t from = out.size();
    out.push_back(Record("TEXT", std::move(t)));
    recolour(from, text.color);
  }
  if (out.size() == first) return;
  out[first].handle = e.handle;
  for (const Tag& x : XData(e)) out[first].tags.push_back(x);
}

// Converts `e`, which the release does not hold, into kinds it holds; nothing is added when
// the release cannot show it.
void Convert(const Object& e, Conversion& c, std::vector<Object>& out) {
  if (IsNewerKindWithOlderForm(e.type)) {
    for (Object& older : OlderForms(e, c.db)) {
      const Kind older_kind = KindOf(older);
      if (HeldByRelease(older.type, c.target) || older_kind == Kind::kVertex ||
          older_kind == Kind::kSeqend)
        out.push_back(std::move(older));
      else if (!IsNewerKindWithOlderForm(older.type))
        Convert(older, c, out);
    }
    return;
  }
  switch (KindOf(e)) {
    case Kind::kLwPolyline: return ConvertLwPolyline(e, out);
    case Kind::kEllipse: return ConvertEllipse(e, out);
    case Kind::kSpline: return ConvertSpline(e, out);
    case Kind::kMText: return ConvertMText(e, out);
    case Kind::kHatch:
      if (c.target < Release::R13) return ConvertHatchToBlock(e, c, out);
      return ConvertHatch(e, out);
    case Kind::kLeader: return ConvertLeader(e, out);
    case Kind::kAcadTable: return ConvertTable(e, out);
    case Kind::kAcadProxyEntity: return ConvertProxy(e, out);
    case Kind::kMLine: {
      std::vector<Object> lines = MLineShapes(e, c.db, CommonTags(e));
      if (!lines.empty()) {
        for (const Tag& x : XData(e)) lines.front().tags.push_back(x);
        lines.front().handle = e.handle;
      }
      for (Object& l : lines) out.push_back(std::move(l));
      return;
    }
    default:
      return;
  }
}

// Embedded objects (group 101 on: the columns of an MTEXT, multi-line attributes) came with
// 2010; they repeat fields of the record (an MTEXT's insertion point in its group 11), so
// they go before the record's fields are read for an older release. Extended data stay.
void DropEmbeddedObject(Object& e) {
  size_t end = e.XDataBegin();
  for (size_t i = 0; i < end; ++i)
    if (e.tags[i].code == 101) {
      e.tags.erase(e.tags.begin() + static_cast<std::ptrdiff_t>(i),
                   e.tags.begin() + static_cast<std::ptrdiff_t>(end));
      return;
    }
}

// Group 60 of the entity's common fields set to 1.
bool IsInvisible(const Object& e) {
  for (const Tag& t : CommonTags(e))
    if (t.code == 60) return t.AsInt() == 1;
  return false;
}

DowngradeReport DowngradeEntities(std::vector<Object>& list, Conversion& c) {
  const Release target = c.target, source = c.db.release;
  DowngradeReport r;
  std::vector<Object> out;
  out.reserve(list.size());
  bool skipping_children = false;
  for (auto& e : list) {
    const Kind kind = KindOf(e);
    if (IsSequenceChild(kind) && skipping_children) {
      if (kind == Kind::kSeqend) skipping_children = false;
      continue;
    }
    skipping_children = false;
    if (e.kept) {  // kept as data: left for the writer to leave out, never converted
      out.push_back(std::move(e));
      continue;
    }
    // Releases before 2018 hold attributes on one line only.
    if (target < Release::R2018 && IsMultiLineAttribute(e)) {
      ToSingleLineAttribute(e);
      ++r.converted;
    }
    if (target < Release::R2010) DropEmbeddedObject(e);
    // Releases before R13 have no invisibility flag: an invisible entity (the hidden states
    // of a dynamic block, for one) would be drawn there, so it is left out.
    if (target < Release::R13 && IsInvisible(e)) {
      ++r.dropped;
      skipping_children = kind == Kind::kPolyline || kind == Kind::kInsert;
      continue;
    }
    bool r12_viewport_without_view_data =
        kind == Kind::kViewport && target < Release::R13 && !HasViewportXData(e);
    // Saving to the release of the data or a later one keeps every kind; releases before R13
    // hold only the kinds they define, whatever the data claim to be.
    bool same_or_later = target >= source && target >= Release::R13;
    if ((same_or_later || HeldByRelease(e.type, target)) && !r12_viewport_without_view_data) {
      out.push_back(std::move(e));
      continue;
    }
    size_t before = out.size();
    Convert(e, c, out);
    if (out.size() != before) {
      ++r.converted;
    } else {
      ++r.dropped;
      skipping_children = kind == Kind::kPolyline || kind == Kind::kInsert;
    }
  }
  list = std::move(out);
  return r;
}

const std::unordered_map<std::string_view, Release>& ObjectReleases() {
  static const std::unordered_map<std::string_view, Release> m = {
      {"DICTIONARY", Release::R13},          {"XRECORD", Release::R13},
      {"GROUP", Release::R13},               {"MLINESTYLE", Release::R13},
      {"ACAD_PROXY_OBJECT", Release::R13},   {"DICTIONARYVAR", Release::R14},
      {"ACDBPLACEHOLDER", Release::R14},     {"IMAGEDEF", Release::R14},
      {"IMAGEDEF_REACTOR", Release::R14},    {"RASTERVARIABLES", Release::R14},
      {"SPATIAL_FILTER", Release::R14},      {"SPATIAL_INDEX", Release::R14},
      {"LAYER_INDEX", Release::R14},         {"IDBUFFER", Release::R14},
      {"SORTENTSTABLE", Release::R14},       {"OBJECT_PTR", Release::R14},
      {"LAYOUT", Release::R2000},            {"PLOTSETTINGS", Release::R2000},
      {"ACDBDICTIONARYWDFLT", Release::R2000}, {"WIPEOUTVARIABLES", Release::R2000},
      {"LAYER_FILTER", Release::R2000},      {"DBCOLOR", Release::R2004},
      {"FIELD", Release::R2004},             {"FIELDLIST", Release::R2004},
      {"TABLESTYLE", Release::R2004},        {"MATERIAL", Release::R2007},
      {"VISUALSTYLE", Release::R2007},       {"SCALE", Release::R2007},
      {"MLEADERSTYLE", Release::R2007},      {"CELLSTYLEMAP", Release::R2007},
      {"SUN", Release::R2007},               {"TABLEGEOMETRY", Release::R2007},
      {"TABLECONTENT", Release::R2007},      {"RENDERENVIRONMENT", Release::R2007},
      {"MENTALRAYRENDERSETTINGS", Release::R2007}, {"RENDERGLOBAL", Release::R2007},
      {"GEODATA", Release::R2010},           {"ACDBSECTIONVIEWSTYLE", Release::R2013},
      {"ACDBDETAILVIEWSTYLE", Release::R2013},
  };
  return m;
}

}  // namespace

std::optional<Release> ObjectFirstRelease(std::string_view type) {
  auto it = ObjectReleases().find(type);
  if (it == ObjectReleases().end()) return std::nullopt;
  return it->second;
}

bool ObjectLeftOut(std::string_view type, Release source, Release target, SaveFormat format) {
  if (target < Release::R13) return false;
  if (type == "LAYOUT" && target < Release::R2000) return format == SaveFormat::kDxf;
  if (target >= source) return false;
  auto first = ObjectFirstRelease(type);
  return first && *first > target;
}

DowngradeReport Downgrade(Database& db, Release target, SaveFormat format) {
  DowngradeReport total;
  auto add = [&total](const DowngradeReport& r) {
    total.dropped += r.dropped;
    total.dropped_objects += r.dropped_objects;
    total.converted += r.converted;
  };
  Conversion c{db, target, {}, {}, 0};
  // Entities are moved out of the lists while `c` reads the tables and block names.
  add(DowngradeEntities(db.entities, c));
  for (auto& b : db.blocks) add(DowngradeEntities(b.entities, c));
  for (auto& b : c.new_blocks) {
    if (b.begin.handle == 0) b.begin.handle = db.NewHandle();
    if (b.end.handle == 0) b.end.handle = db.NewHandle();
    db.blocks.push_back(std::move(b));
  }
  // Records made by conversions need handles and owners as any other.
  for (auto& b : db.blocks)
    for (auto& e : b.entities)
      if (e.handle == 0) e.handle = db.NewHandle();
  for (auto& e : db.entities)
    if (e.handle == 0) e.handle = db.NewHandle();
  auto& objs = db.objects;
  {
    size_t before = objs.size();
    objs.erase(std::remove_if(objs.begin(), objs.end(),
                              [&](const Object& o) {
                                return ObjectLeftOut(o.type, db.release, target, format);
                              }),
               objs.end());
    total.dropped_objects += static_cast<int>(before - objs.size());
  }
  if (target >= Release::R13 && target < db.release) {
    // A table style read from a 2010 or later file starts with the version of that form
    // (280 after its marker), which older releases do not have.
    if (target < Release::R2010)
      for (Object& o : objs) {
        if (o.type != "TABLESTYLE") continue;
        for (size_t i = 0; i + 2 < o.tags.size(); ++i)
          if (o.tags[i].code == 100 && o.tags[i].text == "AcDbTableStyle" &&
              o.tags[i + 1].code == 280 && o.tags[i + 2].code == 3) {
            o.tags.erase(o.tags.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            break;
          }
      }
  }
  return total;
}

}  // namespace vz::engine::model
