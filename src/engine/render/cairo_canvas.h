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
  // Consecutive polylines of one colour and width are gathered into one path and stroked
  // once (on by default): cairo's cost, and a PDF page's recorded operations, go by strokes,
  // and opaque strokes of one pen cover the same area whether stroked together or apart.
  void SetStrokeGathering(bool on) { gather_strokes_ = on; }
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
  // Strokes the gathered path; called before anything that is not a polyline of the same pen.
  void FlushStroke();
  cairo_surface_t* surface_;
  cairo_t* cr_ = nullptr;
  double units_per_mm_;
  double min_width_mm_;
  bool text_as_paths_ = false;
  bool antialias_ = true;
  bool gather_strokes_ = true;
  // The path being gathered: its pen and size (a path is stroked once it holds kMaxPoints
  // points, which keeps cairo's per-stroke work on one path bounded).
  bool pending_ = false;
  // Polylines are given to cairo in surface units (y down) under the identity matrix: under
  // any other matrix cairo's PDF output wraps every stroke in a save, a matrix and a restore.
  // Everything else is drawn under the page matrix (millimetres, y up).
  cairo_matrix_t page_matrix_{};
  double page_height_mm_ = 0;
  Rgb pending_color_;
  double pending_width_ = 0;
  size_t pending_points_ = 0;
};

}  // namespace vz::engine::render
