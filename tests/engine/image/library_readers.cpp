/*
 * Decodes encoded files with libpng, libjpeg and libtiff, and copies what each library reports
 * into the ReadBack structs. Two facts come from the raw bytes instead: the zlib level class of
 * the first PNG IDAT, and whether the JPEG frame is SOF0. PNG and JPEG errors use setjmp and
 * longjmp: a callback stores the library's message in a failure struct and jumps back into the
 * decode function. That function frees its structs and returns false, and the public reader then
 * throws std::runtime_error with the path. libtiff errors and warnings go to a handler that keeps
 * the first message.
 */
#include "library_readers.h"

#include <png.h>
#include <tiffio.h>

#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace vz::test {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Opens the file for binary reading and throws with the path if fopen fails; the File closes the
// handle when it goes out of scope.
File Open(const std::string& path) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) throw std::runtime_error(path + ": cannot open");
  return file;
}

// PNG stores chunk lengths big-endian.
uint32_t BigEndian32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

int ZlibLevelClass(const std::vector<uint8_t>& bytes) {
  // Skips the 8-byte PNG signature, then hops from chunk to chunk. Each chunk has 4 length bytes,
  // 4 type bytes, its data and a 4-byte CRC, hence 12 + length.
  for (size_t at = 8; at + 8 <= bytes.size();) {
    const uint32_t length = BigEndian32(bytes, at);
    if (std::string(bytes.begin() + static_cast<long>(at) + 4,
                    bytes.begin() + static_cast<long>(at) + 8) == "IDAT") {
      // The zlib stream starts at at + 8, and its second byte, FLG, holds FLEVEL in its top two
      // bits. A file too short to have that byte, or one with no IDAT, gives -1.
      return at + 9 < bytes.size() ? bytes[at + 9] >> 6 : -1;
    }
    at += 12 + size_t{length};
  }
  return -1;
}

struct PngFailure {
  char message[256] = "";
};

// libpng hands back the PngFailure given at creation. The message is copied before the jump, which
// lands at the setjmp in DecodePng.
[[noreturn]] void PngJump(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  png_longjmp(png, 1);
}
// Warnings are ignored.
void PngQuiet(png_structp, png_const_charp) {}

bool DecodePng(std::FILE* file, PngReadBack& out, PngFailure& failure) {
  std::vector<png_bytep> rows;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, PngJump, PngQuiet);
  png_infop info = png_create_info_struct(png);
  // Set before any call that can fail, so every later libpng error comes back here, where the
  // structs are freed and false is returned.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  int bit_depth = 0, color_type = 0, interlace = 0;
  png_get_IHDR(png, info, &out.width, &out.height, &bit_depth, &color_type, &interlace, nullptr,
               nullptr);
  out.bit_depth = bit_depth;
  out.color_type = color_type;
  out.interlace = interlace;
  png_colorp palette = nullptr;
  int palette_size = 0;
  if (png_get_PLTE(png, info, &palette, &palette_size)) {
    for (int i = 0; i < palette_size; ++i) {
      out.palette.push_back({palette[i].red, palette[i].green, palette[i].blue});
    }
  }
  png_fixed_point gamma = 0;
  if (png_get_gAMA_fixed(png, info, &gamma)) out.gamma = static_cast<uint32_t>(gamma);
  png_uint_32 x = 0, y = 0;
  int unit = 0;
  // The resolution is kept only when its unit is the metre; otherwise pixels_per_metre stays
  // empty.
  if (png_get_pHYs(png, info, &x, &y, &unit) && unit == PNG_RESOLUTION_METER) {
    out.pixels_per_metre = std::array<uint32_t, 2>{x, y};
  }
  out.has_bkgd = png_get_valid(png, info, PNG_INFO_bKGD) != 0;
  out.has_trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  // Depths below 8 are unpacked to one byte per pixel, so palette indices come out one per byte.
  if (bit_depth < 8) png_set_packing(png);
  png_set_interlace_handling(png);
  // Interlace handling makes png_read_image deliver the final rows, and updating the info makes
  // png_get_rowbytes reflect both transforms.
  png_read_update_info(png, info);
  const size_t row_bytes = png_get_rowbytes(png, info);
  out.pixels.resize(row_bytes * out.height);
  rows.resize(out.height);
  // The row pointers point into out.pixels, so libpng writes straight into the result, top row
  // first.
  for (size_t r = 0; r < rows.size(); ++r) rows[r] = &out.pixels[r * row_bytes];
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

struct JpegFailure {
  // manager must stay the first member, because libjpeg passes back only cinfo->err, and JpegJump
  // casts that pointer to the whole struct.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// Formats the pending message into failure->message, then jumps to the setjmp in DecodeJpeg, since
// libjpeg's error_exit must not return.
[[noreturn]] void JpegJump(j_common_ptr cinfo) {
  auto* failure = reinterpret_cast<JpegFailure*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, failure->message);
  std::longjmp(failure->jump, 1);
}
// Warnings and trace messages are ignored.
void JpegQuiet(j_common_ptr, int) {}

bool DecodeJpeg(std::FILE* file, JpegReadBack& out, JpegFailure& failure) {
  jpeg_decompress_struct cinfo;
  // err must be set before jpeg_create_decompress, which already reports through it.
  cinfo.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = JpegJump;
  failure.manager.emit_message = JpegQuiet;
  if (setjmp(failure.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);
  out.width = cinfo.image_width;
  out.height = cinfo.image_height;
  out.components = cinfo.num_components;
  out.jfif = cinfo.saw_JFIF_marker;
  out.density_unit = cinfo.density_unit;
  out.x_density = cinfo.X_density;
  out.y_density = cinfo.Y_density;
  out.progressive = cinfo.progressive_mode;
  // Slot 0 of the tables read from the header is reported as the luminance table; quantval is in
  // natural order.
  if (cinfo.quant_tbl_ptrs[0]) {
    for (int i = 0; i < 64; ++i)
      out.luminance_table[static_cast<size_t>(i)] = cinfo.quant_tbl_ptrs[0]->quantval[i];
  }
  // Asks for RGB output whatever the stored colour space, three bytes per pixel.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  const size_t row_bytes = size_t{cinfo.output_width} * 3;
  out.pixels.resize(row_bytes * cinfo.output_height);
  // Reads one scanline at a time into its own row, placed by output_scanline.
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = &out.pixels[cinfo.output_scanline * row_bytes];
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

// Walks the marker segments up to the first scan and reports whether the frame is SOF0.
bool HasBaselineFrame(const std::vector<uint8_t>& b) {
  // Starts after the two-byte start-of-image marker. Each segment is 0xFF, a marker byte and a
  // big-endian length that counts its own two bytes, hence 2 + length.
  size_t at = 2;
  while (at + 4 <= b.size() && b[at] == 0xFF) {
    const uint8_t marker = b[at + 1];
    if (marker == 0xC0) return true;
    // 0xDA starts the scan, so reaching it first means the frame is some other type. A non-0xFF
    // byte where a marker should be also ends the walk with false.
    if (marker == 0xDA) return false;
    at += 2 + (size_t{b[at + 2]} << 8 | b[at + 3]);
  }
  return false;
}

struct TiffFailure {
  std::string message;
};

// Formats the message and keeps only the first one, so the earliest error or warning explains any
// later failure.
int TiffKeep(TIFF*, void* data, const char* module, const char* format, va_list args) {
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  auto* failure = static_cast<TiffFailure*>(data);
  if (failure->message.empty()) failure->message = std::string(module ? module : "") + ": " + text;
  return 1;
}

}  // namespace

// Reads the whole file as bytes.
std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot open");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

PngReadBack ReadPngBack(const std::string& path) {
  PngReadBack out;
  // The file is read twice: as raw bytes for the zlib check, then through libpng.
  out.zlib_level_class = ZlibLevelClass(ReadFileBytes(path));
  File file = Open(path);
  PngFailure failure;
  if (!DecodePng(file.get(), out, failure)) {
    throw std::runtime_error(path + ": libpng: " + failure.message);
  }
  return out;
}

JpegReadBack ReadJpegBack(const std::string& path) {
  JpegReadBack out;
  out.baseline_frame = HasBaselineFrame(ReadFileBytes(path));
  File file = Open(path);
  // Value-initialised, so the message is empty if the decoder fails without writing one.
  JpegFailure failure{};
  if (!DecodeJpeg(file.get(), out, failure)) {
    throw std::runtime_error(path + ": libjpeg: " + failure.message);
  }
  return out;
}

TiffReadBack ReadTiffBack(const std::string& path) {
  TiffFailure failure;
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  // The same handler and TiffFailure receive both errors and warnings; the options object is freed
  // once TIFFOpenExt returns.
  TIFFOpenOptionsSetErrorHandlerExtR(options, TiffKeep, &failure);
  TIFFOpenOptionsSetWarningHandlerExtR(options, TiffKeep, &failure);
  TIFF* tiff = TIFFOpenExt(path.c_str(), "r", options);
  TIFFOpenOptionsFree(options);
  if (!tiff) throw std::runtime_error(path + ": libtiff: " + failure.message);
  // Closes the TIFF on every exit, the throw below included.
  std::unique_ptr<TIFF, void (*)(TIFF*)> closer(tiff, TIFFClose);

  TiffReadBack out;
  // A field keeps its struct default when TIFFGetField does not return its tag.
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &out.width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &out.height);
  TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &out.bits_per_sample);
  TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &out.samples_per_pixel);
  TIFFGetField(tiff, TIFFTAG_COMPRESSION, &out.compression);
  TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &out.photometric);
  TIFFGetField(tiff, TIFFTAG_PLANARCONFIG, &out.planar_config);
  TIFFGetField(tiff, TIFFTAG_ORIENTATION, &out.orientation);
  TIFFGetField(tiff, TIFFTAG_FILLORDER, &out.fill_order);
  TIFFGetField(tiff, TIFFTAG_SUBFILETYPE, &out.subfile_type);
  TIFFGetField(tiff, TIFFTAG_ROWSPERSTRIP, &out.rows_per_strip);
  TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &out.x_resolution);
  TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &out.y_resolution);
  TIFFGetField(tiff, TIFFTAG_RESOLUTIONUNIT, &out.resolution_unit);
  out.strip_count = TIFFNumberOfStrips(tiff);
  out.directory_count = TIFFNumberOfDirectories(tiff);
  char* text = nullptr;
  if (TIFFGetField(tiff, TIFFTAG_SOFTWARE, &text) && text) out.software = text;
  text = nullptr;
  if (TIFFGetField(tiff, TIFFTAG_DATETIME, &text) && text) out.date_time = text;
  uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
  if (TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue)) {
    // A colour map has 2 to the power of bits_per_sample entries per channel, for example 16 at 4
    // bits.
    for (size_t i = 0; i < (size_t{1} << out.bits_per_sample); ++i) {
      out.color_map.push_back({red[i], green[i], blue[i]});
    }
  }

  // Only strip 0 is decoded, into a buffer of TIFFStripSize bytes.
  std::vector<uint8_t> strip(static_cast<size_t>(TIFFStripSize(tiff)));
  if (TIFFReadEncodedStrip(tiff, 0, strip.data(), static_cast<tmsize_t>(strip.size())) < 0) {
    throw std::runtime_error(path + ": libtiff: " + failure.message);
  }
  if (out.bits_per_sample == 4) {
    // At 4 bits each row starts on a byte boundary, so width 33 takes 17 bytes; the high nibble
    // comes first.
    const size_t row_bytes = (size_t{out.width} + 1) / 2;
    for (size_t y = 0; y < out.height; ++y) {
      for (size_t x = 0; x < out.width; ++x) {
        const uint8_t byte = strip[y * row_bytes + x / 2];
        out.pixels.push_back(static_cast<uint8_t>(x % 2 ? byte & 0x0F : byte >> 4));
      }
    }
  } else {
    // At other depths the decoded strip bytes become the pixels unchanged.
    out.pixels = std::move(strip);
  }
  return out;
}

}  // namespace vz::test
