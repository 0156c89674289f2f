/*
 * Plots a database's layout through cairo into an RGB24 image surface and copies it into an
 * image::Bitmap at 96 dpi, which is then written to a file or encoded into bytes. The setters
 * check size and depth before any rendering starts. Render prepares the plot job, draws it, and
 * then converts the pixels: direct depths copy the red, green and blue bytes, and 4- and 8-bit
 * depths store the index of the nearest palette colour, cached per distinct colour. A rendering
 * error is held until the surface is destroyed and is then passed on.
 */
#include "engine/host/bmp_out.h"

#include <cairo.h>

#include <cmath>
#include <unordered_map>

#include "engine/host/plot_job.h"
#include "engine/image/bmp_writer.h"
#include "engine/image/image_error.h"
#include "engine/render/aci_colors.h"
#include "engine/render/cairo_canvas.h"

namespace vz::engine::host {
namespace {

constexpr double kDpi = 96;
// About 3.78 pixels per millimetre, so an 800-pixel width is about 211.7 mm of paper.
constexpr double kPixelsPerMm = kDpi / 25.4;
// Large enough for any paper at 96 dpi, small enough that one bitmap cannot exhaust memory.
constexpr int64_t kMaxPixels = 1LL << 28;

// With 8 bits, entry 0 is black and entries 1–255 come from AciColor, so a palette index equals
// the colour number. This gives 256 entries.
std::vector<image::Rgb> Palette(int bits) {
  std::vector<image::Rgb> p;
  if (bits == 4) {
    // Black, white, the six primary and secondary colours, greys and their dark halves.
    const image::Rgb c[16] = {{0, 0, 0},     {255, 255, 255}, {255, 0, 0},   {255, 255, 0},
                              {0, 255, 0},   {0, 255, 255},   {0, 0, 255},   {255, 0, 255},
                              {128, 128, 128}, {192, 192, 192}, {128, 0, 0}, {128, 128, 0},
                              {0, 128, 0},   {0, 128, 128},   {0, 0, 128},   {128, 0, 128}};
    p.assign(c, c + 16);
    return p;
  }
  // The 255 standard colours (index 7 white) and black.
  p.push_back({0, 0, 0});
  for (int i = 1; i < 256; ++i) {
    render::Rgb c = render::AciColor(i);
    p.push_back({c.r, c.g, c.b});
  }
  return p;
}

uint8_t Nearest(const std::vector<image::Rgb>& palette, uint8_t r, uint8_t g, uint8_t b) {
  int best = 0;
  long best_d = -1;
  for (size_t i = 0; i < palette.size(); ++i) {
    long dr = palette[i].red - r, dg = palette[i].green - g, db = palette[i].blue - b;
    // Squared distance with weights 3, 4 and 2 for red, green and blue. Because the comparison is
    // strict, ties go to the lower index.
    long d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
    if (best_d < 0 || d < best_d) {
      best_d = d;
      best = static_cast<int>(i);
    }
  }
  return static_cast<uint8_t>(best);
}

}  // namespace

void BmpOutImpl::SetImageWidth(int32_t width) {
  if (width <= 0)
    throw EngineError("bitmap output: image width must be at least 1 pixel, not " +
                      std::to_string(width));
  width_ = width;
}

void BmpOutImpl::SetImageHeight(int32_t height) {
  if (height <= 0)
    throw EngineError("bitmap output: image height must be at least 1 pixel, not " +
                      std::to_string(height));
  height_ = height;
}

void BmpOutImpl::SetBitsPerPixel(int32_t bits) {
  if (bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    throw EngineError("bitmap output: " + std::to_string(bits) +
                      " bits per pixel is not one of 4, 8, 16, 24 and 32");
  bits_ = bits;
}

image::Bitmap BmpOutImpl::Render(const std::shared_ptr<Database>& database, const std::string& path) {
  // The product is taken in 64 bits, so two large 32-bit sizes cannot overflow before the check.
  if (static_cast<int64_t>(width_) * height_ > kMaxPixels)
    throw EngineError(path + ": a bitmap of " + std::to_string(width_) + " x " +
                      std::to_string(height_) + " pixels is too large");
  PlotJob job = PreparePlot(*settings_, database, "", path);
  job.limits = PlotLimitsOf(*settings_);
  const std::string& support = settings_->support_path;

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    throw EngineError(path + ": cannot make a bitmap of " + std::to_string(width_) + " x " +
                      std::to_string(height_) + " pixels");
  }
  // The exception is kept, not rethrown at once, so the surface is still flushed and destroyed on
  // failure.
  std::exception_ptr failure;
  try {
    render::CairoCanvas canvas(surface, kPixelsPerMm, 1 / kPixelsPerMm);
    // Anti-aliasing is on only for direct depths. Blended edge colours would be forced onto
    // palette entries anyway.
    canvas.SetAntialias(bits_ > 8);
    // The paper size in millimetres is the image size divided by kPixelsPerMm.
    render::PlotOptions o = PlotOptionsFor(job, width_ / kPixelsPerMm, height_ / kPixelsPerMm,
                                           false, support);
    o.margin_mm = 2;
    render::PlotLayout(job.data->db, job.layout, o, canvas);
  } catch (...) {
    failure = std::current_exception();
  }
  cairo_surface_flush(surface);

  image::Bitmap bmp;
  bmp.width = width_;
  bmp.height = height_;
  bmp.bits_per_pixel = bits_;
  // 96 / 0.0254 is about 3779.5, rounded to 3780.
  bmp.x_pixels_per_metre = bmp.y_pixels_per_metre =
      static_cast<int32_t>(std::lround(kDpi / 0.0254));
  if (bmp.HasPalette()) bmp.palette = Palette(bits_);
  bmp.pixels.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) *
                    static_cast<size_t>(bmp.SampleBytes()));
  const unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  std::unordered_map<uint32_t, uint8_t> nearest;
  uint8_t* out = bmp.pixels.data();
  const bool palette = bmp.HasPalette();
  for (int y = 0; y < height_; ++y) {
    // Rows are addressed by cairo's stride, which may be wider than width * 4.
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    if (!palette) {
      for (int x = 0; x < width_; ++x, out += 3) {
        const uint32_t px = row[x];
        // In cairo's RGB24 each pixel is a native 32-bit word with red in bits 16–23, green in
        // bits 8–15 and blue in bits 0–7. The top byte is unused.
        out[0] = static_cast<uint8_t>(px >> 16);
        out[1] = static_cast<uint8_t>(px >> 8);
        out[2] = static_cast<uint8_t>(px);
      }
      continue;
    }
    for (int x = 0; x < width_; ++x) {
      // The unused top byte is masked off, so equal colours share one cache entry.
      const uint32_t px = row[x] & 0xFFFFFF;
      auto it = nearest.find(px);
      if (it == nearest.end()) {
        it = nearest.emplace(px, Nearest(bmp.palette, static_cast<uint8_t>(px >> 16),
                                         static_cast<uint8_t>(px >> 8), static_cast<uint8_t>(px)))
                 .first;
      }
      *out++ = it->second;
    }
  }
  cairo_surface_destroy(surface);
  if (failure) ThrowPlotFailure(failure, path + ": rendering failed: ");
  return bmp;
}

void BmpOutImpl::RenderBitmap(const std::shared_ptr<Database>& database, const std::string& path) {
  const image::Bitmap bmp = Render(database, path);
  try {
    image::WriteBmpFile(bmp, path);
  } catch (const std::exception& e) {
    // The writer's message already names the file, so no prefix is added.
    throw EngineError(e.what());  // the message names the file
  }
}

std::vector<uint8_t> BmpOutImpl::RenderBitmapToMemory(const std::shared_ptr<Database>& database) {
  const image::Bitmap bmp = Render(database, "bitmap in memory");
  try {
    return image::EncodeBmp(bmp);
  } catch (const std::exception& e) {
    throw EngineError(std::string("bitmap in memory: ") + e.what());
  }
}

}  // namespace vz::engine::host
