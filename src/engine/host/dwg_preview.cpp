/*
 * Plots the active layout (an empty layout name) onto a cairo RGB24 image of kPreviewWidth by
 * kPreviewHeight pixels and copies it into a 24-bit BMP. Any plot failure is held until the pixels
 * are copied and the surface is destroyed, so the surface is freed before the error is thrown.
 */
#include "engine/host/dwg_preview.h"

#include <cairo.h>

#include "engine/host/plot_job.h"
#include "engine/image/bmp_writer.h"
#include "engine/render/cairo_canvas.h"

namespace vz::engine::host {

std::vector<uint8_t> DwgPreviewBmp(const EngineSettings& settings,
                                   const std::shared_ptr<Database>& database,
                                   const std::string& what) {
  // 96 pixels per inch, about 3.78 per millimetre; 256 by 192 pixels is therefore about 67.7 by
  // 50.8 mm of paper.
  constexpr double kPixelsPerMm = 96 / 25.4;
  PlotJob job = PreparePlot(settings, database, "", what);
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, kPreviewWidth, kPreviewHeight);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    throw EngineError(what + ": cannot make the preview image");
  }
  std::string failure;
  try {
    render::CairoCanvas canvas(surface, kPixelsPerMm, 1 / kPixelsPerMm);
    render::PlotOptions o = PlotOptionsFor(job, kPreviewWidth / kPixelsPerMm,
                                           kPreviewHeight / kPixelsPerMm, true, settings.support_path);
    o.margin_mm = 1;
    render::PlotLayout(job.data->db, job.layout, o, canvas);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  // Pending drawing must reach the pixel memory before it is read directly.
  cairo_surface_flush(surface);
  image::Bitmap bmp;
  bmp.width = kPreviewWidth;
  bmp.height = kPreviewHeight;
  bmp.bits_per_pixel = 24;
  bmp.pixels.reserve(static_cast<size_t>(kPreviewWidth) * kPreviewHeight * 3);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < kPreviewHeight; ++y) {
    // Rows are addressed by stride, which cairo may make larger than width times 4 bytes.
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < kPreviewWidth; ++x) {
      // An RGB24 pixel is a native 32-bit word with red in bits 16 to 23, green 8 to 15 and blue 0
      // to 7; the top byte is unused.
      bmp.pixels.push_back(static_cast<uint8_t>(row[x] >> 16));
      bmp.pixels.push_back(static_cast<uint8_t>(row[x] >> 8));
      bmp.pixels.push_back(static_cast<uint8_t>(row[x]));
    }
  }
  cairo_surface_destroy(surface);
  if (!failure.empty()) throw EngineError(what + ": the preview image failed: " + failure);
  return image::EncodeBmp(bmp);
}

}  // namespace vz::engine::host
