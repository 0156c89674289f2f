/*
 * Turns the plotter's page calls into a list of W2D records, which ImportSheets in dwf_import.cpp
 * reads back. BeginPage must come first: it writes the page description, the plot information, the
 * view, the colour map and the background. The drawing calls then append primitives. Colour,
 * weight, fill, font and layer are written only when they differ from the last value written, so
 * each primitive depends on the records before it and their order must be kept. Clips are applied
 * here, and counts tally each primitive kind written.
 */
#include "engine/dwf/dwf_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/dwf/w2d_opcodes.h"
#include "engine/render/aci_colors.h"

namespace vz::engine::dwf {
namespace {

constexpr double kTwoPi = 2 * render::kPi;

// Packs a colour as 0xRRGGBB, the key of map_index_; for example, (255, 128, 0) gives 0xFF8000.
uint32_t Key(render::Rgb c) { return uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b; }

// An angle in radians as 1/65536 of a turn.
uint16_t Turns(double radians) {
  // Keeps only the fraction of a turn, so 5π/2 gives 0.25. fmod keeps the sign, so -π/2 gives
  // -0.25, which the next line turns into 0.75 (49152 steps).
  double t = std::fmod(radians / kTwoPi, 1.0);
  if (t < 0) t += 1;
  // A fraction just under one rounds to 65536, which the mask wraps to 0, the same step as no
  // angle.
  return static_cast<uint16_t>(static_cast<int64_t>(std::llround(t * 65536)) & 0xFFFF);
}

}  // namespace

// Rounds to the nearest logical unit, so 12.3456 mm becomes 12346; points left of or below the
// paper's origin clamp to 0.
LogicalPoint DwfCanvas::Logical(render::Pt p) const {
  auto v = [](double mm) {
    double u = std::round(mm * kUnitsPerMm);
    return static_cast<int32_t>(std::clamp(u, 0.0, 2147483647.0));
  };
  return {v(p.x), v(p.y)};
}

void DwfCanvas::BeginPage(double width_mm, double height_mm, render::Rgb paper) {
  width_mm_ = width_mm;
  height_mm_ = height_mm;
  paper_ = paper;
  auto meta = [&](const char* name, const std::string& text) {
    W2dRecord r;
    r.op = W2dOp::kMetadata;
    r.name = name;
    r.text = text;
    Emit(std::move(r));
  };
  // W2D has no subject opcode: the subject is the drawing description.
  meta("Author", description_.author);
  meta("Title", description_.title);
  meta("Description", description_.subject);
  meta("Comments", description_.comments);
  meta("Copyright", description_.copyright);
  meta("Creator", description_.creator);
  W2dRecord info;
  info.op = W2dOp::kPlotInfo;
  double s = 1 / kUnitsPerMm;
  // Entries 1 and 2 give the paper size. Entries 7 and 11 hold 1/kUnitsPerMm and 8, 10, 13 and 14
  // hold zero; SheetMap reads these as its matrix, so 1000 units come back as 1 mm.
  info.numbers = {0, width_mm, height_mm, 0, 0, width_mm, height_mm, s, 0, 0, 0, s, 0, 0, 0, 1};
  Emit(std::move(info));
  W2dRecord view;
  view.op = W2dOp::kView;
  view.points = {Logical({0, 0}), Logical({width_mm, height_mm})};
  Emit(std::move(view));
  W2dRecord map;
  map.op = W2dOp::kColorMap;
  // Where two indices share one RGB value, emplace keeps the lower index in map_index_.
  for (int i = 0; i < 256; ++i) {
    render::Rgb c = render::AciColor(i);
    map.colors.push_back({c.r, c.g, c.b, 255});
    map_index_.emplace(Key(c), i);
  }
  Emit(std::move(map));
  W2dRecord background;
  background.op = W2dOp::kBackground;
  background.color = {paper.r, paper.g, paper.b, 255};
  Emit(std::move(background));
}

void DwfCanvas::SetColor(render::Rgb c) {
  // have_color_ makes the first call write even if the colour matches the default-constructed
  // color_.
  if (have_color_ && c == color_) return;
  have_color_ = true;
  color_ = c;
  W2dRecord r;
  auto it = map_index_.find(Key(c));
  // A colour found in the map is written as its index; any other colour is written as opaque RGBA.
  if (it != map_index_.end()) {
    r.op = W2dOp::kColorIndex;
    r.value = it->second;
  } else {
    r.op = W2dOp::kColorRgba;
    r.color = {c.r, c.g, c.b, 255};
  }
  Emit(std::move(r));
}

void DwfCanvas::SetWeight(double width_mm) {
  // For example, 0.35 mm gives 350. Since weight_ starts at 0, a zero weight writes nothing until
  // another weight has been written.
  auto w = static_cast<int32_t>(std::clamp(std::round(width_mm * kUnitsPerMm), 0.0, 1e9));
  if (w == weight_) return;
  weight_ = w;
  W2dRecord r;
  r.op = W2dOp::kLineWeight;
  r.value = w;
  Emit(std::move(r));
}

void DwfCanvas::SetFill(bool on) {
  // fill_ starts false, so outline calls write no fill record until a fill has turned it on.
  if (on == fill_) return;
  fill_ = on;
  W2dRecord r;
  r.op = on ? W2dOp::kFillOn : W2dOp::kFillOff;
  Emit(std::move(r));
}

void DwfCanvas::Layer(const std::string& name) {
  // A new name gets the next number, counting from 1 in order of first use; a known name returns
  // added false and keeps its number.
  auto [it, added] = layers_.emplace(name, static_cast<int32_t>(layers_.size() + 1));
  if (!added && it->second == layer_) return;
  layer_ = it->second;
  W2dRecord r;
  r.op = W2dOp::kLayer;
  r.value = layer_;
  if (added) r.text = name;  // the first use names the layer number
  Emit(std::move(r));
}

void DwfCanvas::Polyline(const std::vector<render::Pt>& points, bool closed,
                         const render::Stroke& stroke) {
  // Under clips, each piece that ClipPolyline returns is written as an open line.
  if (clips_.empty()) return WritePolyline(points, closed, stroke);
  for (const auto& piece : render::ClipPolyline(points, closed, clips_))
    WritePolyline(piece, false, stroke);
}

void DwfCanvas::WritePolyline(const std::vector<render::Pt>& points, bool closed,
                              const render::Stroke& stroke) {
  if (points.empty()) return;
  // Fill is turned off first, because the importer reads a polyline with fill on as a filled area.
  SetFill(false);
  SetColor(stroke.color);
  SetWeight(stroke.width_mm);
  W2dRecord r;
  r.op = W2dOp::kPolyline;
  for (render::Pt p : points) r.points.push_back(Logical(p));
  // A closed triangle is written with four points; the importer takes a polyline of four or more
  // points that ends where it starts as closed.
  if (closed && points.size() > 2) r.points.push_back(r.points.front());
  if (r.points.size() == 1) r.points.push_back(r.points.front());  // a dot
  Emit(std::move(r));
  ++counts_.polylines;
}

// Whether a filled area reaches into the clips: one of its corners lies inside them, or a
// corner of the innermost clip lies inside the area.
static bool ReachesInto(const std::vector<render::Loop>& loops,
                        const std::vector<render::ClipArea>& clips) {
  // A corner of the area inside every clip is enough to keep it.
  for (const render::Loop& loop : loops)
    for (render::Pt p : loop)
      if (render::InsideAll(p, clips)) return true;
  // An area that surrounds the innermost clip with none of its corners inside still reaches in
  // when a corner of that clip lies inside the area.
  for (const render::Loop& loop : clips.back())
    for (render::Pt p : loop)
      if (render::InsideArea(p, loops)) return true;
  return false;
}

void DwfCanvas::DrawPicture(const render::Picture& p) {
  // For example, origin (10, 10), u (1, 0), width 4, v (0, 1) and height 3 give b (14, 10), d (10,
  // 13) and c (14, 13).
  const render::Pt a = p.origin;
  const render::Pt b{a.x + p.u.x * p.width, a.y + p.u.y * p.width};
  const render::Pt d{a.x + p.v.x * p.height, a.y + p.v.y * p.height};
  const render::Pt c{b.x + d.x - a.x, b.y + d.y - a.y};
  const render::Loop frame{a, b, c, d};
  if (!clips_.empty() && !ReachesInto({frame}, clips_)) return;
  // W2D images are upright rectangles given by two corners; a turned, slanted or mirrored
  // picture keeps its frame.
  bool upright = std::fabs(p.u.y) < 1e-9 && std::fabs(p.v.x) < 1e-9 && p.u.x > 0 && p.v.y > 0;
  // Three bytes per pixel: a 4 by 3 picture needs 36 bytes.
  size_t bytes = static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 3;
  // A picture the image record cannot carry is drawn as its frame in the default stroke: one that
  // is turned, has no pixels, has a side of zero or over 65535, or has too few bytes.
  if (!upright || !p.rgb || p.width <= 0 || p.height <= 0 || p.width > 0xFFFF ||
      p.height > 0xFFFF || p.rgb->size() < bytes) {
    Polyline(frame, true, render::Stroke{});
    return;
  }
  W2dRecord r;
  r.op = W2dOp::kImage;
  r.value = kImageRgbCode;
  r.numbers = {static_cast<double>(p.width), static_cast<double>(p.height)};
  r.points = {Logical(a), Logical(c)};
  // Only width × height × 3 bytes are copied; any bytes beyond them are left out.
  r.text.assign(p.rgb->begin(), p.rgb->begin() + static_cast<ptrdiff_t>(bytes));
  Emit(std::move(r));
}

void DwfCanvas::Fill(const std::vector<render::Loop>& loops, render::Rgb color) {
  if (!clips_.empty() && !ReachesInto(loops, clips_)) return;
  W2dRecord r;
  for (const render::Loop& loop : loops) {
    // Loops of fewer than three points are skipped; counts records each kept loop's number of
    // points.
    if (loop.size() < 3) continue;
    r.counts.push_back(static_cast<uint32_t>(loop.size()));
    for (render::Pt p : loop) r.points.push_back(Logical(p));
  }
  if (r.counts.empty()) return;
  SetFill(true);
  SetColor(color);
  // A single loop is written as a polyline with fill on, which the importer turns into a hatch.
  // Several loops need a contour set, because only it carries the counts.
  r.op = r.counts.size() == 1 ? W2dOp::kPolyline : W2dOp::kContourSet;
  if (r.op == W2dOp::kPolyline) r.counts.clear();
  Emit(std::move(r));
  ++counts_.polygons;
}

void DwfCanvas::FillGradient(const std::vector<render::Loop>& loops, render::Rgb from,
                             render::Rgb to, render::Pt, render::Pt) {
  // Each channel is the mean rounded up, so 0 and 255 give 128; the gradient's two points are not
  // used.
  auto mid = [](uint8_t a, uint8_t b) { return static_cast<uint8_t>((a + b + 1) / 2); };
  Fill(loops, {mid(from.r, to.r), mid(from.g, to.g), mid(from.b, to.b)});
}

void DwfCanvas::Arc(const render::ArcGeometry& arc, const std::vector<render::Pt>& outline,
                    const render::Stroke& stroke) {
  // A curve under a clip goes through Polyline as its outline, so it is clipped there.
  if (!clips_.empty()) return Polyline(outline, arc.full, stroke);
  auto rx = static_cast<int64_t>(std::llround(arc.rx * kUnitsPerMm));
  auto ry = static_cast<int64_t>(std::llround(arc.ry * kUnitsPerMm));
  bool full = arc.full || arc.t1 - arc.t0 >= kTwoPi - 1e-12;
  // A circle has no tilt, so its rotation is folded into the start and end angles; an ellipse
  // keeps its angles and carries the rotation as tilt.
  uint16_t start = full ? 0 : Turns(arc.t0 + (arc.rx == arc.ry ? arc.rotation : 0));
  uint16_t end = full ? 0 : Turns(arc.t1 + (arc.rx == arc.ry ? arc.rotation : 0));
  // What W2D cannot hold as a curve stays the outline: radii too small or too large for
  // logical units, and arcs too short for the angle steps (start equal to end means a whole).
  if (rx < 1 || ry < 1 || rx > INT32_MAX || ry > INT32_MAX || (!full && start == end))
    return Polyline(outline, arc.full, stroke);
  SetFill(false);
  SetColor(stroke.color);
  SetWeight(stroke.width_mm);
  W2dRecord r;
  r.points = {Logical(arc.center)};
  r.radius = static_cast<uint32_t>(rx);
  if (rx == ry) {
    r.op = full ? W2dOp::kCircle : W2dOp::kCircleArc;
    r.start = start;
    r.end = end;
    ++(full ? counts_.circles : counts_.arcs);
  } else {
    r.op = W2dOp::kEllipse;
    r.radius2 = static_cast<uint32_t>(ry);
    r.start = start;
    r.end = end;
    r.tilt = Turns(arc.rotation);
    ++counts_.ellipses;
  }
  Emit(std::move(r));
}

void DwfCanvas::Text(const render::TextRun& run) {
  // A text is kept or dropped whole, depending on whether its origin lies inside every clip.
  if (run.text.empty() || !render::InsideAll(run.origin, clips_)) return;
  SetFill(false);
  SetColor(run.color);
  FontSpec f;
  f.name = run.family.empty() ? std::string("Arial") : run.family;
  f.height = static_cast<uint32_t>(std::clamp(std::round(run.em_mm * kUnitsPerMm), 1.0, 2e9));
  f.rotation = Turns(run.rotation);
  // For example, a factor of 0.8 gives 819; the importer divides by 1024 again.
  f.width_scale =
      static_cast<uint16_t>(std::clamp(std::round(run.width_factor * 1024), 1.0, 65535.0));
  f.oblique = Turns(run.oblique);
  f.flags = run.mirror_x ? 0x0002 : 0;
  // A font record is written only when some field differs from the last font written.
  if (!have_font_ || !(f == font_)) {
    have_font_ = true;
    font_ = f;
    W2dRecord r;
    r.op = W2dOp::kFont;
    r.font = f;
    Emit(std::move(r));
  }
  W2dRecord r;
  r.op = W2dOp::kText;
  r.points = {Logical(run.origin)};
  r.text = run.text;
  Emit(std::move(r));
  ++counts_.texts;
}

}  // namespace vz::engine::dwf
