/*
 * Writes an RGB RasterImage as a baseline JPEG through libjpeg. WriteJpeg checks the image before
 * opening the file, then Compress drives the library. Library errors reach JumpOut, which formats
 * the message into the caller's JpegErrors and longjmps back into Compress, so it can release the
 * compressor and return false.
 */
#include "engine/image/jpeg_encoder.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "engine/image/image_error.h"

namespace vz::image {

namespace {

struct JpegErrors {
  jpeg_error_mgr manager;  // first, so that the library's pointer is also ours
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void JumpOut(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->message);
  std::longjmp(errors->jump, 1);
}

// Warnings and trace messages are dropped; only fatal errors, through JumpOut, become messages.
void Silence(j_common_ptr, int) {}

// Only plain C objects live in this frame, so the jump out of the library skips no destructor.
bool Compress(const RasterImage& image, std::FILE* file, JpegErrors& errors) {
  jpeg_compress_struct cinfo;
  cinfo.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JumpOut;
  errors.manager.emit_message = Silence;
  // JumpOut's longjmp comes back here with 1: the compressor is released and WriteJpeg reads the
  // message from its JpegErrors.
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = static_cast<JDIMENSION>(image.width);
  cinfo.image_height = static_cast<JDIMENSION>(image.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);  // baseline Huffman coding, JFIF header
  // TRUE keeps the quantization tables within baseline limits.
  jpeg_set_quality(&cinfo, kJpegQuality, TRUE);
  cinfo.write_JFIF_header = TRUE;
  cinfo.density_unit = 1;  // dots per inch
  cinfo.X_density = static_cast<UINT16>(image.x_dpi);
  cinfo.Y_density = static_cast<UINT16>(image.y_dpi);
  jpeg_start_compress(&cinfo, TRUE);
  const size_t row_bytes = static_cast<size_t>(image.width) * 3;
  while (cinfo.next_scanline < cinfo.image_height) {
    // libjpeg takes non-const rows; row n starts at n * width * 3 bytes.
    JSAMPROW row = const_cast<JSAMPROW>(&image.pixels[cinfo.next_scanline * row_bytes]);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

void WriteJpeg(const RasterImage& image, const std::string& path) {
  if (image.HasPalette()) throw ImageError(std::string(kJpegNeedsTrueColor));
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != size_t(image.width) * size_t(image.height) * 3) {
    throw ImageError(path + ": no JPEG of " + std::to_string(image.width) + " x " +
                     std::to_string(image.height) + " pixels from " +
                     std::to_string(image.pixels.size()) + " bytes of pixels");
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw ImageError(path + ": cannot create: " + std::strerror(errno));
  JpegErrors errors{};
  const bool compressed = Compress(image, file, errors);
  // The error state is read before fclose releases the stream; buffered data can still fail at
  // close, so both are checked.
  const bool written = !std::ferror(file);
  const bool closed = std::fclose(file) == 0;
  // An encoding failure is reported first, with the library's own message.
  if (!compressed) throw ImageError(path + ": JPEG encoding failed: " + errors.message);
  if (!written || !closed) throw ImageError(path + ": cannot write the JPEG data");
}

}  // namespace vz::image
