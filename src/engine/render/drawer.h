// Draws entities of the drawing database through a canvas: resolves layers, colours,
// linetypes and lineweights, and turns every entity kind into page geometry.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/dxf/text_codec.h"
#include "engine/image/raster_image.h"
#include "engine/model/acis_records.h"
#include "engine/model/database.h"
#include "engine/model/proxy_graphics.h"
#include "engine/render/canvas.h"
#include "engine/render/entity_list.h"
#include "engine/render/fonts.h"
#include "engine/render/linetype.h"
#include "engine/render/plot_budget.h"

namespace vz::engine::model {
struct MTextBackground;
}  // namespace vz::engine::model

namespace vz::engine::render {

struct LayerInfo {
  Rgb color;
  bool foreground = false;  // colour 7: dark on light paper, light on dark
  bool visible = true;      // not off, not frozen, plotted
  std::string linetype;
  int lineweight = -3;
};

// Lookups over one database, built once per plot.
struct DrawingIndex {
  explicit DrawingIndex(const model::Database& db, std::string support_path);
  const model::Database& db;
  std::string support_path;
  std::map<std::string, LayerInfo> layers;                  // by lower-case name
  std::map<uint64_t, std::string> layer_names_by_handle;    // lower-case names
  std::map<std::string, DashPattern> linetypes;              // by lower-case name
  std::map<std::string, const model::Object*> styles;        // by lower-case name
  std::map<std::string, const model::Block*> blocks;         // by lower-case name
  double ltscale = 1;
  double psltscale = 1;
  int pdmode = 0;      // how points are drawn ($PDMODE)
  double pdsize = 0;   // their size ($PDSIZE)
  int lwdefault = 25;
  std::string codepage;  // $DWGCODEPAGE
  // Encoder to the drawing's code page (big fonts are indexed by its two-byte codes).
  dxf::TextCodec& Codec() const;
  // The budget of the pass in progress (set by the plotter); drawers spend a step for every
  // entity and every block placement, so that nesting with nothing visible counts too.
  mutable PlotBudget* budget = nullptr;
  // The picture a raster image names, read once; nullptr when not found or unreadable.
  std::shared_ptr<const image::RasterImage> PictureOf(const std::string& stored) const;
  // The solid-modeler records of a REGION, 3DSOLID or BODY, read once: from its text groups,
  // else from the binary data the ACDSDATA section keeps for its handle; nullptr without data.
  std::shared_ptr<const model::acis::Records> ModelerOf(const model::Object& e) const;

 private:
  mutable std::shared_ptr<dxf::TextCodec> codec_;
  mutable std::map<std::string, std::shared_ptr<const image::RasterImage>> pictures_;
  mutable std::map<const model::Object*, std::shared_ptr<const model::acis::Records>> modeler_;
  mutable std::map<uint64_t, std::vector<uint8_t>> binary_modeler_;  // by entity handle
  mutable bool binary_modeler_read_ = false;
};

// What an entity inside a block inherits from the insert that placed it.
struct Inherited {
  Rgb color;
  bool foreground = true;
  std::string layer = "0";
  std::string linetype = "continuous";
  int lineweight = -3;
};

class Drawer {
 public:
  Drawer(const DrawingIndex& index, Canvas& canvas, Rgb paper);

  // Entity coordinates -> page millimetres.
  void SetTransform(const Affine& xf) { xf_ = xf; }
  // Layers left out on top of those off or frozen (a viewport's frozen layers).
  void SetHiddenLayers(const std::set<std::string>* hidden) { hidden_ = hidden; }
  // The page area (page millimetres) infinite lines are clipped to; without it they
  // contribute only their base point (extents).
  void SetPageBox(const Box* box) { page_box_ = box; }
  // Receives the page position of each infinite line's base point while drawing without a
  // page box (extents), so that the view can leave room around it.
  void SetInfiniteLineLog(std::vector<Pt>* log) { infinite_log_ = log; }
  // Extra factor on linetype scales (paper-space scaling of dashes inside viewports).
  void SetLinetypeFactor(double f) { lt_factor_ = f; }

  // Draws a list of entities (with their vertex and attribute sequences) in order.
  void DrawEntities(const EntityList& entities, size_t begin, size_t end,
                    const Inherited& inherited, int depth);
  // Whether the entity belongs to paper space (group 67).
  static bool InPaperSpace(const model::Object& e) { return e.Int(67) == 1; }

  Rgb foreground() const { return fg_; }

 private:
  struct Props {
    Rgb color;
    double width_mm = 0;
    const DashPattern* dashes = nullptr;
    double dash_scale = 1;
  };
  bool Visible(const model::Object& e, const Inherited& in) const;
  Props Resolve(const model::Object& e, const Inherited& in) const;
  Inherited ForChildren(const model::Object& insert, const Inherited& in) const;

  // Geometry in the entity's own coordinates under `local` (entity -> drawing coordinates).
  void Stroke(const std::vector<Pt>& pts, bool closed, const Props& p, const Affine& local);
  void FillLoops(const std::vector<Loop>& loops, Rgb color, const Affine& local);
  // Hands a solid circle or ellipse (arc) to the canvas as a curve when the page keeps its
  // shape (no mirroring, no shear); false when it must be stroked as a polyline instead.
  bool StrokeCurve(const std::vector<Pt>& pts, const ArcGeometry& curve, const Props& p,
                   const Affine& local);
  size_t Segments(double radius, double sweep, const Affine& local) const;
  // Chord tolerance of sampled curves in drawing units, for the page they land on.
  double ChordTolerance() const;

  void DrawOne(const EntityList& list, size_t& i, size_t end,
               const Inherited& in, int depth);
  void DrawLine(const model::Object& e, const Props& p);
  void DrawPoint(const model::Object& e, const Props& p);
  void DrawCircleArc(const model::Object& e, const Props& p, bool arc);
  void DrawEllipse(const model::Object& e, const Props& p);
  void DrawSpline(const model::Object& e, const Props& p);
  void DrawLwPolyline(const model::Object& e, const Props& p);
  void DrawPolyline(const EntityList& list, size_t& i, size_t end,
                    const Props& p);
  void DrawSolid(const model::Object& e, const Props& p);
  void DrawWipeout(const model::Object& e);
  void DrawImage(const model::Object& e, const Props& p);
  void DrawMultiLeader(const model::Object& e, const Props& p);
  void DrawMesh(const model::Object& e, const Props& p);
  void DrawUnderlay(const model::Object& e, const Props& p);
  void DrawInfiniteLine(const model::Object& e, const Props& p, bool ray);
  void Draw3dFace(const model::Object& e, const Props& p);
  void DrawLeader(const model::Object& e, const Props& p);
  void DrawMLine(const model::Object& e, const Props& p, const Inherited& in);
  void DrawTolerance(const model::Object& e, const Props& p);
  void DrawModeler(const model::Object& e, const Props& p);
  void DrawProxy(const model::Object& e, const Props& p);
  Rgb ProxyColorOf(const model::ProxyColor& c, const Props& p) const;
  // The entity's properties with a proxy primitive's own linetype and lineweight.
  Props ProxyPropsOf(const model::ProxyLine& line, const Props& p) const;
  // Pushes the clip `clip` of proxy graphics with the clips it lies in; returns how many.
  int PushProxyClip(const model::ProxyGraphics& g, int clip);
  void DrawHatch(const model::Object& e, const Props& p);
  void DrawHatchArea(const model::Object& e, const Props& p, const std::vector<Loop>& loops,
                     const Box& box, const Affine& ocs);
  void DrawText(const model::Object& e, const Props& p);
  void DrawOle2Frame(const model::Object& e, const Props& p);
  void DrawMText(const model::Object& e, const Props& p);
  // The background mask and frame of an MTEXT, behind its text (frame: text -> drawing).
  void DrawMTextBackground(const model::MTextBackground& bg, const Props& p, const Affine& frame,
                           double width, int64_t column, double top, double bottom,
                           double height);
  void DrawInsert(const EntityList& list, size_t& i, size_t end,
                  const Inherited& in, int depth);
  void DrawBlock(const std::string& name, const Affine& placement, const Inherited& in,
                 int depth);

  // Vertices with widths and bulges, as LWPOLYLINE and POLYLINE hold them.
  struct Vertex {
    Pt p;
    double w0 = 0, w1 = 0, bulge = 0;
  };
  void DrawVertices(const std::vector<Vertex>& v, bool closed, const Props& p,
                    const Affine& local);
  // One line of text placed by its baseline start; direction and size in drawing units.
  struct TextLine {
    std::string text;
    std::string style;
    std::string font_family, font_file;  // inline overrides of the style's font
    double height = 1, width_factor = 1, oblique = 0, rotation = 0;
    bool mirror_x = false, mirror_y = false;
  };
  double TextWidth(const TextLine& t) const;
  void DrawTextLine(const TextLine& t, Pt origin, const Props& p, const Affine& local);

  const DrawingIndex& index_;
  Canvas& canvas_;
  Rgb paper_;
  Rgb fg_;
  Affine xf_;
  const std::set<std::string>* hidden_ = nullptr;
  double lt_factor_ = 1;
  const Box* page_box_ = nullptr;
  std::vector<Pt>* infinite_log_ = nullptr;
  std::set<std::string> open_blocks_;  // guards against blocks that insert themselves
};

// Helpers shared by the drawing files.
Affine OcsToWorld(const model::Object& e);
std::vector<Pt> ArcPoints(Pt c, double r, double a0, double a1, size_t segments);
std::vector<Pt> BulgePoints(Pt a, Pt b, double bulge, size_t max_segments);
std::string LowerName(std::string_view s);
// Kinds drawn from solid-modeler data: REGION, 3DSOLID, BODY and the surfaces.
bool HoldsModelerData(std::string_view type);
// Text with its %%-codes and \U+XXXX codes decoded. The sign codes give these code points;
// %%u and %%o leave the private-use marks below where underlining and overlining toggle.
std::string DecodeSpecialCodes(std::string_view text);
constexpr uint32_t kDegree = 0xB0, kPlusMinus = 0xB1, kDiameter = 0x2300;
constexpr uint32_t kUnderlineToggle = 0xE000, kOverlineToggle = 0xE001;

}  // namespace vz::engine::render
