// The DWF backend of the plotter: page geometry in millimetres becomes W2D records in logical
// units (kUnitsPerMm of them per millimetre, origin at the paper's lower left corner), with
// the page description, the plot information that maps logical units back to millimetres, a
// colour map (the 256 drawing colours, used by index where a colour matches), line weights,
// layers, fills, curves and text with its font.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/dwf/w2d_record.h"
#include "engine/render/canvas.h"
#include "engine/render/polyline_clip.h"

namespace vz::engine::dwf {

inline constexpr double kUnitsPerMm = 1000;

struct PageDescription {
  std::string author, title, subject, comments, copyright, creator;
};

// Primitives written, by kind (what an importer must give back).
struct PrimitiveCounts {
  size_t polylines = 0, polygons = 0, circles = 0, arcs = 0, ellipses = 0, texts = 0;
  bool operator==(const PrimitiveCounts&) const = default;
};

class DwfCanvas final : public render::Canvas {
 public:
  explicit DwfCanvas(PageDescription description) : description_(std::move(description)) {}

  void BeginPage(double width_mm, double height_mm, render::Rgb paper) override;
  // W2D has no clip that every reader honours, so clipping is done here: lines are cut at the
  // clip boundary, curves under a clip become their clipped outline, and fills and texts are
  // kept when they reach into the clip area.
  void PushClip(const std::vector<render::Loop>& loops) override { clips_.push_back(loops); }
  void PopClip() override {
    if (!clips_.empty()) clips_.pop_back();
  }
  void Polyline(const std::vector<render::Pt>& points, bool closed,
                const render::Stroke& stroke) override;
  void Fill(const std::vector<render::Loop>& loops, render::Rgb color) override;
  // W2D has no gradients: the area is filled with the colour halfway between the two.
  void FillGradient(const std::vector<render::Loop>& loops, render::Rgb from, render::Rgb to,
                    render::Pt, render::Pt) override;
  void Text(const render::TextRun& run) override;
  // Upright pictures become W2D RGB images; turned or slanted ones (which W2D cannot place)
  // show their frame.
  void DrawPicture(const render::Picture& picture) override;
  void Arc(const render::ArcGeometry& arc, const std::vector<render::Pt>& outline,
           const render::Stroke& stroke) override;
  void Layer(const std::string& name) override;
  void EndPage() override {}

  const std::vector<W2dRecord>& records() const { return records_; }
  const PrimitiveCounts& counts() const { return counts_; }
  double page_width_mm() const { return width_mm_; }
  double page_height_mm() const { return height_mm_; }
  render::Rgb paper() const { return paper_; }

 private:
  LogicalPoint Logical(render::Pt p) const;
  void SetColor(render::Rgb c);
  void SetWeight(double width_mm);
  void SetFill(bool on);
  void Emit(W2dRecord r) { records_.push_back(std::move(r)); }
  void WritePolyline(const std::vector<render::Pt>& points, bool closed,
                     const render::Stroke& stroke);

  PageDescription description_;
  std::vector<W2dRecord> records_;
  PrimitiveCounts counts_;
  double width_mm_ = 0, height_mm_ = 0;
  render::Rgb paper_{255, 255, 255};
  std::map<uint32_t, int> map_index_;  // 0xRRGGBB -> colour map index
  // Current state as written, to leave out repeated attribute opcodes.
  bool have_color_ = false, fill_ = false, have_font_ = false;
  render::Rgb color_;
  int32_t weight_ = 0;
  FontSpec font_;
  std::map<std::string, int32_t> layers_;
  int32_t layer_ = 0;
  std::vector<render::ClipArea> clips_;  // the clips in force, innermost last
};

}  // namespace vz::engine::dwf
