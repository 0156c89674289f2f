/*
 * Plots one layout of a database onto a canvas. The layout's block record chooses its space, whose
 * entities a Drawer draws under a page transform. In a paper layout, each viewport then redraws
 * model space clipped to its frame. The extents come from an earlier pass onto a bounds-collecting
 * canvas at a large zoom, and PlotLayout fits its page transform to them before the real pass.
 * Each pass attaches its PlotBudget to the shared DrawingIndex for its duration. NothingToPlot
 * walks the same entity lists without drawing, to explain why a plot would be empty.
 */
#include "engine/render/plotter.h"

#include <cmath>
#include <set>
#include <stdexcept>

#include "engine/model/acis_wireframe.h"
#include "engine/model/kind_id.h"
#include "engine/model/views/curve_views.h"
#include "engine/model/views/layout_views.h"
#include "engine/model/views/placed_views.h"
#include "engine/model/views/table_entry_views.h"
#include "engine/render/drawer.h"

namespace vz::engine::render {
namespace {

using model::Kind;
using model::Object;

// Collects the bounds of what is drawn; text by an estimate of its box.
class BoundsCanvas final : public Canvas {
 public:
  void BeginPage(double, double, Rgb) override {}
  void PushClip(const std::vector<Loop>&) override {}
  void PopClip() override {}
  // Only points matter here, so stroke widths do not enlarge the box.
  void Polyline(const std::vector<Pt>& pts, bool, const Stroke&) override {
    for (Pt p : pts) box.Add(p);
  }
  void Fill(const std::vector<Loop>& loops, Rgb) override {
    for (const Loop& l : loops)
      for (Pt p : l) box.Add(p);
  }
  void FillGradient(const std::vector<Loop>& loops, Rgb c, Rgb, Pt, Pt) override { Fill(loops, c); }
  void Text(const TextRun& run) override {
    // The text box is estimated: each character is 0.55 em wide times the width factor, and the
    // box is 0.75 em high, rotated about the origin. For example, em 10 with 4 characters gives a
    // box 22 by 7.5.
    double w = run.em_mm * 0.55 * run.width_factor * static_cast<double>(run.text.size());
    double cs = std::cos(run.rotation), sn = std::sin(run.rotation);
    for (Pt q : {Pt{0, 0}, Pt{w, 0}, Pt{0, run.em_mm * 0.75}, Pt{w, run.em_mm * 0.75}})
      box.Add(Pt{run.origin.x + q.x * cs - q.y * sn, run.origin.y + q.x * sn + q.y * cs});
  }
  void DrawPicture(const Picture& p) override {
    // These are the picture's four corners, origin + s·width·u + t·height·v.
    for (double s : {0, 1})
      for (double t : {0, 1})
        box.Add(Pt{p.origin.x + s * p.width * p.u.x + t * p.height * p.v.x,
                   p.origin.y + s * p.width * p.u.y + t * p.height * p.v.y});
  }
  void EndPage() override {}
  Box box;
};

// `model` chooses which side of group 67 is taken from db.entities, and `list` is used when the
// record names some other block.
struct LayoutSpace {
  bool model = true;
  const std::vector<Object>* list = nullptr;  // entities of the space
  bool from_entities_section = false;         // select by group 67 from db.entities
};

const Object* FindLayout(const model::Database& db, uint64_t handle) {
  for (const Object& o : db.objects)
    if (o.handle == handle && model::KindOf(o) == Kind::kLayout) return &o;
  return nullptr;
}

LayoutSpace SpaceOf(const model::Database& db, const Object& layout) {
  LayoutSpace s;
  // With no block-record tag, or no matching record, the layout is treated as model space.
  std::string record_name = "*Model_Space";
  if (const model::Tag* br = model::LayoutView::Of(layout).layout.block_record) {
    uint64_t h = model::ParseHandle(br->text);
    if (const auto* t = db.FindTable("BLOCK_RECORD"))
      for (const Object& r : t->entries)
        if (r.handle == h) record_name = model::BlockRecordView::Of(r).name;
  }
  std::string lower = LowerName(record_name);
  s.model = lower == "*model_space";
  // The two standard spaces read db.entities and then their own block. Any other name takes the
  // entities of the last block with that name, or none.
  if (s.model || lower == "*paper_space") {
    s.from_entities_section = true;
    return s;
  }
  for (const model::Block& b : db.blocks)
    if (LowerName(b.Name()) == lower) s.list = &b.entities;
  return s;
}

// The space's entities in file order (vertex and attribute sequences included), as
// references into the database.
EntityList EntitiesOf(const model::Database& db, const LayoutSpace& s) {
  if (!s.from_entities_section) return s.list ? EntityList(*s.list) : EntityList();
  EntityList out;
  out.Reserve(db.entities.size());
  // Sub-entities carry the space of their parent.
  bool parent_in = false;
  for (const Object& e : db.entities) {
    // Vertices and attributes follow the last top-level entity's decision.
    bool sub = model::IsSequenceChild(model::KindOf(e));
    bool in = sub ? parent_in : (Drawer::InPaperSpace(e) != s.model);
    if (!sub) parent_in = in;
    if (in) out.Add(e);
  }
  // The space's own block entities are appended after those from the entities section.
  std::string block = s.model ? "*model_space" : "*paper_space";
  for (const model::Block& b : db.blocks)
    if (LowerName(b.Name()) == block)
      for (const Object& e : b.entities) out.Add(e);
  return out;
}

// Keeps the outline of what one entity draws, as a single loop.
class OutlineCanvas final : public Canvas {
 public:
  void BeginPage(double, double, Rgb) override {}
  void PushClip(const std::vector<Loop>&) override {}
  void PopClip() override {}
  void Polyline(const std::vector<Pt>& pts, bool, const Stroke&) override {
    // All polylines are joined into one loop; fills, text and pictures are ignored.
    loop.insert(loop.end(), pts.begin(), pts.end());
  }
  void Fill(const std::vector<Loop>&, Rgb) override {}
  void FillGradient(const std::vector<Loop>&, Rgb, Rgb, Pt, Pt) override {}
  void Text(const TextRun&) override {}
  void DrawPicture(const Picture&) override {}
  void EndPage() override {}
  Loop loop;
};

struct Viewport {
  Loop clip;  // a non-rectangular boundary, empty for the rectangle
  Pt center;
  double width = 0, height = 0;
  Pt view_center, target;
  double view_height = 0;
  std::set<std::string> frozen;
};

std::vector<Viewport> ViewportsOf(const DrawingIndex& index, const EntityList& list) {
  std::vector<Viewport> out;
  // A layout that was never shown has all its viewports numbered 0 and off (status 0); they
  // come on when it is first shown, and its first viewport is then the sheet.
  bool never_shown = true;
  for (const Object& e : list) {
    if (model::KindOf(e) != Kind::kViewport) continue;
    const auto vp = model::ViewportView::Of(e);
    // A missing id or status defaults to 1, so a viewport without them counts as shown.
    if (model::IntOr(vp.id, 1) != 0 || model::IntOr(vp.status, 1) != 0) never_shown = false;
  }
  bool first = true;
  for (const Object& e : list) {
    if (model::KindOf(e) != Kind::kViewport) continue;
    const auto vp = model::ViewportView::Of(e);
    // The first viewport of a paper layout is the sheet itself, not a view.
    bool sheet = never_shown ? first : model::IntOr(vp.id, first ? 1 : 2) == 1;
    first = false;
    // Viewports that are off are skipped, except in a never-shown layout.
    if (sheet || (model::IntOr(vp.status, 1) == 0 && !never_shown)) continue;
    Viewport v;
    v.center = {vp.center.x, vp.center.y};
    v.width = vp.width;
    v.height = vp.height;
    v.view_center = {vp.view_center_x, vp.view_center_y};
    v.target = {vp.target_x, vp.target_y};
    v.view_height = vp.view_height;
    // Non-rectangular clipping (flag 0x10000) follows the outline of the entity named by 340.
    if (vp.flags & 0x10000) {
      uint64_t h = model::ParseHandle(e.Text(340));
      for (const Object& b : list)
        if (h && b.handle == h && model::KindOf(b) != Kind::kViewport) {
          // The boundary entity is drawn alone under the identity transform. It is drawn from a
          // copy forced to Continuous, so dashes cannot split the outline. With several matches
          // the last outline of three or more points is kept, and fewer points keep the rectangle.
          OutlineCanvas outline;
          Drawer d(index, outline, {255, 255, 255});
          d.SetTransform({});
          std::vector<Object> one = {b};
          Object& copy = one.front();
          copy.Set(model::Tag::Text(6, "Continuous"));
          d.DrawEntities(one, 0, 1, Inherited{}, 0);
          if (outline.loop.size() >= 3) v.clip = std::move(outline.loop);
        }
    }
    for (const model::Tag& t : e.tags)
      if (t.code == 331) {
        // Handles with no known layer are ignored.
        auto it = index.layer_names_by_handle.find(model::ParseHandle(t.text));
        if (it != index.layer_names_by_handle.end()) v.frozen.insert(it->second);
      }
    // A zero viewport size or view height is dropped, since the view scale divides by view_height.
    if (v.width > 0 && v.height > 0 && v.view_height > 0) out.push_back(std::move(v));
  }
  return out;
}

// Draws one layout under `page` (layout units -> page mm). With `views` false, viewports
// contribute only their frames (enough for extents).
// Every step of the pass counts against `limits`: entities and block placements through the
// drawers, primitives through the canvas in front of `target`.
void DrawLayout(const DrawingIndex& index, const Object& layout, const Affine& page,
                Canvas& target, Rgb paper, bool views, const PlotLimits& limits,
                bool borders = false, const Box* page_box = nullptr,
                std::vector<Pt>* infinite_log = nullptr) {
  PlotBudget budget(limits);
  BudgetCanvas canvas(target, budget);
  // The budget is a local. Detach clears index.budget on every exit, exceptions included, so the
  // index never keeps a pointer to it after this call.
  index.budget = &budget;
  struct Detach {
    const DrawingIndex& index;
    ~Detach() { index.budget = nullptr; }
  } detach{index};
  LayoutSpace space = SpaceOf(index.db, layout);
  EntityList entities = EntitiesOf(index.db, space);
  Drawer drawer(index, canvas, paper);
  drawer.SetTransform(page);
  drawer.SetPageBox(page_box);
  drawer.SetInfiniteLineLog(infinite_log);
  Inherited top;
  top.foreground = true;
  drawer.DrawEntities(entities, 0, entities.size(), top, 0);
  // Model space has no viewports to redraw.
  if (space.model) return;

  EntityList model_entities;
  bool model_loaded = false;
  for (const Viewport& v : ViewportsOf(index, entities)) {
    Loop frame = {{v.center.x - v.width / 2, v.center.y - v.height / 2},
                  {v.center.x + v.width / 2, v.center.y - v.height / 2},
                  {v.center.x + v.width / 2, v.center.y + v.height / 2},
                  {v.center.x - v.width / 2, v.center.y + v.height / 2}};
    // In the extents pass, the frame is sent straight to the canvas in page coordinates, without a
    // Drawer.
    if (!views) {
      Loop on_page;
      for (Pt q : frame) on_page.push_back(page.Apply(q));
      canvas.Polyline(on_page, true, {});
      continue;
    }
    // Model-space entities are gathered once, at the first viewport that draws its view.
    if (!model_loaded) {
      LayoutSpace ms;
      ms.from_entities_section = true;
      model_entities = EntitiesOf(index.db, ms);
      model_loaded = true;
    }
    Loop page_frame;
    for (Pt q : v.clip.empty() ? frame : v.clip) page_frame.push_back(page.Apply(q));
    canvas.PushClip({page_frame});
    // A model point is shifted by -(view_center + target), scaled by height/view_height, moved to
    // the viewport centre and then placed on the page. For example, a viewport 100 high showing a
    // view 400 high uses scale 0.25.
    double scale = v.height / v.view_height;
    Affine view = page * Affine::Translate(v.center.x, v.center.y) * Affine::Scaling(scale, scale) *
                  Affine::Translate(-(v.view_center.x + v.target.x), -(v.view_center.y + v.target.y));
    Drawer vd(index, canvas, paper);
    vd.SetTransform(view);
    vd.SetPageBox(page_box);
    vd.SetHiddenLayers(&v.frozen);
    // With paper-space linetype scaling, dashes keep their paper length in every viewport.
    if (index.psltscale != 0) vd.SetLinetypeFactor(1 / scale);
    vd.DrawEntities(model_entities, 0, model_entities.size(), top, 0);
    canvas.PopClip();
    // Borders are stroked after PopClip, so they are not clipped, in the main drawer's foreground
    // colour.
    if (borders) canvas.Polyline(page_frame, true, {drawer.foreground(), 0});
  }
}

// Curves are sampled for the page they land on; drawing at a large scale makes the extents
// follow the true curves closely.
Box Extents(const DrawingIndex& index, const Object& layout, Rgb paper, const PlotLimits& limits) {
  // The layout is drawn 1000 times larger with viewport frames only, and base points of infinite
  // lines are logged.
  constexpr double kZoom = 1000;
  BoundsCanvas bounds;
  std::vector<Pt> infinite;
  DrawLayout(index, layout, Affine::Scaling(kZoom, kZoom), bounds, paper, false, limits, false,
             nullptr, &infinite);
  Box b = bounds.box;
  if (b.Empty()) return b;
  // Rays and construction lines run through the whole view: leave a margin around each base
  // point (a tenth of the extents, one unit when they are a single point) so that it is seen
  // inside the frame rather than on its edge.
  if (!infinite.empty()) {
    double m = 0.1 * std::max(b.Width(), b.Height());
    // Extents of a single point give m = kZoom, which is one layout unit after the final division.
    if (!(m > 0)) m = kZoom;
    for (Pt q : infinite) {
      b.Add(Pt{q.x - m, q.y - m});
      b.Add(Pt{q.x + m, q.y + m});
    }
  }
  // Dividing by kZoom returns the box to layout units.
  return {b.x0 / kZoom, b.y0 / kZoom, b.x1 / kZoom, b.y1 / kZoom};
}

}  // namespace

Box LayoutExtents(const model::Database& db, uint64_t layout_handle,
                  const std::string& support_path, const PlotLimits& limits) {
  const Object* layout = FindLayout(db, layout_handle);
  // An unknown handle throws instead of returning empty extents.
  if (!layout) throw std::invalid_argument("no layout with handle " + model::FormatHandle(layout_handle));
  DrawingIndex index(db, support_path);
  // Extents are computed on white paper.
  return Extents(index, *layout, {255, 255, 255}, limits);
}

namespace {

// `entities` counts top-level entities, with inserts replaced by their contents. The other
// counters explain why nothing is drawable.
struct ContentCount {
  size_t entities = 0, hidden = 0, modeler = 0, degenerate = 0, undrawn = 0;
  std::set<std::string> undrawn_kinds;  // kinds the plotter has no drawing for
  bool drawable = false;
};

// Kinds the drawer turns into page geometry.
bool DrawnKind(Kind k) {
  switch (k) {
    case Kind::kLine: case Kind::kPoint: case Kind::kCircle: case Kind::kArc:
    case Kind::kEllipse: case Kind::kSpline: case Kind::kHelix: case Kind::kLwPolyline:
    case Kind::kPolyline: case Kind::kSolid: case Kind::kTrace: case Kind::k3dFace:
    case Kind::kLeader: case Kind::kMLine: case Kind::kImage: case Kind::kMultiLeader:
    case Kind::kMLeader: case Kind::kPdfUnderlay: case Kind::kDwfUnderlay:
    case Kind::kDgnUnderlay: case Kind::kXLine: case Kind::kRay: case Kind::kHatch:
    case Kind::kText: case Kind::kAttdef: case Kind::kMText: case Kind::kDimension:
    case Kind::kArcDimension: case Kind::kLargeRadialDimension: case Kind::kAcadTable:
    case Kind::kTolerance: case Kind::kMesh: case Kind::kAcadProxyEntity:
      return true;
    default:
      return false;
  }
}

void CountContent(const DrawingIndex& index, const EntityList& list, int depth,
                  ContentCount& n) {
  for (const Object& e : list) {
    // Counting stops at the first drawable entity, so the counts are then partial.
    if (n.drawable) return;
    const Kind kind = model::KindOf(e);
    if (kind == Kind::kViewport || model::IsSequenceChild(kind)) continue;
    ++n.entities;
    // A layer that is not in the index is treated as visible, and a missing group 8 means layer
    // "0".
    auto layer = index.layers.find(LowerName(e.Text(8, "0")));
    if (layer != index.layers.end() && !layer->second.visible) {
      ++n.hidden;
    } else if (model::IsModelerKind(kind) && !e.kept) {
      auto data = index.ModelerOf(e);
      if (data && !model::acis::EdgesOf(*data, 0).edges.empty()) n.drawable = true;
      else ++n.modeler;
    } else if ((kind == Kind::kCircle || kind == Kind::kArc) &&
               !(model::CircleView::Of(e).radius > 0)) {
      ++n.degenerate;
    } else if (kind == Kind::kInsert && depth < 16) {
      const auto insert = model::InsertView::Of(e);
      auto b = index.blocks.find(LowerName(insert.block));
      ContentCount inner;
      if (b != index.blocks.end()) CountContent(index, b->second->entities, depth + 1, inner);
      // A block that draws nothing counts by what it holds.
      if (inner.drawable || (insert.attributes_follow && !inner.entities)) n.drawable = true;
      n.hidden += inner.hidden;
      n.modeler += inner.modeler;
      n.degenerate += inner.degenerate;
      n.undrawn += inner.undrawn;
      n.undrawn_kinds.insert(inner.undrawn_kinds.begin(), inner.undrawn_kinds.end());
      // The insert gives up its own count for its contents. A block of 3 entities adds 3 in total,
      // while an empty block adds nothing.
      if (!inner.entities) --n.entities;
      else n.entities += inner.entities - 1;
    } else if (e.kept || (kind != Kind::kInsert && !DrawnKind(kind)) ||
               (kind == Kind::kAcadProxyEntity && !e.Find(92))) {
      ++n.undrawn;
      n.undrawn_kinds.insert(e.type);
    } else {
      n.drawable = true;
    }
  }
}

}  // namespace

std::string NothingToPlot(const model::Database& db, uint64_t layout_handle) {
  const Object* layout = FindLayout(db, layout_handle);
  if (!layout) return "no layout with handle " + model::FormatHandle(layout_handle);
  DrawingIndex index(db, {});
  LayoutSpace space = SpaceOf(db, *layout);
  EntityList list = EntitiesOf(db, space);
  ContentCount n;
  CountContent(index, list, 0, n);
  // A paper layout with viewports but nothing drawable of its own also counts model space, adding
  // into the same totals.
  if (!space.model && !n.drawable && !ViewportsOf(index, list).empty()) {
    LayoutSpace ms;
    ms.from_entities_section = true;
    CountContent(index, EntitiesOf(db, ms), 0, n);
  }
  if (n.drawable) return {};
  if (n.entities == 0) return "no entities in the plotted layout";
  // Each message below requires that hidden entities plus one cause account for every entity.
  if (n.hidden == n.entities) return "every entity is on a layer that is off, frozen or not plotted";
  if (n.modeler && n.modeler + n.hidden == n.entities)
    return "only solid-modeler data (3DSOLID, REGION, BODY, surfaces) with no readable edges";
  if (n.degenerate && n.degenerate + n.hidden == n.entities)
    return "only circles and arcs without a positive radius";
  std::string out;
  auto add = [&](size_t count, const std::string& what) {
    if (!count) return;
    out += out.empty() ? "" : ", ";
    out += std::to_string(count) + " " + what;
  };
  add(n.hidden, "on hidden layers");
  add(n.modeler, "with solid-modeler data but no readable edges");
  add(n.degenerate, "circles or arcs without a positive radius");
  std::string kinds;
  for (const std::string& k : n.undrawn_kinds) kinds += (kinds.empty() ? "" : ", ") + k;
  // The kinds come from a std::set, so they are listed sorted and without duplicates.
  add(n.undrawn, "of kinds not drawn (" + kinds + ")");
  return "only entities that cannot be drawn: " + out;
}

void PlotLayout(const model::Database& db, uint64_t layout_handle, const PlotOptions& o,
                Canvas& canvas) {
  const Object* layout = FindLayout(db, layout_handle);
  if (!layout) throw std::invalid_argument("no layout with handle " + model::FormatHandle(layout_handle));
  DrawingIndex index(db, o.support_path);
  // Extents supplied by the caller skip the extents pass.
  Box e = o.extents ? *o.extents : Extents(index, *layout, o.paper, o.limits);

  canvas.BeginPage(o.page_width_mm, o.page_height_mm, o.paper);
  // Empty extents give a blank page that is still begun and ended.
  if (!e.Empty()) {
    // The usable area never goes below 1 mm.
    double avail_w = std::max(o.page_width_mm - 2 * o.margin_mm, 1.0);
    double avail_h = std::max(o.page_height_mm - 2 * o.margin_mm, 1.0);
    double s = 1;
    if (o.fit) {
      // The 1e-9 floor keeps degenerate extents from dividing by zero. For example, a 210×297 page
      // with margin 10 and extents 1000×500 gives s = min(190/1000, 277/500) = 0.19.
      double ew = std::max(e.Width(), 1e-9), eh = std::max(e.Height(), 1e-9);
      s = std::min(avail_w / ew, avail_h / eh);
      if (!std::isfinite(s) || s <= 0) s = 1;
    }
    Affine page;
    // Centring maps the extents' centre to the page centre. Otherwise the extents' lower-left
    // corner sits at the margin.
    if (o.center)
      page = Affine::Translate(o.page_width_mm / 2, o.page_height_mm / 2) * Affine::Scaling(s, s) *
             Affine::Translate(-(e.x0 + e.x1) / 2, -(e.y0 + e.y1) / 2);
    else
      page = Affine::Translate(o.margin_mm, o.margin_mm) * Affine::Scaling(s, s) *
             Affine::Translate(-e.x0, -e.y0);
    // The page box is the whole sheet and does not exclude the margins.
    Box page_box{0, 0, o.page_width_mm, o.page_height_mm};
    DrawLayout(index, *layout, page, canvas, o.paper, true, o.limits, o.viewport_borders,
               &page_box);
  }
  canvas.EndPage();
}

}  // namespace vz::engine::render
