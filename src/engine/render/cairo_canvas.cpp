/*
 * Draws the renderer's pages onto a cairo surface. BeginPage makes a fresh context for each page
 * under a millimetre, y-up page matrix. Polyline gathers consecutive strokes of one pen into a
 * pending path in surface units. Every other drawing call first strokes that path with
 * FlushStroke, which keeps drawing order. Clips nest through cairo save and restore, so each
 * PushClip needs its PopClip within the page.
 */
#include "engine/render/cairo_canvas.h"

#include <cairo-pdf.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/render/fonts.h"

namespace vz::engine::render {
namespace {

void SetColor(cairo_t* cr, Rgb c) { cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0); }

constexpr size_t kMaxPoints = 4096;

}  // namespace

CairoCanvas::CairoCanvas(cairo_surface_t* surface, double units_per_mm, double min_width_mm)
    : surface_(surface), units_per_mm_(units_per_mm), min_width_mm_(min_width_mm) {}

CairoCanvas::~CairoCanvas() {
  // When no page was begun there is no context to flush or free.
  if (!cr_) return;
  FlushStroke();
  cairo_destroy(cr_);
}

void CairoCanvas::BeginPage(double width_mm, double height_mm, Rgb paper) {
  FlushStroke();
  // A PDF surface changes size page by page; an image surface keeps the size it was made with.
  if (cairo_surface_get_type(surface_) == CAIRO_SURFACE_TYPE_PDF)
    cairo_pdf_surface_set_size(surface_, width_mm * units_per_mm_, height_mm * units_per_mm_);
  // A new context for each page drops the clips and state the previous page left.
  if (cr_) cairo_destroy(cr_);
  cr_ = cairo_create(surface_);
  SetColor(cr_, paper);
  cairo_paint(cr_);
  // Millimetres with y up, origin at the lower left corner.
  cairo_translate(cr_, 0, height_mm * units_per_mm_);
  // With 72/25.4 points per mm on a page 297 mm high, paper (0, 0) maps to device (0, 841.9), the
  // bottom left.
  cairo_scale(cr_, units_per_mm_, -units_per_mm_);
  // Saved so FlushStroke can return to it after stroking under the identity matrix.
  cairo_get_matrix(cr_, &page_matrix_);
  page_height_mm_ = height_mm;
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
  // Even-odd makes nested loops holes whatever their direction.
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
  if (!antialias_) cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
}

void CairoCanvas::AddLoops(const std::vector<Loop>& loops) {
  for (const Loop& l : loops) {
    if (l.empty()) continue;
    cairo_move_to(cr_, l[0].x, l[0].y);
    for (size_t i = 1; i < l.size(); ++i) cairo_line_to(cr_, l[i].x, l[i].y);
    // Closing each loop keeps every loop its own closed subpath for even-odd fills and clips.
    cairo_close_path(cr_);
  }
}

void CairoCanvas::PushClip(const std::vector<Loop>& loops) {
  // The pending strokes must be stroked first: the cairo_new_path below would discard them, and
  // they would also fall under the new clip.
  FlushStroke();
  cairo_save(cr_);
  cairo_new_path(cr_);
  AddLoops(loops);
  cairo_clip(cr_);
}

void CairoCanvas::PopClip() {
  // Flushing before restore strokes the pending lines under the clip that was active when they
  // were drawn.
  FlushStroke();
  cairo_restore(cr_);
}

void CairoCanvas::FlushStroke() {
  if (!pending_) return;
  pending_ = false;
  pending_points_ = 0;
  // The path was built under the identity matrix, so the width is in surface units: 0.25 mm at
  // 72/25.4 is about 0.71 points.
  cairo_set_line_width(cr_, pending_width_ * units_per_mm_);
  SetColor(cr_, pending_color_);
  cairo_stroke(cr_);
  cairo_set_matrix(cr_, &page_matrix_);
}

void CairoCanvas::Polyline(const std::vector<Pt>& points, bool closed, const Stroke& stroke) {
  if (points.empty()) return;
  // Lines thinner than min_width_mm_ are widened to it, so any two such widths share one pen.
  const double width = std::max(stroke.width_mm, min_width_mm_);
  // The limit is checked before adding, so a path can pass it: 4000 points plus a 500-point
  // polyline makes 4500, stroked when the next polyline arrives.
  if (pending_ && (stroke.color != pending_color_ || width != pending_width_ ||
                   pending_points_ >= kMaxPoints))
    FlushStroke();
  if (!pending_) {
    cairo_new_path(cr_);
    // Coordinates below are converted by hand to surface units with y flipped.
    cairo_identity_matrix(cr_);
    pending_ = true;
    pending_color_ = stroke.color;
    pending_width_ = width;
  }
  // Each polyline is a subpath of its own: joins stay within it, its ends get caps.
  const double u = units_per_mm_, h = page_height_mm_;
  // With a page 297 mm high and u = 72/25.4, the point (10, 10) becomes (28.3, 813.5).
  cairo_move_to(cr_, points[0].x * u, (h - points[0].y) * u);
  for (size_t i = 1; i < points.size(); ++i)
    cairo_line_to(cr_, points[i].x * u, (h - points[i].y) * u);
  // A one-point polyline becomes a zero-length segment, so the round caps draw a dot.
  if (points.size() == 1) cairo_line_to(cr_, points[0].x * u, (h - points[0].y) * u);
  if (closed) cairo_close_path(cr_);
  pending_points_ += points.size();
  // With gathering off, each polyline is stroked at once.
  if (!gather_strokes_) FlushStroke();
}

void CairoCanvas::Fill(const std::vector<Loop>& loops, Rgb color) {
  FlushStroke();
  cairo_new_path(cr_);
  AddLoops(loops);
  SetColor(cr_, color);
  cairo_fill(cr_);
}

void CairoCanvas::FillGradient(const std::vector<Loop>& loops, Rgb from, Rgb to, Pt p0, Pt p1) {
  FlushStroke();
  cairo_pattern_t* pattern = cairo_pattern_create_linear(p0.x, p0.y, p1.x, p1.y);
  cairo_pattern_add_color_stop_rgb(pattern, 0, from.r / 255.0, from.g / 255.0, from.b / 255.0);
  cairo_pattern_add_color_stop_rgb(pattern, 1, to.r / 255.0, to.g / 255.0, to.b / 255.0);
  cairo_new_path(cr_);
  AddLoops(loops);
  cairo_set_source(cr_, pattern);
  cairo_fill(cr_);
  cairo_pattern_destroy(pattern);
}

void CairoCanvas::Text(const TextRun& run) {
  // No face, a non-positive em or empty text draws nothing, and leaves the pending path unflushed.
  cairo_font_face_t* face = OutlineFontFace(run.family, run.file);
  if (!face || run.em_mm <= 0 || run.text.empty()) return;
  FlushStroke();
  cairo_save(cr_);
  cairo_set_font_face(cr_, face);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(cr_, options);
  cairo_font_options_destroy(options);
  cairo_translate(cr_, run.origin.x, run.origin.y);
  cairo_rotate(cr_, run.rotation);
  // Font space has y down; the page has y up.
  double xx = run.em_mm * run.width_factor * (run.mirror_x ? -1 : 1);
  cairo_matrix_t m;
  // The font matrix scales x by em times width factor, negated when mirrored, and negates y for
  // the y-up page. Its xy term leans glyphs: a 2.5 mm em at 15 degrees (as radians) moves a glyph
  // top 0.67 mm right.
  cairo_matrix_init(&m, xx, 0, -run.em_mm * std::tan(run.oblique), -run.em_mm, 0, 0);
  cairo_set_font_matrix(cr_, &m);
  SetColor(cr_, run.color);
  cairo_move_to(cr_, 0, 0);
  // cairo_text_path fills glyph outlines; cairo_show_text leaves text objects in a PDF.
  if (text_as_paths_) {
    cairo_text_path(cr_, run.text.c_str());
    cairo_fill(cr_);
  } else {
    cairo_show_text(cr_, run.text.c_str());
  }
  // cairo_restore does not reset the path, so the text path is cleared here.
  cairo_new_path(cr_);
  cairo_restore(cr_);
}

void CairoCanvas::DrawPicture(const Picture& p) {
  // The picture needs width*height*3 bytes of packed RGB, row by row from the top.
  if (p.width <= 0 || p.height <= 0 || !p.rgb ||
      p.rgb->size() < static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 3)
    return;
  // A picture flattened to a line or point would leave the context in an error state.
  double det = p.u.x * p.v.y - p.u.y * p.v.x;
  // det is the signed area of the u, v pixel frame; near zero the frame cannot be inverted.
  if (!std::isfinite(det) || std::abs(det) < 1e-12) return;
  FlushStroke();
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, p.width, p.height);
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(image);
    return;
  }
  // Direct writes to the pixel data need a flush before and mark_dirty after.
  cairo_surface_flush(image);
  unsigned char* data = cairo_image_surface_get_data(image);
  int stride = cairo_image_surface_get_stride(image);
  const uint8_t* src = p.rgb->data();
  for (int y = 0; y < p.height; ++y) {
    // Rows are addressed by stride; RGB24 keeps each pixel in a 32-bit word whose top byte is
    // unused.
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < p.width; ++x, src += 3)
      row[x] = static_cast<uint32_t>(src[0]) << 16 | static_cast<uint32_t>(src[1]) << 8 | src[2];
  }
  cairo_surface_mark_dirty(image);
  cairo_save(cr_);
  // Picture space: x right, y down, one unit a pixel, top row at the top.
  cairo_matrix_t m;
  // Picture x runs along u and picture y runs down along -v from the top-left corner origin +
  // v*height; pixel (0, height) lands at origin.
  cairo_matrix_init(&m, p.u.x, p.u.y, -p.v.x, -p.v.y, p.origin.x + p.v.x * p.height,
                    p.origin.y + p.v.y * p.height);
  cairo_transform(cr_, &m);
  cairo_set_source_surface(cr_, image, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_GOOD);
  cairo_rectangle(cr_, 0, 0, p.width, p.height);
  cairo_fill(cr_);
  cairo_restore(cr_);
  cairo_surface_destroy(image);
}

void CairoCanvas::EndPage() {
  // With no page begun there is nothing to emit.
  if (!cr_) return;
  FlushStroke();
  cairo_show_page(cr_);
  cairo_surface_flush(surface_);
}

}  // namespace vz::engine::render
