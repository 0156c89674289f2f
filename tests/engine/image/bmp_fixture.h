// Builds BMP files byte by byte for reader tests, independently of our BMP writer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace vz::test {

struct BmpFixture {
  uint32_t header_size = 40;
  int32_t width = 2;
  int32_t height = 2;  // negative: top row first
  uint16_t planes = 1;
  uint16_t bits = 24;
  uint32_t compression = 0;
  int32_t x_pixels_per_metre = 2835;
  int32_t y_pixels_per_metre = 3780;
  uint32_t colors_used = 0;
  // Red, green, blue masks: after a 40-byte header, else inside the header at byte 54.
  std::vector<uint32_t> masks;
  std::vector<uint32_t> palette;  // 0xRRGGBB
  // Rows in file order, each padded here to 4 bytes.
  std::vector<std::vector<uint8_t>> rows;
  // Default: right after the header, masks and palette.
  std::optional<uint32_t> pixel_offset;

  std::vector<uint8_t> Build() const {
    std::vector<uint8_t> out(14 + header_size, 0);
    auto put = [&out](size_t at, uint32_t value, int size) {
      if (out.size() < at + static_cast<size_t>(size)) out.resize(at + static_cast<size_t>(size));
      for (int i = 0; i < size; ++i) out[at + static_cast<size_t>(i)] = uint8_t(value >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    put(14, header_size, 4);
    put(18, static_cast<uint32_t>(width), 4);
    put(22, static_cast<uint32_t>(height), 4);
    put(26, planes, 2);
    put(28, bits, 2);
    put(30, compression, 4);
    put(38, static_cast<uint32_t>(x_pixels_per_metre), 4);
    put(42, static_cast<uint32_t>(y_pixels_per_metre), 4);
    put(46, colors_used, 4);
    for (size_t i = 0; i < masks.size(); ++i) put(54 + 4 * i, masks[i], 4);
    size_t at = out.size();
    for (uint32_t color : palette) {
      put(at, color, 4);  // blue, green, red, 0 in file order
      at += 4;
    }
    const uint32_t offset = pixel_offset.value_or(static_cast<uint32_t>(out.size()));
    put(10, offset, 4);
    out.resize(std::max<size_t>(out.size(), offset));
    for (const auto& row : rows) {
      out.insert(out.end(), row.begin(), row.end());
      out.resize(out.size() + (4 - row.size() % 4) % 4, 0);
    }
    put(2, static_cast<uint32_t>(out.size()), 4);
    return out;
  }
};

}  // namespace vz::test
