#include "engine/image/picture_reader.h"

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "engine/image/bmp_reader.h"
#include "engine/image/image_error.h"

namespace vz::image {
namespace {

void CheckSize(const std::string& path, int64_t w, int64_t h) {
  if (w <= 0 || h <= 0 || w * h > kMaxPicturePixels)
    throw ImageError(path + ": a picture of " + std::to_string(w) + " x " + std::to_string(h) +
                     " pixels is empty or too large");
}

RasterImage ReadPng(const std::string& path, const std::vector<uint8_t>& bytes) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
    throw ImageError(path + ": PNG: " + image.message);
  image.format = PNG_FORMAT_RGB;
  try {
    CheckSize(path, image.width, image.height);
  } catch (...) {
    png_image_free(&image);
    throw;
  }
  RasterImage out;
  out.width = static_cast<int32_t>(image.width);
  out.height = static_cast<int32_t>(image.height);
  out.pixels.resize(PNG_IMAGE_SIZE(image));
  // Transparent pixels are blended onto white paper.
  png_color white{255, 255, 255};
  if (!png_image_finish_read(&image, &white, out.pixels.data(), 0, nullptr))
    throw ImageError(path + ": PNG: " + image.message);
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
  TIFFSetErrorHandler(nullptr);
  TIFFSetWarningHandler(nullptr);
  std::unique_ptr<TIFF, void (*)(TIFF*)> tif(TIFFOpen(path.c_str(), "r"), TIFFClose);
  if (!tif) throw ImageError(path + ": TIFF: cannot open");
  uint32_t w = 0, h = 0;
  TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h);
  CheckSize(path, w, h);
  std::vector<uint32_t> rgba(static_cast<size_t>(w) * h);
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

RasterImage ToTrueColour(RasterImage image) {
  if (!image.HasPalette()) return image;
  std::vector<uint8_t> rgb;
  rgb.reserve(image.pixels.size() * 3);
  for (uint8_t i : image.pixels) {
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
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ImageError(path + ": cannot open the picture");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto starts = [&](std::initializer_list<uint8_t> sig) {
    return bytes.size() >= sig.size() && std::equal(sig.begin(), sig.end(), bytes.begin());
  };
  if (starts({0x89, 'P', 'N', 'G'})) return ReadPng(path, bytes);
  if (starts({0xFF, 0xD8, 0xFF})) return ReadJpeg(path, bytes);
  if (starts({'I', 'I', 42, 0}) || starts({'M', 'M', 0, 42})) return ReadTiff(path);
  if (starts({'B', 'M'})) return ToTrueColour(ToRasterImage(ReadBmp(bytes, path)));
  throw ImageError(path + ": not a PNG, JPEG, TIFF or BMP picture");
}

}  // namespace vz::image
