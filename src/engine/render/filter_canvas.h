// A backend in front of another that plots in black only and/or every line at the thinnest
// width (output options of the exports).
#pragma once

#include "engine/render/canvas.h"

namespace vz::engine::render {

class FilterCanvas final : public Canvas {
 public:
  FilterCanvas(Canvas& next, bool monochrome, bool thin_lines)
      : next_(next), monochrome_(monochrome), thin_(thin_lines) {}
  void BeginPage(double w, double h, Rgb paper) override {
    paper_ = paper;
    next_.BeginPage(w, h, paper);
  }
  void PushClip(const std::vector<Loop>& loops) override { next_.PushClip(loops); }
  void PopClip() override { next_.PopClip(); }
  void Polyline(const std::vector<Pt>& pts, bool closed, const Stroke& s) override {
    next_.Polyline(pts, closed, {Ink(s.color), thin_ ? 0 : s.width_mm});
  }
  void Fill(const std::vector<Loop>& loops, Rgb c) override { next_.Fill(loops, Ink(c)); }
  void FillGradient(const std::vector<Loop>& loops, Rgb a, Rgb b, Pt p0, Pt p1) override {
    next_.FillGradient(loops, Ink(a), Ink(b), p0, p1);
  }
  void Text(const TextRun& run) override {
    TextRun r = run;
    r.color = Ink(run.color);
    next_.Text(r);
  }
  // Pictures keep their colours, also in monochrome output.
  void DrawPicture(const Picture& p) override { next_.DrawPicture(p); }
  void Arc(const ArcGeometry& arc, const std::vector<Pt>& outline, const Stroke& s) override {
    next_.Arc(arc, outline, {Ink(s.color), thin_ ? 0 : s.width_mm});
  }
  void Layer(const std::string& name) override { next_.Layer(name); }
  void EndPage() override { next_.EndPage(); }

 private:
  // Monochrome ink: everything but the paper colour (wipeouts) becomes the paper's opposite.
  Rgb Ink(Rgb c) const {
    if (!monochrome_ || c == paper_) return c;
    bool light_paper = paper_.r * 299 + paper_.g * 587 + paper_.b * 114 >= 128000;
    return light_paper ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
  }
  Canvas& next_;
  bool monochrome_, thin_;
  Rgb paper_{255, 255, 255};
};

}  // namespace vz::engine::render
