/*
 * Turns a Bitmap into the bytes of an uncompressed BMP file and writes them to disk. EncodeBmp
 * first lets CheckBitmap reject an inconsistent bitmap, then sizes a zero-filled buffer, fills the
 * two headers with Put16 and Put32, copies the palette and packs each row into its padded slot.
 * WriteBmpFile puts the path in front of encoding errors and hands the bytes to an atomic file
 * write.
 */
#include "engine/image/bmp_writer.h"

#include <cstring>
#include <limits>

#include "engine/image/image_error.h"
#include "engine/io/temporary_file.h"

namespace vz::image {

namespace {

// The 14-byte file header and the 40-byte info header; the palette starts right after them.
constexpr uint32_t kHeadersSize = 14 + 40;

// Little-endian, as every BMP field is: 0x1234 at offset 10 becomes 0x34 at 10 and 0x12 at 11.
void Put16(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  out[at] = static_cast<uint8_t>(value);
  out[at + 1] = static_cast<uint8_t>(value >> 8);
}
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  Put16(out, at, value & 0xFFFF);
  Put16(out, at + 2, value >> 16);
}

void CheckBitmap(const Bitmap& b) {
  const int bits = b.bits_per_pixel;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    throw ImageError("cannot write a BMP of " + std::to_string(bits) + " bits per pixel");
  }
  if (b.width <= 0 || b.height <= 0) {
    throw ImageError("cannot write a BMP of " + std::to_string(b.width) + " x " +
                     std::to_string(b.height) + " pixels");
  }
  // Computed in 64 bits, so a huge width times height cannot wrap before the comparison.
  const uint64_t expected = uint64_t(b.width) * uint64_t(b.height) * uint64_t(b.SampleBytes());
  if (b.pixels.size() != expected) {
    throw ImageError("BMP pixels hold " + std::to_string(b.pixels.size()) + " bytes, " +
                     std::to_string(expected) + " expected");
  }
  if (!b.HasPalette()) return;
  // The palette must hold from 1 to 2^bits colours, for example at most 16 at 4 bits.
  if (b.palette.empty() || b.palette.size() > (size_t{1} << bits)) {
    throw ImageError("a " + std::to_string(bits) + "-bit BMP cannot have a palette of " +
                     std::to_string(b.palette.size()) + " colours");
  }
  // Each index must name an existing colour, because the packing below copies indexes into the
  // file as they are.
  for (size_t i = 0; i < b.pixels.size(); ++i) {
    if (b.pixels[i] >= b.palette.size()) {
      throw ImageError("BMP pixel " + std::to_string(i) + " uses colour " +
                       std::to_string(b.pixels[i]) + " of a palette of " +
                       std::to_string(b.palette.size()));
    }
  }
}

}  // namespace

std::vector<uint8_t> EncodeBmp(const Bitmap& b) {
  CheckBitmap(b);
  const int bits = b.bits_per_pixel;
  const uint64_t width = static_cast<uint64_t>(b.width);
  const uint64_t height = static_cast<uint64_t>(b.height);
  // Rows are padded to a multiple of four bytes: 5 pixels at 24 bits are 120 bits, and (120 + 31)
  // / 32 * 4 = 16 bytes; at 1 bit they take 4 bytes.
  const uint64_t stride = (width * static_cast<uint64_t>(bits) + 31) / 32 * 4;
  const uint64_t palette_bytes = b.HasPalette() ? b.palette.size() * 4 : 0;
  const uint64_t pixel_offset = kHeadersSize + palette_bytes;
  const uint64_t file_size = pixel_offset + stride * height;
  // The file size and image size fields hold only 32 bits.
  if (file_size > std::numeric_limits<uint32_t>::max()) {
    throw ImageError("a BMP of " + std::to_string(file_size) + " bytes exceeds the format's 4 GiB");
  }

  // The zero fill is needed: row padding, the fourth byte of each palette entry and of 32-bit
  // pixels are never written, and the sub-byte packing ORs into zero.
  std::vector<uint8_t> out(file_size, 0);
  out[0] = 'B';
  out[1] = 'M';
  Put32(out, 2, static_cast<uint32_t>(file_size));
  Put32(out, 10, static_cast<uint32_t>(pixel_offset));
  Put32(out, 14, 40);
  Put32(out, 18, static_cast<uint32_t>(b.width));
  Put32(out, 22, static_cast<uint32_t>(b.height));  // positive: bottom row first
  Put16(out, 26, 1);
  Put16(out, 28, static_cast<uint32_t>(bits));
  Put32(out, 30, 0);  // no compression; 16 bits are 5-5-5
  Put32(out, 34, static_cast<uint32_t>(stride * height));
  Put32(out, 38, static_cast<uint32_t>(b.x_pixels_per_metre));
  Put32(out, 42, static_cast<uint32_t>(b.y_pixels_per_metre));
  Put32(out, 46, b.HasPalette() ? static_cast<uint32_t>(b.palette.size()) : 0);
  Put32(out, 50, 0);
  for (size_t i = 0; b.HasPalette() && i < b.palette.size(); ++i) {
    uint8_t* entry = &out[kHeadersSize + 4 * i];
    entry[0] = b.palette[i].blue;
    entry[1] = b.palette[i].green;
    entry[2] = b.palette[i].red;
  }

  const uint64_t row_bytes = width * static_cast<uint64_t>(b.SampleBytes());
  for (uint64_t row = 0; row < height; ++row) {
    const uint8_t* in = &b.pixels[row * row_bytes];
    // The height is stored positive, so rows are stored bottom-up: bitmap row 0 lands in the last
    // stored row.
    uint8_t* dest = &out[pixel_offset + (height - 1 - row) * stride];
    switch (bits) {
      case 1:
      case 4:
      case 8: {
        const uint64_t per_byte = static_cast<uint64_t>(8 / bits);
        for (uint64_t x = 0; x < width; ++x) {
          // Pixels fill a byte from its high bits: at 4 bits x = 0 shifts by 4 and x = 1 by 0; at
          // 1 bit x = 0 shifts by 7.
          const int shift = 8 - bits * (static_cast<int>(x % per_byte) + 1);
          dest[x / per_byte] = static_cast<uint8_t>(dest[x / per_byte] | in[x] << shift);
        }
        break;
      }
      case 16:
        for (uint64_t x = 0; x < width; ++x, in += 3, dest += 2) {
          // Keeps the top five bits of each sample, the first in bits 10-14: 255, 128, 0 gives 31
          // << 10 | 16 << 5 = 0x7E00, stored as 00 7E.
          const uint32_t pixel =
              uint32_t(in[0] >> 3) << 10 | uint32_t(in[1] >> 3) << 5 | uint32_t(in[2] >> 3);
          dest[0] = static_cast<uint8_t>(pixel);
          dest[1] = static_cast<uint8_t>(pixel >> 8);
        }
        break;
      case 24:
      case 32: {
        const int step = bits / 8;
        for (uint64_t x = 0; x < width; ++x, in += 3, dest += step) {
          // BMP stores blue, green, red, so the samples go in reversed; a 32-bit pixel's fourth
          // byte stays zero.
          dest[0] = in[2];
          dest[1] = in[1];
          dest[2] = in[0];
        }
        break;
      }
    }
  }
  return out;
}

void WriteBmpFile(const Bitmap& bitmap, const std::string& path) {
  std::vector<uint8_t> bytes;
  try {
    bytes = EncodeBmp(bitmap);
  } catch (const ImageError& e) {
    throw ImageError(path + ": " + e.what());
  }
  try {
    engine::io::WriteFileAtomically(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  } catch (const engine::io::FileWriteError& e) {
    throw ImageError(e.what());
  }
}

}  // namespace vz::image
