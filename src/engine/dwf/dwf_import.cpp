/*
 * Turns the W2D records of a DWF file's sheets into drawing entities. Each sheet goes into model
 * space beside the one before; a package's sheets are also drawn again into paper layouts of their
 * own. SheetMap picks how each sheet's logical units map to millimetres and the sheet's paper
 * size. SheetImporter then walks the records in order, keeping the state they set (colour map,
 * colour, fill, weight, layer and font), and turns each primitive into an entity, adding any
 * layers, text styles and picture definitions the drawing lacks. CompleteStructure runs between
 * the stages so that later stages find the layouts and blocks they need.
 */
#include "engine/dwf/dwf_import.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

#include "engine/dwf/dwf_pictures.h"
#include "engine/dwf/w2d_default_colors.h"
#include "engine/model/structure.h"
#include "engine/model/views/layout_views.h"
#include "engine/model/views/table_entry_views.h"
#include "engine/render/fonts.h"

namespace vz::engine::dwf {
namespace {

using model::Object;
using model::Tag;

constexpr double kPi = 3.14159265358979323846;
// For example, 16384 steps make a quarter turn, π/2.
constexpr double kTurn = 2 * kPi / 65536;  // one W2D angle step in radians

// Logical units -> millimetres, as row vectors: x' = a x + c y + e, y' = b x + d y + f.
struct Map2 {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  double X(LogicalPoint p) const { return a * p.x + c * p.y + e; }
  double Y(LogicalPoint p) const { return b * p.x + d * p.y + f; }
  // The length factor of a map that scales both axes alike: at 0.001, a weight of 350 logical
  // units becomes 0.35 mm.
  double Scale() const { return std::sqrt(std::fabs(a * d - b * c)); }
  // The angle by which the map turns the x axis; it is added to W2D angles so that arcs and text
  // turn with the sheet.
  double Rotation() const { return std::atan2(b, a); }
};

// The standard lineweights (1/100 mm).
constexpr int kLineweights[] = {0,  5,  9,  13, 15, 18, 20, 25, 30,  35,  40,  50,
                                53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

// Picks the nearest standard value in hundredths: 0.27 mm (27) gives 25. On a tie the smaller
// value wins, so 11 gives 9; anything above 2.11 mm gives 211.
int NearestLineweight(double mm) {
  int want = static_cast<int>(std::lround(mm * 100));
  int best = 0;
  for (int w : kLineweights)
    if (std::abs(w - want) < std::abs(best - want)) best = w;
  return best;
}

// Draws one sheet's records into target and adds to counts. ImportSheets makes a new importer for
// each sheet and each layout, so each starts from the default colour map, white, no fill and layer
// 0.
class SheetImporter {
 public:
  SheetImporter(model::Database& db, std::vector<Object>& target, ImportedCounts& counts, Map2 map)
      : db_(db), target_(target), counts_(counts), map_(map), colors_(DefaultW2dColorMap()) {}

  void Run(const std::vector<W2dRecord>& records) {
    for (const W2dRecord& r : records) One(r);
  }

 private:
  void One(const W2dRecord& r) {
    switch (r.op) {
      case W2dOp::kColorIndex:
        // An index outside the current colour map leaves the colour unchanged.
        if (r.value >= 0 && static_cast<size_t>(r.value) < colors_.size())
          color_ = colors_[static_cast<size_t>(r.value)];
        break;
      case W2dOp::kColorRgba: color_ = r.color; break;
      case W2dOp::kColorMap:
        // A new map replaces the palette that later index records use; an empty map is ignored.
        if (!r.colors.empty()) colors_ = r.colors;
        break;
      case W2dOp::kFillOn: fill_ = true; break;
      case W2dOp::kFillOff: fill_ = false; break;
      case W2dOp::kLineWeight: weight_mm_ = std::max(0, r.value) * map_.Scale(); break;
      case W2dOp::kLayer: Layer(r); break;
      case W2dOp::kFont: font_ = r.font; break;
      case W2dOp::kLine: Line(r.points); break;
      case W2dOp::kPolyline:
        // This is how DwfCanvas writes a single filled loop; with fewer than three points, the
        // record stays a line.
        if (fill_ && r.points.size() >= 3) Hatch({r.points});
        else Polyline(r.points);
        break;
      case W2dOp::kContourSet: {
        std::vector<std::vector<LogicalPoint>> loops;
        size_t at = 0;
        for (uint32_t n : r.counts) {
          // A count that runs past the points ends the split, and the loops read so far are kept.
          if (at + n > r.points.size()) break;
          loops.emplace_back(r.points.begin() + static_cast<ptrdiff_t>(at),
                             r.points.begin() + static_cast<ptrdiff_t>(at + n));
          at += n;
        }
        Hatch(loops);
        break;
      }
      case W2dOp::kPolytriangle: {
        std::vector<std::vector<LogicalPoint>> loops;
        // A triangle strip: every three consecutive points make a triangle, so n points give n - 2
        // triangles in one hatch.
        for (size_t i = 2; i < r.points.size(); ++i)
          loops.push_back({r.points[i - 2], r.points[i - 1], r.points[i]});
        Hatch(loops);
        break;
      }
      case W2dOp::kCircle: Circle(r, false); break;
      // Equal start and end mean a whole circle.
      case W2dOp::kCircleArc: Circle(r, r.start != r.end); break;
      case W2dOp::kEllipse: Ellipse(r); break;
      case W2dOp::kText: Text(r); break;
      case W2dOp::kPolymarker:
        for (LogicalPoint p : r.points) Point(p);
        break;
      case W2dOp::kImage: Image(r); break;
      // Metadata, plot information, view, background and any other records draw nothing here.
      default: break;
    }
  }

  void Layer(const W2dRecord& r) {
    // A record with a name binds that name to its number; later records that carry only the number
    // reuse it.
    if (!r.text.empty()) layer_names_[r.value] = r.text;
    auto it = layer_names_.find(r.value);
    // An unnamed positive number gets a generated name; zero or a negative number means layer 0.
    layer_ = it != layer_names_.end() ? it->second
                                      : r.value > 0 ? "DWF layer " + std::to_string(r.value) : "0";
    EnsureLayer(layer_);
  }

  void EnsureLayer(const std::string& name) {
    // Each name's table lookup happens once per importer. With no LAYER table nothing is added,
    // and an existing layer is left as it is.
    if (!known_layers_.insert(name).second) return;
    model::Table* t = db_.FindTable("LAYER");
    if (!t || t->Find(name)) return;
    Object o;
    o.type = "LAYER";
    o.handle = db_.NewHandle();
    o.tags = {Tag::Text(100, "AcDbSymbolTableRecord"), Tag::Text(100, "AcDbLayerTableRecord"),
              Tag::Text(2, name), Tag::Int(70, 0), Tag::Int(62, 7), Tag::Text(6, "Continuous")};
    t->entries.push_back(std::move(o));
  }

  std::string EnsureStyle(const std::string& font) {
    // The style is named after its font. An unnamed font gives Standard on the txt font file; any
    // other font names its .ttf file.
    std::string name = font.empty() ? std::string("Standard") : font;
    if (!known_styles_.insert(name).second) return name;
    model::Table* t = db_.FindTable("STYLE");
    if (!t || t->Find(name)) return name;
    Object o;
    o.type = "STYLE";
    o.handle = db_.NewHandle();
    o.tags = {Tag::Text(100, "AcDbSymbolTableRecord"), Tag::Text(100, "AcDbTextStyleTableRecord"),
              Tag::Text(2, name), Tag::Int(70, 0), Tag::Real(40, 0), Tag::Real(41, 1),
              Tag::Real(50, 0), Tag::Int(71, 0), Tag::Real(42, 2.5),
              Tag::Text(3, font.empty() ? std::string("txt") : font + ".ttf"),
              Tag::Text(4, "")};
    t->entries.push_back(std::move(o));
    return name;
  }

  // Every entity carries the current layer, the current colour as 0xRRGGBB with alpha dropped, and
  // the nearest standard lineweight.
  Object Entity(const char* type, const char* subclass) {
    Object o;
    o.type = type;
    o.tags = {Tag::Text(100, "AcDbEntity"), Tag::Text(8, layer_),
              Tag::Int(420, int64_t{color_.r} << 16 | int64_t{color_.g} << 8 | color_.b),
              Tag::Int(370, NearestLineweight(weight_mm_)), Tag::Text(100, subclass)};
    return o;
  }

  void Add(Object&& o) { target_.push_back(std::move(o)); }

  // A raster image: an IMAGE entity on its frame whose picture the drawing holds. A picture
  // of a format not read keeps its name unheld, so that its frame shows.
  void Image(const W2dRecord& r) {
    // Both corners and at least one column and one row are required; the negated tests also turn
    // away NaN sizes.
    if (r.points.size() < 2 || r.numbers.size() < 2 || !(r.numbers[0] >= 1) || !(r.numbers[1] >= 1))
      return;
    std::optional<PictureFile> file = PictureOfImage(r, colors_);
    Object def;
    def.type = "IMAGEDEF";
    def.handle = db_.NewHandle();
    // The new handle makes the name unique. A picture that could not be converted gets .bin and
    // stores no bytes.
    std::string name = "dwf-picture-" + model::FormatHandle(def.handle) + "." +
                       (file ? file->extension : std::string("bin"));
    if (file) db_.embedded_pictures[name] = std::move(file->bytes);
    double cols = r.numbers[0], rows = r.numbers[1];
    def.tags = {Tag::Text(100, "AcDbRasterImageDef"), Tag::Int(90, 0), Tag::Text(1, name),
                Tag::Real(10, cols), Tag::Real(20, rows), Tag::Real(11, 1), Tag::Real(21, 1),
                Tag::Int(280, 1), Tag::Int(281, 0)};
    db_.objects.push_back(def);
    // The image sits on its lower corner, and u and v are one pixel's step in mm. Corners (0, 0)
    // and (4000, 3000) of a 4 by 3 picture at scale 0.001 give u (1, 0) and v (0, 1).
    LogicalPoint lo = r.points[0], hi = r.points[1];
    double x0 = map_.X(lo), y0 = map_.Y(lo);
    LogicalPoint right{hi.x, lo.y}, up{lo.x, hi.y};
    Object o = Entity("IMAGE", "AcDbRasterImage");
    for (Tag t : {Tag::Int(90, 0), Tag::Real(10, x0), Tag::Real(20, y0), Tag::Real(30, 0),
                  Tag::Real(11, (map_.X(right) - x0) / cols), Tag::Real(21, (map_.Y(right) - y0) / cols),
                  Tag::Real(31, 0), Tag::Real(12, (map_.X(up) - x0) / rows),
                  Tag::Real(22, (map_.Y(up) - y0) / rows), Tag::Real(32, 0), Tag::Real(13, cols),
                  Tag::Real(23, rows), Tag::Handle(340, def.handle), Tag::Int(70, 7),
                  Tag::Int(280, 0), Tag::Int(281, 50), Tag::Int(282, 50), Tag::Int(283, 0)})
      o.tags.push_back(t);
    Add(std::move(o));
    ++counts_.images;
  }

  // Writes x, y and a zero z under code, code + 10 and code + 20, for example 10, 20 and 30.
  void XY(Object& o, int code, LogicalPoint p) {
    o.tags.push_back(Tag::Real(code, map_.X(p)));
    o.tags.push_back(Tag::Real(code + 10, map_.Y(p)));
    o.tags.push_back(Tag::Real(code + 20, 0));
  }

  void Line(const std::vector<LogicalPoint>& pts) {
    // Only the first two points are used.
    if (pts.size() < 2) return;
    Object o = Entity("LINE", "AcDbLine");
    XY(o, 10, pts[0]);
    XY(o, 11, pts[1]);
    Add(std::move(o));
    ++counts_.polylines;
  }

  void Polyline(std::vector<LogicalPoint> pts) {
    if (pts.empty()) return;
    // The repeated point is dropped, so a triangle that DwfCanvas wrote with four points comes
    // back as three vertices and the closed flag. A doubled dot has two points and stays open.
    bool closed = pts.size() >= 4 && pts.front() == pts.back();
    if (closed) pts.pop_back();
    Object o = Entity("LWPOLYLINE", "AcDbPolyline");
    o.tags.push_back(Tag::Int(90, static_cast<int64_t>(pts.size())));
    o.tags.push_back(Tag::Int(70, closed ? 1 : 0));
    o.tags.push_back(Tag::Real(43, 0));
    for (LogicalPoint p : pts) {
      o.tags.push_back(Tag::Real(10, map_.X(p)));
      o.tags.push_back(Tag::Real(20, map_.Y(p)));
    }
    Add(std::move(o));
    ++counts_.polylines;
  }

  void Hatch(const std::vector<std::vector<LogicalPoint>>& loops) {
    // Loops of fewer than three points are dropped; nothing is added when no loop is left.
    std::vector<const std::vector<LogicalPoint>*> kept;
    for (const auto& l : loops)
      if (l.size() >= 3) kept.push_back(&l);
    if (kept.empty()) return;
    Object o = Entity("HATCH", "AcDbHatch");
    for (Tag t : {Tag::Real(10, 0), Tag::Real(20, 0), Tag::Real(30, 0), Tag::Real(210, 0),
                  Tag::Real(220, 0), Tag::Real(230, 1), Tag::Text(2, "SOLID"), Tag::Int(70, 1),
                  Tag::Int(71, 0), Tag::Int(91, static_cast<int64_t>(kept.size()))})
      o.tags.push_back(t);
    for (const auto* l : kept) {
      // Each loop becomes a closed polyline boundary without bulges.
      for (Tag t : {Tag::Int(92, 2), Tag::Int(72, 0), Tag::Int(73, 1),
                    Tag::Int(93, static_cast<int64_t>(l->size()))})
        o.tags.push_back(t);
      for (LogicalPoint p : *l) {
        o.tags.push_back(Tag::Real(10, map_.X(p)));
        o.tags.push_back(Tag::Real(20, map_.Y(p)));
      }
      o.tags.push_back(Tag::Int(97, 0));
    }
    for (Tag t : {Tag::Int(75, 0), Tag::Int(76, 1), Tag::Int(98, 0)}) o.tags.push_back(t);
    Add(std::move(o));
    ++counts_.polygons;
  }

  void Circle(const W2dRecord& r, bool arc) {
    if (r.points.empty() || r.radius == 0) return;
    double radius = r.radius * map_.Scale();
    if (fill_) {
      // A filled circle or wedge is an area.
      std::vector<LogicalPoint> ring;
      // A filled circle sweeps a full turn from its start; when a wedge's end is at or before its
      // start, it wraps by a turn.
      double a0 = r.start * kTurn, a1 = arc ? r.end * kTurn : a0 + 2 * kPi;
      if (a1 <= a0) a1 += 2 * kPi;
      // A wedge starts at the centre. The ring then takes 65 points in logical units, which are
      // mapped to mm when the hatch is written.
      if (arc) ring.push_back(r.points[0]);
      for (int i = 0; i <= 64; ++i) {
        double t = a0 + (a1 - a0) * i / 64;
        ring.push_back({static_cast<int64_t>(std::llround(r.points[0].x + r.radius * std::cos(t))),
                        static_cast<int64_t>(std::llround(r.points[0].y + r.radius * std::sin(t)))});
      }
      Hatch({ring});
      return;
    }
    Object o = Entity(arc ? "ARC" : "CIRCLE", "AcDbCircle");
    XY(o, 10, r.points[0]);
    o.tags.push_back(Tag::Real(40, radius));
    if (arc) {
      double rot = map_.Rotation();
      o.tags.push_back(Tag::Text(100, "AcDbArc"));
      // Converts to degrees with the sheet's rotation added. 720 is added before the remainder so
      // that a negative sum still lands in 0..360; for example, 16384 steps on an unturned sheet
      // give 90.
      o.tags.push_back(Tag::Real(50, std::fmod((r.start * kTurn + rot) * 180 / kPi + 720, 360)));
      o.tags.push_back(Tag::Real(51, std::fmod((r.end * kTurn + rot) * 180 / kPi + 720, 360)));
      ++counts_.arcs;
    } else {
      ++counts_.circles;
    }
    Add(std::move(o));
  }

  void Ellipse(const W2dRecord& r) {
    if (r.points.empty() || r.radius == 0 || r.radius2 == 0) return;
    // A round, unfilled ellipse is written as a circle or an arc.
    if (r.radius == r.radius2 && !fill_) {
      W2dRecord c = r;
      return Circle(c, r.start != r.end);
    }
    double s = map_.Scale();
    double major = r.radius * s, minor = r.radius2 * s;
    double tilt = r.tilt * kTurn + map_.Rotation();
    double t0 = r.start * kTurn, t1 = r.end * kTurn;
    if (r.start == r.end) {
      t0 = 0;
      t1 = 2 * kPi;
    }
    if (minor > major) {
      // The major axis runs along the second radius: turn the axes and the parameters.
      std::swap(major, minor);
      // For example, radii 1000 and 2000 at tilt 0 become major 2000 along +y (tilt π/2), and
      // parameter 0 on the old axes becomes -π/2.
      tilt += kPi / 2;
      t0 -= kPi / 2;
      t1 -= kPi / 2;
    }
    if (fill_) {
      std::vector<LogicalPoint> ring;
      // The ring is built from the record's own radii and tilt in logical units, so the swap does
      // not apply, and t1 - t0 is the same either way. The sheet's rotation comes in through the
      // map.
      double lt = r.tilt * kTurn;
      if (t1 <= t0) t1 += 2 * kPi;
      for (int i = 0; i < 64; ++i) {
        double t = r.start * kTurn + (t1 - t0) * i / 64;
        double x = r.radius * std::cos(t), y = r.radius2 * std::sin(t);
        ring.push_back({static_cast<int64_t>(std::llround(r.points[0].x + x * std::cos(lt) - y * std::sin(lt))),
                        static_cast<int64_t>(std::llround(r.points[0].y + x * std::sin(lt) + y * std::cos(lt)))});
      }
      Hatch({ring});
      return;
    }
    Object o = Entity("ELLIPSE", "AcDbEllipse");
    XY(o, 10, r.points[0]);
    // The major axis end, relative to the centre; the ratio below is at most 1 after the swap.
    o.tags.push_back(Tag::Real(11, major * std::cos(tilt)));
    o.tags.push_back(Tag::Real(21, major * std::sin(tilt)));
    o.tags.push_back(Tag::Real(31, 0));
    o.tags.push_back(Tag::Real(210, 0));
    o.tags.push_back(Tag::Real(220, 0));
    o.tags.push_back(Tag::Real(230, 1));
    o.tags.push_back(Tag::Real(40, minor / major));
    // Wraps parameters into 0..2π, so -π/2 becomes 3π/2.
    auto wrap = [](double t) { return std::fmod(std::fmod(t, 2 * kPi) + 2 * kPi, 2 * kPi); };
    bool full = r.start == r.end;
    o.tags.push_back(Tag::Real(41, full ? 0 : wrap(t0)));
    o.tags.push_back(Tag::Real(42, full ? 2 * kPi : wrap(t1)));
    Add(std::move(o));
    ++counts_.ellipses;
  }

  void Text(const W2dRecord& r) {
    if (r.points.empty() || r.text.empty()) return;
    std::string style = EnsureStyle(font_.name);
    Object o = Entity("TEXT", "AcDbText");
    XY(o, 10, r.points[0]);
    // W2D font heights are the em size; a text's height is its capitals' height.
    auto cached = cap_heights_.find(font_.name);
    if (cached == cap_heights_.end()) {
      // The height of a capital H per em is measured once per font. An empty font name uses 0.7,
      // as does a measurement of zero or less: an em of 3500 units at scale 0.001 gives 2.45 mm.
      double measured = font_.name.empty() ? 0.7 : render::MeasureOutline(font_.name, "", "H").cap_height;
      cached = cap_heights_.emplace(font_.name, measured).first;
    }
    double cap = cached->second;
    double height = font_.height * map_.Scale() * (cap > 0 ? cap : 0.7);
    // A zero height is written as 2.5.
    o.tags.push_back(Tag::Real(40, height > 0 ? height : 2.5));
    o.tags.push_back(Tag::Text(1, r.text));
    o.tags.push_back(Tag::Real(50, std::fmod((font_.rotation * kTurn + map_.Rotation()) * 180 / kPi + 720, 360)));
    o.tags.push_back(Tag::Real(41, font_.width_scale > 0 ? font_.width_scale / 1024.0 : 1));
    double oblique = font_.oblique * kTurn * 180 / kPi;
    // For example, 355 degrees is written as -5.
    o.tags.push_back(Tag::Real(51, oblique > 180 ? oblique - 360 : oblique));
    o.tags.push_back(Tag::Text(7, style));
    if (font_.flags & 0x0002) o.tags.push_back(Tag::Int(71, 2));  // mirrored in x
    o.tags.push_back(Tag::Text(100, "AcDbText"));
    Add(std::move(o));
    ++counts_.texts;
  }

  void Point(LogicalPoint p) {
    Object o = Entity("POINT", "AcDbPoint");
    XY(o, 10, p);
    Add(std::move(o));
    ++counts_.points;
  }

  model::Database& db_;
  std::vector<Object>& target_;
  ImportedCounts& counts_;
  Map2 map_;
  std::vector<Rgba> colors_;
  Rgba color_{255, 255, 255, 255};  // the W2D default colour
  bool fill_ = false;
  double weight_mm_ = 0;
  FontSpec font_;
  std::string layer_ = "0";
  // W2D layer numbers mapped to the names given by named layer records.
  std::map<int32_t, std::string> layer_names_;
  std::set<std::string> known_layers_, known_styles_;
  std::map<std::string, double> cap_heights_;  // by font name
};

// Logical units -> mm for one sheet, and the sheet's paper size.
Map2 SheetMap(const SheetIn& sheet, const ImportOptions& options, double& width, double& height) {
  const W2dRecord* plot_info = nullptr;
  const W2dRecord* view = nullptr;
  for (const W2dRecord& r : sheet.stream.records) {
    // Only the first plot information with all 16 numbers and the first view with two corners are
    // used.
    if (r.op == W2dOp::kPlotInfo && r.numbers.size() == 16 && !plot_info) plot_info = &r;
    if (r.op == W2dOp::kView && r.points.size() == 2 && !view) view = &r;
  }
  width = options.default_width_mm;
  height = options.default_height_mm;
  // The sheet's own paper wins; then the plot information's, when both sides are positive;
  // otherwise the options' defaults.
  if (sheet.paper_mm) {
    width = (*sheet.paper_mm)[0];
    height = (*sheet.paper_mm)[1];
  } else if (plot_info && plot_info->numbers[1] > 0 && plot_info->numbers[2] > 0) {
    width = plot_info->numbers[1];
    height = plot_info->numbers[2];
  }
  if (sheet.transform) {
    const auto& t = *sheet.transform;
    // The 2D part of a 4 by 4 transform: entries 0, 1, 4 and 5, with the offset at 12 and 13. A
    // singular or non-finite map is passed over.
    Map2 m{t[0], t[1], t[4], t[5], t[12], t[13]};
    if (m.Scale() > 0 && std::isfinite(m.Scale())) return m;
  }
  if (plot_info) {
    const auto& n = plot_info->numbers;
    // The same layout of entries in the plot information, so DwfCanvas's pages come back at 1 mm
    // per 1000 units.
    Map2 m{n[7], n[8], n[10], n[11], n[13], n[14]};
    if (m.Scale() > 0 && std::isfinite(m.Scale())) return m;
  }
  // Nothing says how big the sheet is: fit its drawn extents (or its view) onto the paper.
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  auto add = [&](LogicalPoint p) {
    x0 = std::min(x0, static_cast<double>(p.x));
    y0 = std::min(y0, static_cast<double>(p.y));
    x1 = std::max(x1, static_cast<double>(p.x));
    y1 = std::max(y1, static_cast<double>(p.y));
  };
  if (view) {
    add(view->points[0]);
    add(view->points[1]);
  } else {
    // Without a view, the points of every record except the plot information set the extents.
    for (const W2dRecord& r : sheet.stream.records)
      if (r.op != W2dOp::kPlotInfo)
        for (LogicalPoint p : r.points) add(p);
  }
  // When neither axis has any extent, including when there are no points, logical units are taken
  // as millimetres.
  if (!(x1 > x0) && !(y1 > y0)) return Map2{1, 0, 0, 1, 0, 0};
  // A single scale fits both sides, and an axis without extent leaves the other to decide. Extents
  // of 100000 by 50000 on 1188 by 480 paper give 0.0096, and the offset puts the lower left at the
  // origin.
  double s = std::min(x1 > x0 ? width / (x1 - x0) : 1e300, y1 > y0 ? height / (y1 - y0) : 1e300);
  return Map2{s, 0, 0, s, -x0 * s, -y0 * s};
}

// A layout name not yet taken (names compare without letter case).
std::string FreeLayoutName(model::Database& db, std::string name, size_t index) {
  // A sheet without a name is named by its position, so index 0 gives Sheet 1.
  if (name.empty()) name = "Sheet " + std::to_string(index + 1);
  std::string candidate = name;
  for (int n = 2;; ++n) {
    bool taken = false;
    for (model::Object* l : model::LayoutsInTabOrder(db)) {
      taken |= model::EqualsNoCase(model::LayoutView::Of(*l).layout.name, candidate);
    }
    if (!taken) return candidate;
    // Plan, then Plan (2), Plan (3) and so on, until some name is taken by no layout.
    candidate = name + " (" + std::to_string(n) + ")";
  }
}

}  // namespace

ImportedCounts ImportSheets(const DwfContents& contents, model::Database& db,
                            const ImportOptions& options) {
  ImportedCounts counts;
  double x = 0;
  std::vector<Map2> maps;
  std::vector<std::array<double, 2>> papers;
  for (const SheetIn& sheet : contents.sheets) {
    double width = 0, height = 0;
    Map2 map = SheetMap(sheet, options, width, height);
    // The map is stored before the shift, so each layout copy draws its sheet at its paper's
    // origin.
    maps.push_back(map);
    papers.push_back({width, height});
    // For example, widths 420 and 297 with a 10 mm gap place the sheets at 0 and 430.
    map.e += x;
    SheetImporter(db, db.entities, counts, map).Run(sheet.stream.records);
    x += width + options.sheet_gap_mm;
  }
  model::CompleteStructure(db);
  if (!contents.package) return counts;

  // A package's sheets also become paper layouts of their own, on their paper.
  std::vector<uint64_t> layouts;
  int tab = 1;
  // New layouts take tab numbers after the highest tab in use.
  for (model::Object* l : model::LayoutsInTabOrder(db)) tab = std::max(tab, static_cast<int>(l->Int(71)) + 1);
  for (size_t i = 0; i < contents.sheets.size(); ++i) {
    Object layout;
    layout.type = "LAYOUT";
    layout.handle = db.NewHandle();
    layout.tags = model::DefaultLayoutTags(FreeLayoutName(db, contents.sheets[i].name, i), tab++, 0);
    for (Tag& t : layout.tags) {
      // The default paper width (44) and height (45) become the sheet's paper.
      if (t.code == 44) t = Tag::Real(44, papers[i][0]);
      if (t.code == 45) t = Tag::Real(45, papers[i][1]);
    }
    layouts.push_back(layout.handle);
    db.objects.push_back(std::move(layout));
  }
  model::CompleteStructure(db);  // gives each new layout its paper space block
  model::Table* records = db.FindTable("BLOCK_RECORD");
  // The layout copies count into a separate tally that is not returned, so each primitive is
  // counted once.
  ImportedCounts per_layout;
  for (size_t i = 0; i < layouts.size() && records; ++i) {
    for (const Object& rec : records->entries) {
      // Finds the block record whose layout is the new layout; its block receives the sheet.
      if (model::ParseHandle(model::TextOr(model::BlockRecordView::Of(rec).layout, {})) !=
          layouts[i])
        continue;
      if (model::Block* block = db.FindBlock(model::EntryName(rec)))
        SheetImporter(db, block->entities, per_layout, maps[i]).Run(contents.sheets[i].stream.records);
    }
  }
  model::CompleteStructure(db);
  return counts;
}

}  // namespace vz::engine::dwf
