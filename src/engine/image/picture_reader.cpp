/*
 * Decodes PNG, JPEG, TIFF and BMP pictures into 24-bit RGB RasterImages, top row first.
 * ReadPictureBytes picks a decoder by the leading bytes. PNG and JPEG decode from memory with
 * libpng and libjpeg, whose errors longjmp back to a setjmp in the decoder that frees the library
 * state and throws ImageError. TIFF goes through a temporary file, because libtiff is given a
 * path, and BMP through ReadBmp and palette expansion. Each decoder checks the pixel count against
 * kMaxPicturePixels before allocating.
 */
#include "engine/image/picture_reader.h"

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "engine/image/bmp_reader.h"
#include "engine/image/image_error.h"
#include "engine/io/regular_file.h"

namespace vz::image {
namespace {

void CheckSize(const std::string& path, int64_t w, int64_t h) {
  // The limit is 64 Mi pixels in all: 8192 x 8192 is exactly the limit and passes.
  if (w <= 0 || h <= 0 || w * h > kMaxPicturePixels)
    throw ImageError(path + ": a picture of " + std::to_string(w) + " x " + std::to_string(h) +
                     " pixels is empty or too large");
}

struct PngSource {
  const std::vector<uint8_t>* bytes;
  size_t at = 0;
};

// The error pointer registered at creation is ReadPng's string, so the message outlives the
// longjmp back to ReadPng.
[[noreturn]] void PngFail(png_structp png, png_const_charp message) {
  auto* what = static_cast<std::string*>(png_get_error_ptr(png));
  *what = message;
  png_longjmp(png, 1);
}

void PngRead(png_structp png, png_bytep out, size_t n) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  // at never exceeds the size, so the subtraction cannot wrap; a request past the end becomes a
  // libpng error.
  if (n > src->bytes->size() - src->at) png_error(png, "the file ends early");
  std::memcpy(out, src->bytes->data() + src->at, n);
  src->at += n;
}

// The stored samples as they are (no gamma conversion), alpha blended onto white.
RasterImage ReadPng(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::string what;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &what, PngFail, nullptr);
  if (!png) throw ImageError(path + ": PNG: libpng could not start");
  png_infop info = png_create_info_struct(png);
  PngSource src{&bytes, 0};
  RasterImage out;
  std::vector<png_bytep> rows;
  // Every png_error, from libpng or from the checks below, resumes here with its message in
  // `what`.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw ImageError(path + ": PNG: " + what);
  }
  png_set_read_fn(png, &src, PngRead);
  png_read_info(png, info);
  png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  if (w == 0 || h == 0 || static_cast<int64_t>(w) * h > kMaxPicturePixels)
    png_error(png, "the picture is empty or too large");
  // Palette, low-bit gray and transparency become 8-bit samples, 16-bit samples are cut to 8, gray
  // becomes RGB, and the background step removes alpha against white, leaving three bytes per
  // pixel.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  // png_color_16 holds index, red, green, blue and gray, so this is white in every form.
  png_color_16 white{0, 255, 255, 255, 255};
  png_set_background(png, &white, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // Confirms that the transforms gave exactly three bytes per pixel before rows point into the
  // buffer.
  if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 3)
    png_error(png, "unexpected sample layout");
  out.width = static_cast<int32_t>(w);
  out.height = static_cast<int32_t>(h);
  out.pixels.resize(static_cast<size_t>(w) * h * 3);
  rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = out.pixels.data() + static_cast<size_t>(y) * w * 3;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return out;
}

struct JpegFailure {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void JpegExit(j_common_ptr info) {
  auto* f = reinterpret_cast<JpegFailure*>(info->err);
  (*info->err->format_message)(info, f->message);
  std::longjmp(f->jump, 1);
}

RasterImage ReadJpeg(const std::string& path, const std::vector<uint8_t>& bytes) {
  jpeg_decompress_struct info;
  JpegFailure failure;
  info.err = jpeg_std_error(&failure.mgr);
  failure.mgr.error_exit = JpegExit;
  failure.mgr.output_message = [](j_common_ptr) {};  // warnings (a short file) stay quiet
  RasterImage out;
  if (setjmp(failure.jump)) {
    jpeg_destroy_decompress(&info);
    throw ImageError(path + ": JPEG: " + failure.message);
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  // CheckSize throws in both cases: an image with other than three components is given a height of
  // 0.
  if (static_cast<int64_t>(info.output_width) * info.output_height > kMaxPicturePixels ||
      info.output_components != 3) {
    jpeg_destroy_decompress(&info);
    CheckSize(path, info.output_width, info.output_components == 3 ? info.output_height : 0);
  }
  out.width = static_cast<int32_t>(info.output_width);
  out.height = static_cast<int32_t>(info.output_height);
  out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 3);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = out.pixels.data() + static_cast<size_t>(info.output_scanline) *
                                           static_cast<size_t>(out.width) * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return out;
}

RasterImage ReadTiff(const std::string& path) {
  // Null handlers silence libtiff's messages; failures are seen through the return values below.
  TIFFSetErrorHandler(nullptr);
  TIFFSetWarningHandler(nullptr);
  std::unique_ptr<TIFF, void (*)(TIFF*)> tif(TIFFOpen(path.c_str(), "r"), TIFFClose);
  if (!tif) throw ImageError(path + ": TIFF: cannot open");
  uint32_t w = 0, h = 0;
  // A missing tag leaves that side at 0, which CheckSize refuses.
  TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h);
  CheckSize(path, w, h);
  std::vector<uint32_t> rgba(static_cast<size_t>(w) * h);
  // libtiff turns any layout it supports into packed RGBA words, here with the top row first.
  if (!TIFFReadRGBAImageOriented(tif.get(), w, h, rgba.data(), ORIENTATION_TOPLEFT, 0))
    throw ImageError(path + ": TIFF: cannot decode");
  RasterImage out;
  out.width = static_cast<int32_t>(w);
  out.height = static_cast<int32_t>(h);
  out.pixels.reserve(rgba.size() * 3);
  for (uint32_t p : rgba) {
    // Blended onto white by alpha.
    uint32_t a = TIFFGetA(p);
    for (uint32_t c : {TIFFGetR(p), TIFFGetG(p), TIFFGetB(p)})
      out.pixels.push_back(static_cast<uint8_t>((c * a + 255 * (255 - a)) / 255));
  }
  return out;
}

bool IsTiff(const std::vector<uint8_t>& b) {
  // "II" (little-endian) or "MM" (big-endian), followed by 42 in that byte order.
  return b.size() >= 4 && ((b[0] == 'I' && b[1] == 'I' && b[2] == 42 && b[3] == 0) ||
                           (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && b[3] == 42));
}

RasterImage ToTrueColour(RasterImage image) {
  if (!image.HasPalette()) return image;
  std::vector<uint8_t> rgb;
  rgb.reserve(image.pixels.size() * 3);
  for (uint8_t i : image.pixels) {
    // An index past the palette's end becomes a default Rgb instead of reading outside the
    // palette.
    Rgb c = i < image.palette.size() ? image.palette[i] : Rgb{};
    rgb.insert(rgb.end(), {c.red, c.green, c.blue});
  }
  image.pixels = std::move(rgb);
  image.palette.clear();
  image.bits_per_pixel = 24;
  return image;
}

}  // namespace

RasterImage ReadPicture(const std::string& path) {
  // Only a regular file is read: a drawing may name any path, also a FIFO or a device.
  std::string content;
  try {
    content = engine::io::ReadRegularFile(path);
  } catch (const engine::io::InputFileError& e) {
    // The reading error keeps its text; the suffix says where the path came from.
    throw ImageError(std::string(e.what()) + " (a picture the drawing references)");
  }
  const std::vector<uint8_t> bytes(content.begin(), content.end());
  return ReadPictureBytes(bytes, path);
}

RasterImage ReadPictureBytes(const std::vector<uint8_t>& bytes, const std::string& path) {
  auto starts = [&](std::initializer_list<uint8_t> sig) {
    return bytes.size() >= sig.size() && std::equal(sig.begin(), sig.end(), bytes.begin());
  };
  // The four signatures begin with different bytes, so the order of these tests does not change
  // the result.
  if (starts({0x89, 'P', 'N', 'G'})) return ReadPng(path, bytes);
  if (starts({0xFF, 0xD8, 0xFF})) return ReadJpeg(path, bytes);
  if (IsTiff(bytes)) {
    // The reader takes files: a picture held in memory goes through a private temporary one.
    std::string tmp = (std::filesystem::temp_directory_path() / "vz-picture-XXXXXX").string();
    // mkstemp creates and opens the file under a unique name that it writes back into tmp.
    int fd = mkstemp(tmp.data());
    if (fd < 0) throw ImageError(path + ": TIFF: no temporary file to read it from");
    bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(fd);
    // The temporary file is removed on success and on every exception, a failed write included.
    try {
      if (!written) throw ImageError(path + ": TIFF: cannot write its temporary file");
      RasterImage out = ReadTiff(tmp);
      std::filesystem::remove(tmp);
      return out;
    } catch (...) {
      std::filesystem::remove(tmp);
      throw;
    }
  }
  // Palette bitmaps are expanded to 24-bit RGB, as every other kind already is.
  if (starts({'B', 'M'})) return ToTrueColour(ToRasterImage(ReadBmp(bytes, path)));
  throw ImageError(path + ": not a PNG, JPEG, TIFF or BMP picture");
}

}  // namespace vz::image
