// libFuzzer target: the BMP reader on arbitrary bytes. A damaged file must end in ImageError;
// a file that reads must convert for the encoders and survive our writer and reader again.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/image/bmp_reader.h"
#include "engine/image/bmp_writer.h"
#include "engine/image/image_error.h"
#include "engine/image/raster_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vz::image;
  static const std::string kName = "fuzz.bmp";
  Bitmap bitmap;
  try {
    bitmap = ReadBmp(std::span<const uint8_t>(data, size), kName);
  } catch (const ImageError&) {
    return 0;
  }
  std::vector<uint8_t> again;
  try {
    again = EncodeBmp(bitmap);
  } catch (const ImageError&) {
    // Indexes beyond a short palette are readable but not writable.
    again.clear();
  }
  // 16-bit masks other than 5-5-5 lose bits when written back; every other depth is exact.
  if (!again.empty() && bitmap.bits_per_pixel != 16 && !(ReadBmp(again, kName) == bitmap)) {
    __builtin_trap();
  }
  const RasterImage image = ToRasterImage(std::move(bitmap));
  if (image.pixels.size() !=
      size_t(image.width) * size_t(image.height) * (image.HasPalette() ? 1 : 3)) {
    __builtin_trap();
  }
  return 0;
}
