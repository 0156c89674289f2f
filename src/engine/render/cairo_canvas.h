// The cairo backend: a PDF surface keeps lines and text as vectors, an image surface gives
// the pixels of bitmap outputs.
#pragma once

#include <cairo.h>

#include "engine/render/canvas.h"

namespace vz::engine::render {

class CairoCanvas final : public Canvas {
 public:
  // `units_per_mm`: surface units per millimetre of paper (points for PDF, pixels for
  // images). `min_width_mm`: width of the thinnest line.
  CairoCanvas(cairo_surface_t* surface, double units_per_mm, double min_width_mm);
  // Text drawn as filled outlines instead of text objects.
  void SetTextAsPaths(bool on) { text_as_paths_ = on; }
  // Pixel output without anti-aliasing (for palette images).
  void SetAntialias(bool on) { antialias_ = on; }
  ~CairoCanvas() override;
  CairoCanvas(const CairoCanvas&) = delete;
  CairoCanvas& operator=(const CairoCanvas&) = delete;

  void BeginPage(double width_mm, double height_mm, Rgb paper) override;
  void PushClip(const std::vector<Loop>& loops) override;
  void PopClip() override;
  void Polyline(const std::vector<Pt>& points, bool closed, const Stroke& stroke) override;
  void Fill(const std::vector<Loop>& loops, Rgb color) override;
  void FillGradient(const std::vector<Loop>& loops, Rgb from, Rgb to, Pt p0, Pt p1) override;
  void Text(const TextRun& run) override;
  void DrawPicture(const Picture& picture) override;
  void EndPage() override;

 private:
  void AddLoops(const std::vector<Loop>& loops);
  cairo_surface_t* surface_;
  cairo_t* cr_ = nullptr;
  double units_per_mm_;
  double min_width_mm_;
  bool text_as_paths_ = false;
  bool antialias_ = true;
};

}  // namespace vz::engine::render
