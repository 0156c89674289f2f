/*
 * Writes a RasterImage as a single-directory TIFF through libtiff. WriteTiff first checks the
 * image's depth, palette size and byte count, packs 4-bit indexes with StripOf and widens the
 * palette to 16-bit colour-map entries. It then opens the file with KeepError collecting libtiff's
 * first error message. Tags are set in one short-circuiting chain, followed by the colour map, the
 * single strip and the directory. The file is always closed, and any failed call or recorded error
 * is thrown as ImageError.
 */
#include "engine/image/tiff_encoder.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "engine/image/image_error.h"

namespace vz::image {

namespace {

// Holds the first error libtiff reports during one WriteTiff call; later ones are dropped.
struct TiffErrors {
  std::string first;
};

int KeepError(TIFF*, void* user_data, const char* module, const char* format, va_list args) {
  auto* errors = static_cast<TiffErrors*>(user_data);
  if (errors->first.empty()) {
    char text[512];
    // Messages longer than the buffer are cut at 511 characters.
    std::vsnprintf(text, sizeof text, format, args);
    errors->first = std::string(module ? module : "libtiff") + ": " + text;
  }
  return 1;  // handled: libtiff prints nothing
}

// Warnings are discarded and do not fail the write.
int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// The pixels as one strip: rows padded to whole bytes, 4-bit indexes high nibble first.
std::vector<uint8_t> StripOf(const RasterImage& image) {
  if (image.bits_per_pixel != 4) return image.pixels;
  const size_t width = static_cast<size_t>(image.width);
  // Two indexes per byte, rounded up: width 5 gives 3 bytes, with the fifth pixel in the high
  // nibble of the third byte and its low nibble left 0.
  const size_t row_bytes = (width + 1) / 2;
  std::vector<uint8_t> strip(row_bytes * static_cast<size_t>(image.height), 0);
  for (size_t y = 0; y < static_cast<size_t>(image.height); ++y) {
    for (size_t x = 0; x < width; ++x) {
      const uint8_t index = image.pixels[y * width + x] & 0x0F;
      strip[y * row_bytes + x / 2] |= static_cast<uint8_t>(x % 2 ? index : index << 4);
    }
  }
  return strip;
}

}  // namespace

std::string TiffDateTime(std::time_t time) {
  std::tm local{};
  localtime_r(&time, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", &local);
  return text;
}

void WriteTiff(const RasterImage& image, const std::string& path) {
  // TIFFTAG_COLORMAP is read as 1 << bits entries per channel, so the palette must have exactly 16
  // or 256 colours.
  const bool palette_ok =
      !image.HasPalette() || image.palette.size() == (size_t{1} << image.bits_per_pixel);
  const size_t sample_bytes = image.HasPalette() ? 1 : 3;
  if ((image.bits_per_pixel != 4 && image.bits_per_pixel != 8 && image.bits_per_pixel != 24) ||
      !palette_ok || image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != size_t(image.width) * size_t(image.height) * sample_bytes) {
    throw ImageError(path + ": no TIFF of " + std::to_string(image.width) + " x " +
                     std::to_string(image.height) + " pixels at " +
                     std::to_string(image.bits_per_pixel) + " bits from " +
                     std::to_string(image.pixels.size()) + " bytes and " +
                     std::to_string(image.palette.size()) + " palette colours");
  }
  std::vector<uint8_t> strip = StripOf(image);
  // The colour map holds 16-bit intensities: 255 becomes 65535.
  std::vector<uint16_t> red, green, blue;
  for (const Rgb& c : image.palette) {
    // 128 * 257 = 32896; multiplying by 257 repeats the byte in both halves.
    red.push_back(static_cast<uint16_t>(c.red * 257));
    green.push_back(static_cast<uint16_t>(c.green * 257));
    blue.push_back(static_cast<uint16_t>(c.blue * 257));
  }
  const std::string date_time = TiffDateTime(std::time(nullptr));

  TiffErrors errors;
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, KeepError, &errors);
  TIFFOpenOptionsSetWarningHandlerExtR(options, IgnoreWarning, nullptr);
  // The handlers are set before opening, so errors raised while creating the file land in
  // errors.first.
  TIFF* tiff = TIFFOpenExt(path.c_str(), "w", options);
  TIFFOpenOptionsFree(options);
  if (!tiff) throw ImageError(path + ": cannot create: " + errors.first);

  const bool palette = image.HasPalette();
  // The && chain stops at the first field libtiff refuses; unknown resolutions are written as 0.
  bool ok =
      TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, uint32_t{FILETYPE_PAGE}) &&
      TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(image.width)) &&
      TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(image.height)) &&
      TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, palette ? image.bits_per_pixel : 8) &&
      TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, palette ? 1 : 3) &&
      TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS) &&
      TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, palette ? PHOTOMETRIC_PALETTE : PHOTOMETRIC_RGB) &&
      TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB) &&
      TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) &&
      TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
      TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, kTiffRowsPerStrip) &&
      TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<double>(image.x_dpi)) &&
      TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<double>(image.y_dpi)) &&
      TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) &&
      TIFFSetField(tiff, TIFFTAG_SOFTWARE, std::string(kTiffSoftware).c_str()) &&
      TIFFSetField(tiff, TIFFTAG_DATETIME, date_time.c_str());
  if (ok && palette)
    ok = TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
  if (ok)
    ok = TIFFWriteEncodedStrip(tiff, 0, strip.data(), static_cast<tmsize_t>(strip.size())) >= 0;
  if (ok) ok = TIFFWriteDirectory(tiff) != 0;
  TIFFClose(tiff);
  // An error recorded by KeepError fails the write even when every call returned success; the file
  // is already closed here.
  if (!ok || !errors.first.empty()) {
    throw ImageError(
        path + ": TIFF writing failed: " +
        (errors.first.empty() ? std::string("libtiff refused a field") : errors.first));
  }
}

}  // namespace vz::image
