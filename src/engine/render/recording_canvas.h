// A backend that keeps what was drawn, so that tests can check the plot without pixels.
#pragma once

#include <string>
#include <vector>

#include "engine/render/canvas.h"

namespace vz::engine::render {

struct Recorded {
  enum class Kind { Polyline, Fill, Gradient, Text, PushClip, PopClip, Picture };
  Kind kind;
  std::vector<Loop> loops;  // Polyline: one loop; Fill, Gradient, PushClip: the area
  bool closed = false;
  Stroke stroke;            // Polyline
  Rgb color;                // Fill, Gradient (from)
  Rgb color_to;             // Gradient
  TextRun text;             // Text
  Picture picture;          // Picture (its pixels are not kept); loops: its outline
};

class RecordingCanvas final : public Canvas {
 public:
  void BeginPage(double width_mm, double height_mm, Rgb paper) override {
    page_width = width_mm;
    page_height = height_mm;
    this->paper = paper;
    ++pages;
  }
  void PushClip(const std::vector<Loop>& loops) override {
    items.push_back({Recorded::Kind::PushClip, loops, false, {}, {}, {}, {}, {}});
  }
  void PopClip() override { items.push_back({Recorded::Kind::PopClip, {}, false, {}, {}, {}, {}, {}}); }
  void Polyline(const std::vector<Pt>& points, bool closed, const Stroke& stroke) override {
    items.push_back({Recorded::Kind::Polyline, {points}, closed, stroke, stroke.color, {}, {}, {}});
  }
  void Fill(const std::vector<Loop>& loops, Rgb color) override {
    items.push_back({Recorded::Kind::Fill, loops, true, {}, color, {}, {}, {}});
  }
  void FillGradient(const std::vector<Loop>& loops, Rgb from, Rgb to, Pt, Pt) override {
    items.push_back({Recorded::Kind::Gradient, loops, true, {}, from, to, {}, {}});
  }
  void Text(const TextRun& run) override {
    items.push_back({Recorded::Kind::Text, {}, false, {}, run.color, {}, run, {}});
  }
  void DrawPicture(const Picture& p) override {
    Pt o = p.origin, a{o.x + p.u.x * p.width, o.y + p.u.y * p.width};
    Pt c{a.x + p.v.x * p.height, a.y + p.v.y * p.height},
        b{o.x + p.v.x * p.height, o.y + p.v.y * p.height};
    Recorded r{Recorded::Kind::Picture, {{o, a, c, b}}, true, {}, {}, {}, {}, p};
    r.picture.rgb = nullptr;
    items.push_back(std::move(r));
  }
  void EndPage() override {}

  // Bounds of everything drawn (text by its origin only).
  Box Bounds() const;

  std::vector<Recorded> items;
  double page_width = 0, page_height = 0;
  Rgb paper;
  int pages = 0;
};

}  // namespace vz::engine::render
