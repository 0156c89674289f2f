// HATCH: solid fills, gradients, and pattern lines from the pattern definition the entity
// carries (already scaled and turned), clipped to the boundary loops.
#include <cmath>

#include "engine/model/curves.h"
#include "engine/model/hatch_pattern.h"
#include "engine/model/hatch_fill.h"
#include "engine/model/views/hatch_view.h"
#include "engine/render/aci_colors.h"
#include "engine/render/drawer.h"

namespace vz::engine::render {
namespace {

struct PatternLine {
  double angle = 0;
  Pt base, offset;
  DashPattern dashes;
};

std::vector<PatternLine> PatternLines(const model::HatchView& hatch) {
  std::vector<PatternLine> out;
  for (const model::HatchPatternLine& l : model::PatternLinesOf(hatch))
    out.push_back({l.angle, {l.base.x, l.base.y}, {l.offset.x, l.offset.y}, {l.dashes}});
  return out;
}

}  // namespace

// Builds the boundary loops in the entity's object coordinates and sets text-box loops aside. The
// other loops are filled or hatched by DrawHatchArea, inside a clip that masks the text boxes when
// there are any.
void Drawer::DrawHatch(const model::Object& e, const Props& p) {
  const auto hatch = model::HatchView::Of(e);
  model::HatchBoundaries b = model::HatchBoundariesOf(hatch);
  std::vector<Loop> loops, text_boxes;
  Box box;
  for (size_t li = 0; li < b.loops.size(); ++li) {
    const auto& l = b.loops[li];
    Loop pts;
    size_t n = l.points.size();
    for (size_t k = 0; k < n; ++k) {
      // Edge k runs from point k to the next point, wrapping back to point 0, and uses bulge k; a
      // missing bulge makes a straight edge.
      Pt a{l.points[k].x, l.points[k].y}, c{l.points[(k + 1) % n].x, l.points[(k + 1) % n].y};
      double bulge = k < l.bulges.size() ? l.bulges[k] : 0;
      auto part = BulgePoints(a, c, bulge, 128);
      pts.insert(pts.end(), part.begin(), part.end() - 1);
    }
    // The box also takes in text-box loops, so the frame built below surrounds them.
    for (Pt q : pts) box.Add(q);
    // Path flag 8 marks the box around a text, kept clear.
    const bool text_box = (hatch.paths[li].flags & 8) != 0;
    // Loops with fewer than three points after expansion are dropped.
    if (pts.size() >= 3) (text_box ? text_boxes : loops).push_back(std::move(pts));
  }
  // Nothing is drawn unless at least one non-text loop remains, even when text boxes exist.
  if (loops.empty() || box.Empty()) return;
  Affine ocs = OcsToWorld(hatch.extrusion);
  if (!text_boxes.empty()) {
    // Everything but the text boxes: a frame around the whole area with the boxes as holes.
    double m = std::max(box.Width(), box.Height());
    std::vector<Loop> outside = {{{box.x0 - m, box.y0 - m}, {box.x1 + m, box.y0 - m},
                                  {box.x1 + m, box.y1 + m}, {box.x0 - m, box.y1 + m}}};
    outside.insert(outside.end(), text_boxes.begin(), text_boxes.end());
    // Clip loops are taken to page coordinates by the drawer's transform applied after the
    // object-to-world map.
    Affine full = xf_ * ocs;
    for (Loop& l : outside)
      for (Pt& q : l) q = full.Apply(q);
    canvas_.PushClip(outside);
  }
  DrawHatchArea(hatch, p, loops, box, ocs);
  // The clip is popped only when it was pushed, which keeps the canvas clip stack balanced.
  if (!text_boxes.empty()) canvas_.PopClip();
}

void Drawer::DrawHatchArea(const model::HatchView& hatch, const Props& p,
                           const std::vector<Loop>& loops, const Box& box, const Affine& ocs) {
  // Gradient fills ignore the solid flag and the pattern lines. Missing colours default to the
  // entity colour and to white.
  if (hatch.gradient) {
    const auto& colors = hatch.gradient_colors;
    Rgb from = colors.size() > 0 ? TrueColor(colors[0]) : p.color;
    Rgb to = colors.size() > 1 ? TrueColor(colors[1]) : Rgb{255, 255, 255};
    double angle = hatch.gradient_angle;
    Pt c{(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2};
    // The gradient axis runs through the box centre along gradient_angle, half the box diagonal
    // each way. Example: a 6 by 8 box gives half = 5.
    double half = std::hypot(box.Width(), box.Height()) / 2;
    Pt p0{c.x - std::cos(angle) * half, c.y - std::sin(angle) * half};
    Pt p1{c.x + std::cos(angle) * half, c.y + std::sin(angle) * half};
    Affine full = xf_ * ocs;
    std::vector<Loop> page;
    for (const Loop& l : loops) {
      Loop out;
      for (Pt q : l) out.push_back(full.Apply(q));
      page.push_back(std::move(out));
    }
    canvas_.FillGradient(page, from, to, full.Apply(p0), full.Apply(p1));
    return;
  }
  auto lines = PatternLines(hatch);
  if (hatch.solid || lines.empty()) {
    FillLoops(loops, p.color, ocs);
    return;
  }
  // Pattern lines too dense to tell apart on paper fill the area instead.
  Affine full = xf_ * ocs;
  std::vector<Loop> page;
  for (const Loop& l : loops) {
    Loop out;
    for (Pt q : l) out.push_back(full.Apply(q));
    page.push_back(std::move(out));
  }
  // All pattern lines are clipped to the boundary loops. The segments below span the whole box and
  // rely on this clip.
  canvas_.PushClip(page);
  Props line_props = p;
  // The entity's own dashes are cleared, because each pattern line supplies its own below.
  line_props.dashes = nullptr;
  Pt corners[4] = {{box.x0, box.y0}, {box.x1, box.y0}, {box.x0, box.y1}, {box.x1, box.y1}};
  for (const PatternLine& pl : lines) {
    // d runs along the line family and n across it. spacing is the offset's component across the
    // lines, shift its component along them.
    Pt d{std::cos(pl.angle), std::sin(pl.angle)}, n{-d.y, d.x};
    double spacing = pl.offset.x * n.x + pl.offset.y * n.y;
    double shift = pl.offset.x * d.x + pl.offset.y * d.y;
    // The negated comparison also skips a NaN spacing.
    if (!(std::fabs(spacing) > 1e-9)) continue;
    double nmin = 1e300, nmax = -1e300, tmin = 1e300, tmax = -1e300;
    for (Pt c : corners) {
      double pn = (c.x - pl.base.x) * n.x + (c.y - pl.base.y) * n.y;
      double pt = (c.x - pl.base.x) * d.x + (c.y - pl.base.y) * d.y;
      nmin = std::min(nmin, pn);
      nmax = std::max(nmax, pn);
      tmin = std::min(tmin, pt);
      tmax = std::max(tmax, pt);
    }
    // These are the indices of the lines that cross the box. Example: spacing 2, nmin -3 and nmax
    // 7 give k0 = -2 and k1 = 4, which is seven lines.
    double k0 = std::floor(std::min(nmin / spacing, nmax / spacing));
    double k1 = std::ceil(std::max(nmin / spacing, nmax / spacing));
    // When there are too many lines, this family fills the area in the entity colour instead.
    if (k1 - k0 > model::kMaxPatternLinesPerFamily) {
      canvas_.Fill(page, p.color);
      continue;
    }
    double period = pl.dashes.Length();
    for (double k = k0; k <= k1; ++k) {
      // Origin of line k, and the dash phase running from it.
      Pt o{pl.base.x + pl.offset.x * k, pl.base.y + pl.offset.y * k};
      double t_o = (o.x - pl.base.x) * d.x + (o.y - pl.base.y) * d.y;
      // The segment covers the box's extent along the line, lengthened by |shift| at each end.
      double t0 = tmin - t_o - std::fabs(shift), t1 = tmax - t_o + std::fabs(shift);
      // Snapping t0 down to a whole period keeps the dashes in phase with line k's origin.
      // Example: with period 5, t0 = -7.3 becomes -10.
      if (period > 0 && !pl.dashes.Continuous()) t0 = std::floor(t0 / period) * period;
      std::vector<Pt> seg{{o.x + d.x * t0, o.y + d.y * t0}, {o.x + d.x * t1, o.y + d.y * t1}};
      if (pl.dashes.Continuous()) {
        Stroke(seg, false, line_props, ocs);
      } else {
        // The dash scale is 1 because the pattern already carries its scale; the pointer is
        // cleared again after the call.
        line_props.dashes = &pl.dashes;
        line_props.dash_scale = 1;
        Stroke(seg, false, line_props, ocs);
        line_props.dashes = nullptr;
      }
    }
  }
  // Matches the PushClip of the boundary loops.
  canvas_.PopClip();
}

}  // namespace vz::engine::render
