/*
 * Turns the entities of a drawing database into page geometry on a Canvas. A DrawingIndex is built
 * once from the header variables, the LTYPE, LAYER and STYLE tables and the blocks, with every key
 * lower-cased. A Drawer uses it to decide whether an entity shows (Visible) and to resolve its
 * colour, lineweight and dashes (Resolve). DrawEntities walks a list, and DrawOne dispatches on
 * the entity kind. Polylines and inserts move the shared index past the VERTEX, ATTRIB and SEQEND
 * entries that follow them. Inserts recurse through DrawBlock, which composes xf_ with the
 * placement, passes on ForChildren's inherited properties and restores xf_ afterwards.
 */
#include "engine/render/drawer.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/io/huge_pages.h"
#include "engine/model/curves.h"
#include "engine/model/kind_id.h"
#include "engine/model/mesh.h"
#include "engine/model/multiline_attribute.h"
#include "engine/model/views/curve_views.h"
#include "engine/model/views/dimension_view.h"
#include "engine/model/views/entity_common_view.h"
#include "engine/model/views/placed_views.h"
#include "engine/model/views/table_entry_views.h"
#include "engine/render/aci_colors.h"

namespace vz::engine::render {

using model::Kind;
using model::Object;
using model::Tag;

// How often a long list of entities asks for huge pages on the memory its drawing takes.
constexpr size_t kEntitiesPerAdvice = 4096;

// Folds each byte on its own through std::tolower. The cast to unsigned char keeps bytes above 127
// from reaching tolower as negative values. Multibyte UTF-8 letters are not matched across case.
std::string LowerName(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Reads the extrusion from groups 210/220/230, defaulting to (0,0,1). The result keeps only the 2D
// part of the OCS-to-world rotation, so z and elevation are dropped.
Affine OcsToWorld(const Object& e) {
  model::Vec3 n{e.Real(210, 0), e.Real(220, 0), e.Real(230, 1)};
  // An extrusion of (0,0,+1), within 1e-12, means the coordinates are already world coordinates,
  // so the identity is returned.
  if (std::fabs(n.x) < 1e-12 && std::fabs(n.y) < 1e-12 && n.z > 0) return {};
  // Images of the OCS axes: the inverse of WorldToOcs is its transpose.
  model::Vec3 x = model::WorldToOcs({1, 0, 0}, n), y = model::WorldToOcs({0, 1, 0}, n);
  return {x.x, x.y, y.x, y.y, 0, 0};
}

// Samples segments+1 points counter-clockwise from a0 to a1, both ends included. a1 is raised by
// whole turns until it exceeds a0. For example, 350° to 10° becomes 350° to 370°, and equal angles
// give a full circle.
std::vector<Pt> ArcPoints(Pt c, double r, double a0, double a1, size_t segments) {
  while (a1 <= a0) a1 += 2 * kPi;
  // A sweep longer than one turn is cut to exactly one turn, so the samples never wrap over
  // themselves.
  if (a1 - a0 > 2 * kPi) a1 = a0 + 2 * kPi;
  // At least two segments, so even a tiny arc yields three points.
  segments = std::max<size_t>(segments, 2);
  std::vector<Pt> pts;
  pts.reserve(segments + 1);
  for (size_t i = 0; i <= segments; ++i) {
    double t = a0 + (a1 - a0) * static_cast<double>(i) / static_cast<double>(segments);
    pts.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
  }
  return pts;
}

// A bulge is the tangent of a quarter of the included angle, so theta = 4·atan(bulge). Worked
// example: bulge 1 with a chord of 2 gives theta = π, r = 2/(2·sin(π/2)) = 1 and d ≈ 0, a
// semicircle centred on the chord's midpoint. A zero, tiny or non-finite bulge, or coincident
// ends, gives just the straight pair {a, b}.
std::vector<Pt> BulgePoints(Pt a, Pt b, double bulge, size_t max_segments) {
  if (std::fabs(bulge) < 1e-9 || !std::isfinite(bulge)) return {a, b};
  double theta = 4 * std::atan(bulge);
  double dx = b.x - a.x, dy = b.y - a.y, chord = std::hypot(dx, dy);
  if (chord <= 0) return {a, b};
  double r = std::fabs(chord / (2 * std::sin(theta / 2)));
  // The centre lies on the chord's left normal for counter-clockwise (positive) bulges.
  double d = chord / (2 * std::tan(theta / 2));
  // Moves the chord midpoint by d along the left normal (-dy, dx)/chord. For |bulge| > 1 (|theta|
  // > π) tan(theta/2) changes sign, which moves the centre across the chord for a major arc.
  Pt c{(a.x + b.x) / 2 - dy / chord * d, (a.y + b.y) / 2 + dx / chord * d};
  double a0 = std::atan2(a.y - c.y, a.x - c.x);
  // One segment per 7.5° of sweep, clamped to [2, max_segments]. For example, a semicircle gives
  // ceil(π/(π/24)) = 24.
  size_t n = std::clamp<size_t>(
      static_cast<size_t>(std::ceil(std::fabs(theta) / (kPi / 24))), 2, max_segments);
  std::vector<Pt> pts;
  for (size_t i = 0; i <= n; ++i) {
    // Steps by the signed theta from a's angle, so negative bulges run clockwise.
    double t = a0 + theta * static_cast<double>(i) / static_cast<double>(n);
    pts.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
  }
  // Replaces the computed ends with a and b exactly, so neighbouring segments join without
  // rounding gaps.
  pts.front() = a;
  pts.back() = b;
  return pts;
}

DrawingIndex::DrawingIndex(const model::Database& d, std::string support)
    : db(d), support_path(std::move(support)) {
  // Uses the first value of a header variable; missing or empty variables give the fallback.
  auto header_real = [&](std::string_view name, double fallback) {
    const auto* h = db.FindHeader(name);
    return h && !h->values.empty() ? h->values.front().AsReal() : fallback;
  };
  ltscale = header_real("$LTSCALE", 1);
  pdmode = static_cast<int>(header_real("$PDMODE", 0));
  pdsize = header_real("$PDSIZE", 0);
  if (!std::isfinite(pdsize)) pdsize = 0;
  // Written as !(ltscale > 0) so that NaN, as well as zero and negative values, falls back to 1.
  if (!(ltscale > 0)) ltscale = 1;
  psltscale = header_real("$PSLTSCALE", 1);
  lwdefault = static_cast<int>(header_real("$LWDEFAULT", 25));
  if (const auto* h = db.FindHeader("$DWGCODEPAGE"); h && !h->values.empty())
    codepage = h->values.front().text;
  if (const auto* t = db.FindTable("LTYPE"))
    for (const Object& lt : t->entries) {
      // Only the dash lengths are kept, under the lower-case linetype name; a later entry with the
      // same lower-cased name overwrites an earlier one.
      const auto view = model::LtypeView::Of(lt);
      DashPattern p;
      for (const model::LtypeDash& dash : view.dashes) p.elements.push_back(dash.length);
      linetypes[LowerName(view.name)] = std::move(p);
    }
  if (const auto* t = db.FindTable("LAYER"))
    for (const Object& l : t->entries) {
      const auto view = model::LayerView::Of(l);
      LayerInfo info;
      std::string name = LowerName(view.name);
      int64_t aci = view.color;
      // A negative colour number marks a layer off, and flag bit 1 marks it frozen. Layers that
      // are not plotted, and the layer named defpoints, never show.
      info.visible = aci >= 0 && !(view.flags & 1) && view.plotted && name != "defpoints";
      aci = std::llabs(aci);
      // A true-colour layer never gets the foreground flag, so its colour stays the same on any
      // paper.
      if (view.true_color) {
        info.color = TrueColor(view.true_color->AsInt());
      } else {
        // Colour 7, colour 0 and numbers above 255 take the paper-dependent ink instead of a fixed
        // colour.
        info.foreground = aci == 7 || aci == 0 || aci > 255;
        info.color = AciColor(static_cast<int>(aci));
      }
      info.linetype = LowerName(view.linetype);
      info.lineweight = static_cast<int>(view.lineweight);
      layers[name] = info;
      // Only non-zero handles are recorded.
      if (l.handle) layer_names_by_handle[l.handle] = name;
    }
  if (const auto* t = db.FindTable("STYLE"))
    for (const Object& s : t->entries) styles[LowerName(model::StyleView::Of(s).name)] = &s;
  // The maps point into the database, which is also held by reference, so the database must
  // outlive the index.
  for (const model::Block& b : db.blocks) blocks[LowerName(b.Name())] = &b;
}

// Built on first use and cached in a mutable member, so a const index can still create it.
dxf::TextCodec& DrawingIndex::Codec() const {
  if (!codec_) codec_ = std::make_shared<dxf::TextCodec>(codepage, false);
  return *codec_;
}

// The paper brightness uses the 299/587/114 luma weights scaled by 1000, so pure white paper gives
// 255000. Worked example: grey 128 paper gives exactly 128000 and black ink, while grey 127 gives
// 127000 and white ink.
Drawer::Drawer(const DrawingIndex& index, Canvas& canvas, Rgb paper)
    : index_(index), canvas_(canvas), paper_(paper) {
  // Colour 7 is drawn dark on light paper and light on dark paper.
  int lightness = paper.r * 299 + paper.g * 587 + paper.b * 114;
  fg_ = lightness >= 128000 ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
}

// Hides an entity whose invisibility group is 1, or whose layer exists and is off, frozen or not
// plotted. Layers that are not in the index still show. Layer 0 is replaced by the inserting
// entity's layer. The set from SetHiddenLayers is matched against lower-case names, so it must
// hold them lower-cased.
bool Drawer::Visible(const Object& e, const Inherited& in) const {
  const auto common = model::EntityCommonView::Of(e);
  if (model::IntOr(common.invisible, 0) == 1) return false;
  std::string layer = LowerName(model::TextOr(common.layer, "0"));
  if (layer == "0") layer = LowerName(in.layer);
  auto it = index_.layers.find(layer);
  if (it != index_.layers.end() && !it->second.visible) return false;
  // A block's entities on layer 0 follow the insert, whose own layer was checked already.
  return !(hidden_ && hidden_->count(layer));
}

// Colour: a true colour wins. Next, ACI 0 (ByBlock) takes the inherited colour or ink, and 256 or
// any out-of-range number (ByLayer) takes the layer's colour. ACI 7 takes the paper-dependent ink,
// and 1..255 take their palette colour. Lineweights are in hundredths of a millimetre, so 25
// becomes 0.25 mm.
Drawer::Props Drawer::Resolve(const Object& e, const Inherited& in) const {
  Props p;
  const auto common = model::EntityCommonView::Of(e);
  std::string layer_name = LowerName(model::TextOr(common.layer, "0"));
  if (layer_name == "0") layer_name = LowerName(in.layer);
  static const LayerInfo kNoLayer{};
  auto lit = index_.layers.find(layer_name);
  const LayerInfo& layer = lit == index_.layers.end() ? kNoLayer : lit->second;
  // An entity on an unknown layer counts as foreground, so its ByLayer colour becomes the
  // paper-dependent ink.
  bool layer_fg = lit == index_.layers.end() ? true : layer.foreground;

  int64_t aci = model::IntOr(common.color, 256);
  if (const Tag* tc = common.true_color) {
    p.color = TrueColor(tc->AsInt());
  } else if (aci == 0) {
    p.color = in.foreground ? fg_ : in.color;
  } else if (aci == 256 || aci < 0 || aci > 256) {
    p.color = layer_fg ? fg_ : layer.color;
  } else {
    p.color = aci == 7 ? fg_ : AciColor(static_cast<int>(aci));
  }

  int lw = static_cast<int>(model::IntOr(common.lineweight, -1));
  // -1 (ByLayer) takes the layer's value, or -3 when the layer is unknown. A layer value of -2
  // then falls through to the inherited one, and anything still negative becomes $LWDEFAULT, or 25
  // if that is negative too.
  if (lw == -1) lw = lit == index_.layers.end() ? -3 : layer.lineweight;
  if (lw == -2) lw = in.lineweight;
  if (lw < 0) lw = index_.lwdefault < 0 ? 25 : index_.lwdefault;
  p.width_mm = lw / 100.0;

  std::string lt = LowerName(model::TextOr(common.linetype, "ByLayer"));
  // An empty layer linetype counts as continuous, and ByBlock takes the inherited name. Unknown
  // names and patterns that report Continuous() leave dashes null, so the entity draws solid.
  if (lt == "bylayer") lt = layer.linetype.empty() ? "continuous" : layer.linetype;
  if (lt == "byblock") lt = in.linetype;
  auto ltit = index_.linetypes.find(lt);
  if (ltit != index_.linetypes.end() && !ltit->second.Continuous()) {
    p.dashes = &ltit->second;
    // The dash lengths scale by $LTSCALE, the entity's own scale and the viewport factor together.
    // For example, 2 × 0.5 × 1 gives dash_scale 1.
    p.dash_scale = index_.ltscale * model::RealOr(common.linetype_scale, 1) * lt_factor_;
  }
  return p;
}

// Builds what a block's contents inherit from this insert. The colour and lineweight come from
// Resolve, so they are already final. A ByLayer colour that merely equals the ink also sets the
// foreground flag, which makes children follow the paper like colour 7. The layer keeps its stored
// case, because lookups lower-case it later.
Inherited Drawer::ForChildren(const Object& insert, const Inherited& in) const {
  Inherited out;
  Props p = Resolve(insert, in);
  const auto common = model::EntityCommonView::Of(insert);
  int64_t aci = model::IntOr(common.color, 256);
  out.color = p.color;
  out.foreground = !common.true_color && (aci == 7 || (aci == 0 && in.foreground) ||
                                          ((aci == 256 || aci < 0) && p.color == fg_));
  std::string layer(model::TextOr(common.layer, "0"));
  out.layer = layer == "0" ? in.layer : layer;
  std::string lt = LowerName(model::TextOr(common.linetype, "ByLayer"));
  if (lt == "bylayer") {
    auto it = index_.layers.find(LowerName(out.layer));
    // A ByLayer linetype is looked up on the layer the children will use, which for layer 0 is the
    // one inherited from further out.
    lt = it == index_.layers.end() ? "continuous" : it->second.linetype;
  }
  if (lt == "byblock") lt = in.linetype;
  out.linetype = lt;
  // Converts the resolved millimetres back to hundredths, so 0.35 mm gives 35. Resolve has already
  // replaced negative codes, so children never inherit -1, -2 or -3 from here.
  out.lineweight = static_cast<int>(std::lround(p.width_mm * 100));
  return out;
}

double Drawer::ChordTolerance() const {
  // A hundredth of a millimetre on the page; the sampler keeps it no finer than a millionth
  // of the curve (extents are drawn at a large scale).
  double scale = xf_.Scale();
  // xf_'s scale is page millimetres per drawing unit, so a scale of 2 gives 0.005 drawing units. A
  // scale that is not positive or not finite returns 0.
  return scale > 0 && std::isfinite(scale) ? 0.01 / scale : 0;
}

// The segment count grows with the square root of the radius on the page, from 12 to 720 per full
// turn, plus one. Worked example: a full circle of 100 mm on the page gives 8·10+8 = 88 per turn,
// so 89 segments. A 1 mm circle gives 16 per turn, so 17 segments.
size_t Drawer::Segments(double radius, double sweep, const Affine& local) const {
  double page_r = std::fabs(radius) * (xf_ * local).Scale();
  double per_turn = std::clamp(8.0 * std::sqrt(std::max(page_r, 0.0)) + 8.0, 12.0, 720.0);
  return static_cast<size_t>(std::ceil(per_turn * std::fabs(sweep) / (2 * kPi))) + 1;
}

// Dashing runs in entity coordinates before the transform, so dash lengths are drawing units times
// dash_scale. Every dash piece becomes its own open polyline. Empty input draws nothing.
void Drawer::Stroke(const std::vector<Pt>& pts, bool closed, const Props& p, const Affine& local) {
  if (pts.empty()) return;
  Affine full = xf_ * local;
  render::Stroke s{p.color, p.width_mm};
  auto to_page = [&](const std::vector<Pt>& in) {
    std::vector<Pt> out;
    out.reserve(in.size());
    for (Pt q : in) out.push_back(full.Apply(q));
    return out;
  };
  if (!p.dashes) {
    canvas_.Polyline(to_page(pts), closed, s);
    return;
  }
  for (const auto& piece : ApplyDashes(pts, closed, *p.dashes, p.dash_scale))
    canvas_.Polyline(to_page(piece), false, s);
}

// Accepts only a transform that keeps circles circular. The determinant must be positive, so there
// is no mirroring, and a ≈ d and b ≈ -c within 1e-9 of the scale, so there is no shear or uneven
// scaling. Dashed curves go back to Stroke, because Canvas::Arc takes no dash pattern.
bool Drawer::StrokeCurve(const std::vector<Pt>& pts, const ArcGeometry& curve, const Props& p,
                         const Affine& local) {
  Affine full = xf_ * local;
  double scale = full.Scale();
  if (p.dashes || pts.empty() || full.Determinant() <= 0 ||
      std::fabs(full.a - full.d) > 1e-9 * scale || std::fabs(full.b + full.c) > 1e-9 * scale)
    return false;
  ArcGeometry page = curve;
  page.center = full.Apply(curve.center);
  // A uniform scale multiplies both radii, and atan2(b, a) adds the transform's rotation to the
  // first axis. Because nothing is mirrored, t0 and t1 stay valid unchanged.
  page.rx *= scale;
  page.ry *= scale;
  page.rotation += std::atan2(full.b, full.a);
  std::vector<Pt> outline;
  outline.reserve(pts.size());
  for (Pt q : pts) outline.push_back(full.Apply(q));
  canvas_.Arc(page, outline, {p.color, p.width_mm});
  return true;
}

// Maps every loop to page coordinates and hands them over in one Fill call, so holes still cancel
// under the even-odd rule.
void Drawer::FillLoops(const std::vector<Loop>& loops, Rgb color, const Affine& local) {
  Affine full = xf_ * local;
  std::vector<Loop> page;
  for (const Loop& l : loops) {
    Loop out;
    for (Pt q : l) out.push_back(full.Apply(q));
    page.push_back(std::move(out));
  }
  canvas_.Fill(page, color);
}

void Drawer::DrawEntities(const EntityList& list, size_t begin, size_t end,
                          const Inherited& in, int depth) {
  // The index is passed by reference, so DrawOne can skip the VERTEX, ATTRIB and SEQEND entries it
  // consumes. The loop also stops at list.size() when end lies beyond the list.
  for (size_t i = begin; i < end && i < list.size(); ++i) {
    DrawOne(list, i, end, in, depth);
    // The page's backend may keep what is drawn (PDF): its memory grows with the drawing.
    if (i % kEntitiesPerAdvice == 0) io::AdviseHugePages();
  }
}

void Drawer::DrawOne(const EntityList& list, size_t& i, size_t end, const Inherited& in,
                     int depth) {
  // Every entity spends a budget step before anything else, including entities that turn out
  // invisible.
  if (index_.budget) index_.budget->Spend();
  const Object& e = list[i];
  if (e.kept) return;  // kept as data: nothing known to draw
  const Kind kind = model::KindOf(e);
  // A table draws as the insert of its anonymous block.
  if (kind == Kind::kInsert || kind == Kind::kAcadTable) return DrawInsert(list, i, end, in, depth);
  // Polylines are handled before the general visibility test, because even a hidden polyline must
  // consume its VERTEX entries; otherwise they would reach the switch as separate entities.
  if (kind == Kind::kPolyline) {
    Props p = Resolve(e, in);
    if (!Visible(e, in)) {
      // Moves i onto the last vertex, so the caller resumes after it; a following SEQEND is left
      // to the caller's next step.
      while (i + 1 < end && i + 1 < list.size() && model::KindOf(list[i + 1]) == Kind::kVertex)
        ++i;
      return;
    }
    std::string layer = e.Text(8, "0");
    // Reports the entity's own layer to the canvas, or the inherited one when the entity is on
    // layer 0.
    canvas_.Layer(layer == "0" ? in.layer : layer);
    return DrawPolyline(list, i, end, p);
  }
  if (!Visible(e, in)) return;
  Props p = Resolve(e, in);
  std::string layer = e.Text(8, "0");
  canvas_.Layer(layer == "0" ? in.layer : layer);
  switch (kind) {
    case Kind::kLine: return DrawLine(e, p);
    case Kind::kPoint: return DrawPoint(e, p);
    case Kind::kCircle: return DrawCircleArc(e, p, false);
    case Kind::kArc: return DrawCircleArc(e, p, true);
    case Kind::kEllipse: return DrawEllipse(e, p);
    case Kind::kSpline: case Kind::kHelix: return DrawSpline(e, p);
    case Kind::kLwPolyline: return DrawLwPolyline(e, p);
    case Kind::kSolid: case Kind::kTrace: return DrawSolid(e, p);
    case Kind::k3dFace: return Draw3dFace(e, p);
    case Kind::kLeader: return DrawLeader(e, p);
    case Kind::kMLine: return DrawMLine(e, p, in);
    case Kind::kTolerance: return DrawTolerance(e, p);
    case Kind::kWipeout: return DrawWipeout(e);
    case Kind::kImage: return DrawImage(e, p);
    case Kind::kMultiLeader: case Kind::kMLeader: return DrawMultiLeader(e, p);
    case Kind::kMesh: return DrawMesh(e, p);
    case Kind::kAcadProxyEntity: return DrawProxy(e, p);
    case Kind::kOle2Frame: return DrawOle2Frame(e, p);
    case Kind::kPdfUnderlay: case Kind::kDwfUnderlay: case Kind::kDgnUnderlay:
      return DrawUnderlay(e, p);
    case Kind::kXLine: case Kind::kRay: return DrawInfiniteLine(e, p, kind == Kind::kRay);
    case Kind::kHatch: return DrawHatch(e, p);
    case Kind::kText: case Kind::kAttrib: case Kind::kAttdef:
      // Attribute flag 1: invisible. (Definitions inside blocks are left out by DrawBlock.)
      if (kind != Kind::kText && (model::TextView::Of(e).flags & 1)) return;
      // A multi-line attribute shows as the MTEXT it embeds.
      if (kind == Kind::kAttrib && model::IsMultiLineAttribute(e))
        return DrawMText(model::EmbeddedMText(e), p);
      return DrawText(e, p);
    case Kind::kMText: return DrawMText(e, p);
    case Kind::kDimension: case Kind::kArcDimension: case Kind::kLargeRadialDimension: {
      // A dimension draws as its block, whose geometry is already in drawing coordinates.
      const std::string block(model::DimensionView::Of(e).common.block);
      if (!block.empty()) DrawBlock(block, {}, ForChildren(e, in), depth + 1);
      return;
    }
    default:
      // Any other kind that is not a modeler kind draws nothing.
      if (model::IsModelerKind(kind)) DrawModeler(e, p);
      return;
  }
}

void Drawer::DrawLine(const Object& e, const Props& p) {
  const auto line = model::LineView::Of(e);
  // Only x and y are used; z is dropped.
  Stroke({{line.start.x, line.start.y}, {line.end.x, line.end.y}}, false, p, {});
}

// The low three bits of $PDMODE pick the figure: 0 is a dot, 2 a plus, 3 a cross and 4 a tick
// upward. Bit 32 adds a circle and bit 64 a square. The dashes are cleared so figures always draw
// solid.
void Drawer::DrawPoint(const Object& e, const Props& p) {
  const auto point = model::PointView::Of(e);
  Pt q{point.location.x, point.location.y};
  Props solid = p;
  solid.dashes = nullptr;
  int mode = static_cast<int>(index_.pdmode);
  // Figure size: positive $PDSIZE in drawing units, else a share of the page height (5% for
  // 0, |size| percent for negative sizes). Without a page (extents) only the point counts.
  double scale = xf_.Scale(), size = 0;
  if (index_.pdsize > 0) size = index_.pdsize;
  else if (page_box_ && scale > 0)
    size = (index_.pdsize == 0 ? 0.05 : -index_.pdsize / 100) * page_box_->Height() / scale;
  if (!std::isfinite(size) || size < 0) size = 0;
  int figure = mode & 7;
  if (figure == 0 || size == 0) {
    // A dot as wide as the line.
    if (figure == 1 && size > 0) return;
    // The dot is built directly in page coordinates: a filled 12-gon of half the line width, but
    // at least 0.05 mm in radius. It is followed by a one-point polyline for backends that only
    // record strokes.
    Pt c = xf_.Apply(q);
    double r = std::max(p.width_mm, 0.1) / 2;
    Loop dot;
    for (int k = 0; k < 12; ++k) dot.push_back({c.x + r * std::cos(k * kPi / 6), c.y + r * std::sin(k * kPi / 6)});
    canvas_.Fill({dot}, p.color);
    canvas_.Polyline({c}, false, {p.color, p.width_mm});
  }
  // h is half the figure size, so the plus, cross, circle and square all span size, and the tick
  // rises only h.
  double h = size / 2;
  if (size > 0) {
    if (figure == 2) {
      Stroke({{q.x - h, q.y}, {q.x + h, q.y}}, false, solid, {});
      Stroke({{q.x, q.y - h}, {q.x, q.y + h}}, false, solid, {});
    } else if (figure == 3) {
      Stroke({{q.x - h, q.y - h}, {q.x + h, q.y + h}}, false, solid, {});
      Stroke({{q.x - h, q.y + h}, {q.x + h, q.y - h}}, false, solid, {});
    } else if (figure == 4) {
      Stroke({q, {q.x, q.y + h}}, false, solid, {});
    }
    if (mode & 32) Stroke(ArcPoints(q, h, 0, 2 * kPi, Segments(h, 2 * kPi, {})), true, solid, {});
    if (mode & 64)
      Stroke({{q.x - h, q.y - h}, {q.x + h, q.y - h}, {q.x + h, q.y + h}, {q.x - h, q.y + h}}, true,
             solid, {});
  }
}

// The degrees become radians, and the sweep is raised above zero. For example, an arc from 350° to
// 10° sweeps 20°, and equal angles give a full turn. A radius that is not positive, or not finite,
// draws nothing.
void Drawer::DrawCircleArc(const Object& e, const Props& p, bool arc) {
  Affine ocs = OcsToWorld(e);
  const auto circle = model::CircleView::Of(e);
  Pt c{circle.center.x, circle.center.y};
  double r = circle.radius;
  if (!(r > 0) || !std::isfinite(r)) return;
  double a0 = arc ? circle.start_angle * kPi / 180 : 0;
  double a1 = arc ? circle.end_angle * kPi / 180 : 2 * kPi;
  double sweep = a1 - a0;
  while (sweep <= 0) sweep += 2 * kPi;
  auto pts = ArcPoints(c, r, a0, a0 + sweep, Segments(r, sweep, ocs));
  // A circle drops its last sample, which repeats the first, and strokes closed instead.
  if (!arc) pts.pop_back();
  // The curve is given in OCS coordinates with ocs as the local transform, so StrokeCurve sees the
  // extrusion mapping too.
  if (!StrokeCurve(pts, {c, r, r, 0, a0, a0 + sweep, !arc}, p, ocs)) Stroke(pts, !arc, p, ocs);
}

void Drawer::DrawEllipse(const Object& e, const Props& p) {
  const auto ellipse = model::EllipseView::Of(e);
  const model::Vec3 c = ellipse.center, major = ellipse.major_axis, n = ellipse.extrusion;
  double t0 = ellipse.start_param, t1 = ellipse.end_param;
  double len = std::hypot(major.x, major.y);
  // The argument to SampleEllipse shrinks as the major axis grows on the page, clamped to [1e-5,
  // 0.05]. For example, a 100 mm major axis on the page gives 0.2/100 = 0.002.
  double tol = len > 0 ? std::clamp(0.2 / (len * xf_.Scale()), 1e-5, 0.05) : 0.01;
  auto pts3 = model::SampleEllipse(c, major, n, ellipse.ratio, t0, t1, tol);
  std::vector<Pt> pts;
  for (const auto& q : pts3) pts.push_back({q.x, q.y});
  // Full only when the parameters span 2π within 1e-9.
  bool full = std::fabs(std::fabs(t1 - t0) - 2 * kPi) < 1e-9;
  bool flat = std::fabs(n.x) < 1e-12 && std::fabs(n.y) < 1e-12 && n.z > 0;
  ArcGeometry curve{{c.x, c.y}, len, len * ellipse.ratio, std::atan2(major.y, major.x), t0, t1, full};
  // Only an ellipse with an extrusion of +Z goes to the curve path; any other is stroked from the
  // x and y of its 3D samples.
  if (!flat || !StrokeCurve(pts, curve, p, {})) Stroke(pts, full, p, {});
}

// Reads the tags in order. Each point's y and z are taken only from the tags right after its x
// (code+10, code+20) and stay 0 otherwise. The degree defaults to 3, and bit 1 of group 70 closes
// the spline.
void Drawer::DrawSpline(const Object& e, const Props& p) {
  model::SplineData s;
  s.degree = static_cast<int>(e.Int(71, 3));
  for (size_t k = 0; k < e.tags.size(); ++k) {
    const Tag& t = e.tags[k];
    // Stops at the helix subclass marker, so the helix's own point groups after it are not read as
    // spline data.
    if (t.code == 100 && t.text == "AcDbHelix") break;  // axis and turns follow the curve
    auto point = [&](int code) {
      model::Vec3 v{t.AsReal(), 0, 0};
      if (k + 1 < e.tags.size() && e.tags[k + 1].code == code + 10) v.y = e.tags[k + 1].AsReal();
      if (k + 2 < e.tags.size() && e.tags[k + 2].code == code + 20) v.z = e.tags[k + 2].AsReal();
      return v;
    };
    if (t.code == 40) s.knots.push_back(t.AsReal());
    else if (t.code == 41) s.weights.push_back(t.AsReal());
    else if (t.code == 10) s.control.push_back(point(10));
    else if (t.code == 11) s.fit.push_back(point(11));
    else if (t.code == 12) s.start_tangent = point(12), s.has_start_tangent = true;
    else if (t.code == 13) s.end_tangent = point(13), s.has_end_tangent = true;
  }
  s.closed = (e.Int(70) & 1) != 0;
  auto pts3 = model::SampleSplineWithin(s, ChordTolerance());
  std::vector<Pt> pts;
  for (const auto& q : pts3) pts.push_back({q.x, q.y});
  Stroke(pts, (e.Int(70) & 1) != 0, p, {});
}

// The bulge of vertex s shapes the segment from s to s+1; a closed list adds the segment from the
// last vertex back to the first. A single non-zero width anywhere switches every segment to filled
// bands.
void Drawer::DrawVertices(const std::vector<Vertex>& v, bool closed, const Props& p,
                          const Affine& local) {
  if (v.empty()) return;
  size_t n = v.size(), segs = closed ? n : n - 1;
  bool wide = false;
  for (const Vertex& q : v) wide |= q.w0 > 0 || q.w1 > 0;
  if (!wide) {
    std::vector<Pt> pts{v[0].p};
    for (size_t s = 0; s < segs; ++s) {
      auto part = BulgePoints(v[s].p, v[(s + 1) % n].p, v[s].bulge, 256);
      // Each segment's first point is skipped, because it repeats the previous segment's last one.
      pts.insert(pts.end(), part.begin() + 1, part.end());
    }
    // In a closed list the final point equals the start, so it is dropped and the canvas closes
    // the path instead. Closing needs more than two vertices.
    if (closed && pts.size() > 1) pts.pop_back();
    Stroke(pts, closed && n > 2, p, local);
    return;
  }
  // Wide segments are filled bands around their centre line.
  for (size_t s = 0; s < segs; ++s) {
    auto mid = BulgePoints(v[s].p, v[(s + 1) % n].p, v[s].bulge, 256);
    Loop left, right;
    for (size_t k = 0; k < mid.size(); ++k) {
      // The width runs linearly from w0 to w1 by sample index rather than by arc length.
      double f = mid.size() > 1 ? static_cast<double>(k) / static_cast<double>(mid.size() - 1) : 0;
      double half = (v[s].w0 + (v[s].w1 - v[s].w0) * f) / 2;
      // The direction at each sample comes from its neighbours (or from the sample itself at an
      // end), so the band's offset stays perpendicular along arcs; samples with no direction are
      // skipped.
      Pt a = mid[k > 0 ? k - 1 : k], b = mid[k + 1 < mid.size() ? k + 1 : k];
      double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
      if (len <= 0) continue;
      left.push_back({mid[k].x - dy / len * half, mid[k].y + dx / len * half});
      right.push_back({mid[k].x + dy / len * half, mid[k].y - dx / len * half});
    }
    left.insert(left.end(), right.rbegin(), right.rend());
    // Each segment is filled as its own loop, left side forward and right side back; fewer than
    // three points draws nothing.
    if (left.size() >= 3) FillLoops({left}, p.color, local);
  }
}

void Drawer::DrawLwPolyline(const Object& e, const Props& p) {
  std::vector<Vertex> v;
  double cw = e.Real(43, 0);
  for (const Tag& t : e.tags) {
    // Each group 10 starts a vertex with the constant width of group 43 on both ends. The 20, 40,
    // 41 and 42 groups that follow modify the last vertex, and anything before the first 10 is
    // ignored.
    if (t.code == 10) v.push_back({{t.AsReal(), 0}, cw, cw, 0});
    else if (v.empty()) continue;
    else if (t.code == 20) v.back().p.y = t.AsReal();
    else if (t.code == 40) v.back().w0 = t.AsReal();
    else if (t.code == 41) v.back().w1 = t.AsReal();
    else if (t.code == 42) v.back().bulge = t.AsReal();
  }
  DrawVertices(v, (e.Int(70) & 1) != 0, p, OcsToWorld(e));
}

// Consumes the VERTEX entries and one SEQEND by advancing i, before and whatever the flags.
void Drawer::DrawPolyline(const EntityList& list, size_t& i, size_t end, const Props& p) {
  const Object& pl = list[i];
  int64_t flags = pl.Int(70);
  double w0 = pl.Real(40, 0), w1 = pl.Real(41, 0);
  std::vector<Vertex> v;
  std::vector<const Object*> raw;
  while (i + 1 < end && i + 1 < list.size() && model::KindOf(list[i + 1]) == Kind::kVertex) {
    ++i;
    raw.push_back(&list[i]);
  }
  if (i + 1 < end && i + 1 < list.size() && model::KindOf(list[i + 1]) == Kind::kSeqend) ++i;
  // Vertices with flag 64 are positions, numbered from 1 in list order. Vertices with 128 and
  // without 64 are faces, whose groups 71 to 74 name corners. A corner of 0 or out of range is
  // skipped.
  if (flags & 64) {  // polyface mesh: faces name their vertices by 1-based index
    std::vector<Pt> pos;
    for (const Object* q : raw)
      if (q->Int(70) & 64) pos.push_back({q->Real(10), q->Real(20)});
    for (const Object* q : raw) {
      if (!(q->Int(70) & 128) || (q->Int(70) & 64)) continue;
      // A negative index hides the edge from that corner to the next.
      std::vector<Pt> face;
      std::vector<bool> shown;
      for (int code : {71, 72, 73, 74}) {
        int64_t k = q->Int(code);
        size_t at = static_cast<size_t>(std::llabs(k));
        if (at < 1 || at > pos.size()) continue;
        face.push_back(pos[at - 1]);
        shown.push_back(k > 0);
      }
      if (face.size() < 2) continue;
      if (std::all_of(shown.begin(), shown.end(), [](bool b) { return b; })) {
        Stroke(face, true, p, {});
        continue;
      }
      for (size_t c = 0; c < face.size(); ++c)
        if (shown[c]) Stroke({face[c], face[(c + 1) % face.size()]}, false, p, {});
    }
    return;
  }
  for (const Object* q : raw) {
    if (q->Int(70) & 16) continue;  // spline frame control points
    // Vertex widths default to the polyline's 40/41 values.
    v.push_back({{q->Real(10), q->Real(20)}, q->Real(40, w0), q->Real(41, w1), q->Real(42)});
  }
  bool three_d = (flags & (8 | 16)) != 0;
  // All remaining vertices are joined in list order into one open stroke.
  if (flags & 16) {  // 3D mesh: draw the vertices as rows
    std::vector<Pt> pts;
    for (const auto& q : v) pts.push_back(q.p);
    Stroke(pts, false, p, {});
    return;
  }
  // 3D polylines (flag 8) are in world coordinates, so no OCS transform applies; flag bit 1 closes
  // the list.
  DrawVertices(v, (flags & 1) != 0, p, three_d ? Affine{} : OcsToWorld(pl));
}

// A mesh draws as the polyface mesh older releases hold it as.
void Drawer::DrawMesh(const Object& e, const Props& p) {
  // Converts the mesh to a polyface entity list and draws it through DrawPolyline from index 0,
  // which consumes the vertices that follow.
  std::vector<Object> polyface = model::PolyfaceFromMesh(model::ParseMesh(e), {});
  size_t i = 0;
  if (!polyface.empty()) DrawPolyline(polyface, i, polyface.size(), p);
}

void Drawer::DrawSolid(const Object& e, const Props& p) {
  const auto solid = model::CornersView::Of(e);
  const auto& k = solid.corners;
  // Worked example: corners (0,0), (10,0), (0,10) and (10,10) fill the square (0,0), (10,0),
  // (10,10), (0,10). A triangle, which repeats its third corner, gives a loop with a repeated
  // point.
  Pt a{k[0].x, k[0].y}, b{k[1].x, k[1].y}, c{k[2].x, k[2].y}, d{k[3].x, k[3].y};
  // Corners 3 and 4 are stored crosswise.
  FillLoops({{a, b, d, c}}, p.color, OcsToWorld(e));
}

void Drawer::Draw3dFace(const Object& e, const Props& p) {
  const auto face = model::CornersView::Of(e);
  Pt c[4];
  for (int k = 0; k < 4; ++k) c[k] = {face.corners[k].x, face.corners[k].y};
  // Bit k hides the edge from corner k to corner k+1, so bits 1, 2, 4 and 8 cover the four edges;
  // no OCS transform applies.
  int64_t hidden = face.invisible_edges;
  for (int k = 0; k < 4; ++k)
    if (!(hidden & (1 << k))) Stroke({c[k], c[(k + 1) % 4]}, false, p, {});
}

void Drawer::DrawLeader(const Object& e, const Props& p) {
  std::vector<Pt> pts;
  // Vertices come from 10/20 pairs; a 10 without a following 20 gets y = 0.
  for (size_t k = 0; k < e.tags.size(); ++k)
    if (e.tags[k].code == 10)
      pts.push_back({e.tags[k].AsReal(),
                     k + 1 < e.tags.size() && e.tags[k + 1].code == 20 ? e.tags[k + 1].AsReal() : 0});
  if (pts.size() < 2) return;
  if (e.Int(72) == 1 && pts.size() >= 3) {
    // Spline path: the curve through the vertices.
    model::SplineData s;
    for (Pt q : pts) s.fit.push_back({q.x, q.y, 0});
    std::vector<Pt> curve;
    for (const auto& q : model::SampleSplineWithin(s, ChordTolerance())) curve.push_back({q.x, q.y});
    if (curve.size() >= 2) pts = std::move(curve);
  }
  Stroke(pts, false, p, {});
  // Group 71 defaults to 1, so an arrowhead is drawn unless it is 0.
  if (e.Int(71, 1) == 0) return;
  // Closed filled arrowhead at the first vertex, sized by the drawing's dimension arrow size.
  const auto* asz = index_.db.FindHeader("$DIMASZ");
  const auto* dsc = index_.db.FindHeader("$DIMSCALE");
  // The arrow size is $DIMASZ times $DIMSCALE. Defaults of 0.18 and 1 apply when they are missing,
  // and also when the scale is not positive.
  double size = (asz && !asz->values.empty() ? asz->values.front().AsReal() : 0.18) *
                (dsc && !dsc->values.empty() && dsc->values.front().AsReal() > 0
                     ? dsc->values.front().AsReal() : 1);
  double dx = pts[1].x - pts[0].x, dy = pts[1].y - pts[0].y, len = std::hypot(dx, dy);
  if (!(size > 0) || len <= 0) return;
  dx /= len;
  dy /= len;
  // The arrow direction comes from the first two points after any spline sampling. The base lies
  // size back along the leader with a half-width of size/6, so a size of 0.18 gives a base 0.06
  // wide.
  Pt tip = pts[0], back{tip.x + dx * size, tip.y + dy * size};
  FillLoops({{tip, {back.x - dy * size / 6, back.y + dx * size / 6},
              {back.x + dy * size / 6, back.y - dx * size / 6}}}, p.color, {});
}

void Drawer::DrawWipeout(const Object& e) {
  // The origin and the vectors u and v come from groups 10/20, 11/21 and 12/22.
  Pt o{e.Real(10), e.Real(20)}, u{e.Real(11), e.Real(21)}, v{e.Real(12), e.Real(22)};
  std::vector<Pt> px;
  for (size_t k = 0; k < e.tags.size(); ++k)
    if (e.tags[k].code == 14)
      px.push_back({e.tags[k].AsReal(),
                    k + 1 < e.tags.size() && e.tags[k + 1].code == 24 ? e.tags[k + 1].AsReal() : 0});
  // Two boundary points describe opposite corners and are expanded into the four corners of a
  // rectangle.
  if (px.size() == 2) px = {px[0], {px[1].x, px[0].y}, px[1], {px[0].x, px[1].y}};
  if (px.size() < 3) return;
  // Boundary points are in image pixels: origin at the image centre, y down, image 1 x 1.
  Loop loop;
  for (Pt q : px) {
    // Worked example: (-0.5, 0.5) maps to s = 0, t = 0, the origin; (0.5, -0.5) maps to s = 1, t =
    // 1, origin + u + v.
    double s = q.x + 0.5, t = 0.5 - q.y;
    loop.push_back({o.x + s * u.x + t * v.x, o.y + s * u.y + t * v.y});
  }
  // The loop is filled with the paper colour, so it covers whatever was drawn before it.
  FillLoops({loop}, paper_, {});
}

void Drawer::DrawInsert(const EntityList& list, size_t& i, size_t end,
                        const Inherited& in, int depth) {
  const Object& e = list[i];
  const auto insert = model::InsertView::Of(e);
  size_t attribs_begin = i + 1, attribs_end = i + 1;
  // The attributes and their SEQEND are consumed before the visibility test, so a hidden insert
  // still skips them.
  if (insert.attributes_follow) {
    while (attribs_end < end && attribs_end < list.size() &&
           model::KindOf(list[attribs_end]) == Kind::kAttrib)
      ++attribs_end;
    i = attribs_end - 1;
    if (attribs_end < end && attribs_end < list.size() &&
        model::KindOf(list[attribs_end]) == Kind::kSeqend)
      ++i;
  }
  if (!Visible(e, in)) return;
  Inherited child = ForChildren(e, in);
  std::string name(insert.block);
  // The block's base point is subtracted, so the base point lands on the insertion point; an
  // unknown block uses (0, 0).
  auto bit = index_.blocks.find(LowerName(name));
  Pt base{0, 0};
  if (bit != index_.blocks.end()) {
    const model::Vec3 at = model::BlockView::Of(bit->second->begin).base;
    base = {at.x, at.y};
  }
  double sx = insert.scale.x, sy = insert.scale.y, rot = insert.rotation * kPi / 180;
  // Each grid dimension is clamped to 1..1000, and a product above 10000 collapses to a single
  // copy. For example, 200 × 100 = 20000 gives 1 × 1.
  int64_t cols = std::clamp<int64_t>(insert.columns, 1, 1000);
  int64_t rows = std::clamp<int64_t>(insert.rows, 1, 1000);
  if (cols * rows > 10000) cols = rows = 1;
  double cs = insert.column_spacing, rs = insert.row_spacing;
  Affine ocs = OcsToWorld(e);
  for (int64_t r = 0; r < rows; ++r)
    for (int64_t c = 0; c < cols; ++c) {
      // The rightmost factor applies first: base shift, then scale, grid offset, rotation,
      // insertion point and OCS. The grid offset comes after scaling, so spacing is not scaled but
      // does turn with the insert.
      Affine place = ocs * Affine::Translate(insert.insert.x, insert.insert.y) *
                     Affine::Rotation(rot) *
                     Affine::Translate(static_cast<double>(c) * cs, static_cast<double>(r) * rs) *
                     Affine::Scaling(sx, sy) * Affine::Translate(-base.x, -base.y);
      DrawBlock(name, place, child, depth + 1);
    }
  // Attributes are placed in drawing coordinates already.
  DrawEntities(list, attribs_begin, attribs_end, in, depth);
}

// Nesting deeper than 32, an unknown name, or a block already open on the current path draws
// nothing. Keys are lower-case, so a block that inserts itself under different case is still
// caught.
void Drawer::DrawBlock(const std::string& name, const Affine& placement, const Inherited& in,
                       int depth) {
  if (index_.budget) index_.budget->Spend();
  if (depth > 32) return;
  std::string key = LowerName(name);
  auto it = index_.blocks.find(key);
  if (it == index_.blocks.end() || open_blocks_.count(key)) return;
  open_blocks_.insert(key);
  // xf_ is saved and restored so entities after this insert keep the outer transform.
  Affine saved = xf_;
  xf_ = xf_ * placement;
  // DrawOne may advance k past vertices and attributes inside the block, just as it does at the
  // top level.
  const auto& ents = it->second->entities;
  // Attribute definitions are templates, not drawn.
  for (size_t k = 0; k < ents.size(); ++k)
    if (model::KindOf(ents[k]) != Kind::kAttdef) DrawOne(ents, k, ents.size(), in, depth);
  xf_ = saved;
  // Removing the key once drawn lets the same block appear again in a sibling insert.
  open_blocks_.erase(key);
}

}  // namespace vz::engine::render
