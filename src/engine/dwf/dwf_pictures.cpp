/*
 * Converts one W2D image record into a file a drawing can carry. PNG, JPEG and Group 4 data pass
 * through unchanged with their extension. Raw pixel formats are decoded into a 24-bit bitmap and
 * encoded as BMP, with mapped pixels looked up in the record's own colours or the stream's map and
 * every alpha flattened onto white.
 */
#include "engine/dwf/dwf_pictures.h"

#include <algorithm>

#include "engine/dwf/w2d_opcodes.h"
#include "engine/image/bmp_writer.h"

namespace vz::engine::dwf {
namespace {

// Alpha composed over white paper.
image::Rgb OverWhite(Rgba c) {
  // Rounds to nearest: with a = 128 and v = 0 this gives (0 + 255*127 + 127)/255 = 127; a = 0
  // gives 255 (white paper) and a = 255 gives v unchanged.
  auto mix = [&](uint8_t v) {
    return static_cast<uint8_t>((v * c.a + 255 * (255 - c.a) + 127) / 255);
  };
  return {mix(c.r), mix(c.g), mix(c.b)};
}

}  // namespace

std::optional<PictureFile> PictureOfImage(const W2dRecord& r, const std::vector<Rgba>& global_map) {
  const auto code = static_cast<uint16_t>(r.value);
  std::vector<uint8_t> data(r.text.begin(), r.text.end());
  if (code == kImagePngCode) return PictureFile{"png", std::move(data)};
  if (code == kImageJpegCode) return PictureFile{"jpg", std::move(data)};
  if (code == kImageGroup4Code || code == kImageGroup4MappedCode)
    return PictureFile{"tif", std::move(data)};
  // Raw formats take width and height from numbers[0] and numbers[1]; without both, or with either
  // zero, no bitmap is built.
  if (r.numbers.size() < 2) return std::nullopt;
  const auto width = static_cast<size_t>(r.numbers[0]), height = static_cast<size_t>(r.numbers[1]);
  if (width == 0 || height == 0) return std::nullopt;
  image::Bitmap b;
  b.width = static_cast<int32_t>(width);
  b.height = static_cast<int32_t>(height);
  b.bits_per_pixel = 24;
  b.pixels.resize(width * height * 3);
  auto put = [&](size_t i, image::Rgb c) {
    b.pixels[i * 3] = c.red;
    b.pixels[i * 3 + 1] = c.green;
    b.pixels[i * 3 + 2] = c.blue;
  };
  // An index past the end of the map yields black instead of reading outside the map.
  auto mapped = [&](const std::vector<Rgba>& map, uint8_t index) {
    return index < map.size() ? OverWhite(map[index]) : image::Rgb{0, 0, 0};
  };
  const size_t pixels = width * height;
  switch (code) {
    case kImageBitonalCode: {
      // One bit a pixel, first pixel in the high bit, rows padded to whole bytes.
      const size_t stride = (width + 7) / 8;
      // A width of 10 gives a stride of 2 bytes, so 10 rows need 20 bytes; each bit is an index, 0
      // or 1, into the record's own colours.
      if (data.size() < stride * height) return std::nullopt;
      for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x)
          put(y * width + x, mapped(r.colors, (data[y * stride + x / 8] >> (7 - x % 8)) & 1));
      break;
    }
    case kImageIndexedCode:
    case kImageMappedCode:
      if (data.size() < pixels) return std::nullopt;
      for (size_t i = 0; i < pixels; ++i)
        put(i, mapped(code == kImageIndexedCode ? global_map : r.colors, data[i]));
      break;
    case kImageRgbCode:
      if (data.size() < pixels * 3) return std::nullopt;
      // The data is already red, green, blue per pixel, the order put writes, so it copies
      // straight across.
      std::copy(data.begin(), data.begin() + static_cast<ptrdiff_t>(pixels * 3), b.pixels.begin());
      break;
    case kImageRgbaCode:
      if (data.size() < pixels * 4) return std::nullopt;
      for (size_t i = 0; i < pixels; ++i)
        put(i, OverWhite({data[i * 4], data[i * 4 + 1], data[i * 4 + 2], data[i * 4 + 3]}));
      break;
    default:
      return std::nullopt;  // Group 3X
  }
  return PictureFile{"bmp", image::EncodeBmp(b)};
}

}  // namespace vz::engine::dwf
