#include "engine/image/png_encoder.h"

#include <png.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/image/image_error.h"

namespace vz::image {

namespace {

struct PngErrors {
  char message[256] = "";
};

[[noreturn]] void JumpOut(png_structp png, png_const_charp message) {
  auto* errors = static_cast<PngErrors*>(png_get_error_ptr(png));
  std::snprintf(errors->message, sizeof errors->message, "%s", message);
  png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// Rows as libpng takes them: 4-bit indexes two to a byte, high nibble first.
std::vector<uint8_t> PackRows(const RasterImage& image, size_t& row_bytes) {
  const size_t width = static_cast<size_t>(image.width);
  const size_t height = static_cast<size_t>(image.height);
  if (image.bits_per_pixel != 4) {
    row_bytes = width * (image.HasPalette() ? 1 : 3);
    return image.pixels;
  }
  row_bytes = (width + 1) / 2;
  std::vector<uint8_t> packed(row_bytes * height, 0);
  for (size_t y = 0; y < height; ++y) {
    for (size_t x = 0; x < width; ++x) {
      const uint8_t index = image.pixels[y * width + x] & 0x0F;
      packed[y * row_bytes + x / 2] |= static_cast<uint8_t>(x % 2 ? index : index << 4);
    }
  }
  return packed;
}

// Only plain C objects live in this frame, so the jump out of the library skips no destructor.
bool Encode(const RasterImage& image, png_bytepp rows, png_const_colorp palette, std::FILE* file,
            PngErrors& errors) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, JumpOut, IgnoreWarning);
  if (!png) {
    std::snprintf(errors.message, sizeof errors.message, "libpng could not start");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  if (!info) png_error(png, "libpng could not start");
  png_init_io(png, file);
  png_set_compression_level(png, kPngCompressionLevel);
  // One row filter instead of libpng's per-row trial of all five: plotted drawings are mostly
  // flat runs, which "Up" suits, and the trials cost more than the encoding itself.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height),
               image.HasPalette() ? image.bits_per_pixel : 8,
               image.HasPalette() ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (image.HasPalette()) {
    png_set_PLTE(png, info, palette, static_cast<int>(image.palette.size()));
  }
  png_set_gAMA_fixed(png, info, kPngGamma);
  png_set_pHYs(png, info, PixelsPerMetre(image.x_dpi), PixelsPerMetre(image.y_dpi),
               PNG_RESOLUTION_METER);
  png_write_info(png, info);
  png_set_interlace_handling(png);
  png_write_image(png, rows);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

uint32_t PixelsPerMetre(int32_t dpi) {
  return dpi <= 0 ? 0 : static_cast<uint32_t>(std::lround(dpi / 0.0254));
}

void WritePng(const RasterImage& image, const std::string& path) {
  const size_t sample_bytes = image.HasPalette() ? 1 : 3;
  const bool palette_ok =
      !image.HasPalette() || image.palette.size() == (size_t{1} << image.bits_per_pixel);
  if ((image.bits_per_pixel != 4 && image.bits_per_pixel != 8 && image.bits_per_pixel != 24) ||
      !palette_ok || image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != size_t(image.width) * size_t(image.height) * sample_bytes) {
    throw ImageError(path + ": no PNG of " + std::to_string(image.width) + " x " +
                     std::to_string(image.height) + " pixels at " +
                     std::to_string(image.bits_per_pixel) + " bits from " +
                     std::to_string(image.pixels.size()) + " bytes and " +
                     std::to_string(image.palette.size()) + " palette colours");
  }
  size_t row_bytes = 0;
  std::vector<uint8_t> packed = PackRows(image, row_bytes);
  std::vector<png_bytep> rows(static_cast<size_t>(image.height));
  for (size_t y = 0; y < rows.size(); ++y) rows[y] = &packed[y * row_bytes];
  std::vector<png_color> palette;
  for (const Rgb& c : image.palette) palette.push_back({c.red, c.green, c.blue});

  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw ImageError(path + ": cannot create: " + std::strerror(errno));
  PngErrors errors;
  const bool encoded = Encode(image, rows.data(), palette.data(), file, errors);
  const bool written = !std::ferror(file);
  const bool closed = std::fclose(file) == 0;
  if (!encoded) throw ImageError(path + ": PNG encoding failed: " + errors.message);
  if (!written || !closed) throw ImageError(path + ": cannot write the PNG data");
}

}  // namespace vz::image
