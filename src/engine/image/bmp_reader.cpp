/*
 * Decodes the bytes of a BMP file into a Bitmap. BmpParser checks the file and info headers and
 * sets up the colour channels from bit masks or the 16-bit default. It then reads the palette and
 * checks that every row of pixel data lies inside the buffer. Only after that does it decode each
 * row into the bitmap's unpadded, top-row-first layout. Each failure throws ImageError naming the
 * file and the byte offset concerned, and ReadBmpFile reads a whole file into memory and parses
 * that.
 */
#include "engine/image/bmp_reader.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <vector>

#include "engine/image/image_error.h"

namespace vz::image {

namespace {

// Compression values of the info header: only plain RGB and, at 16 and 32 bits, bit fields are
// accepted.
constexpr uint32_t kCompressionRgb = 0;
constexpr uint32_t kCompressionRle8 = 1;
constexpr uint32_t kCompressionRle4 = 2;
constexpr uint32_t kCompressionBitfields = 3;
constexpr uint64_t kFileHeaderSize = 14;
constexpr uint64_t kInfoHeaderSize = 40;
// Where the colour masks start: right after the 40-byte header, which is also where the later
// headers keep them.
constexpr uint64_t kMaskOffset = kFileHeaderSize + kInfoHeaderSize;

// One colour channel of a packed 16- or 32-bit pixel.
struct Channel {
  int shift = 0;
  int bits = 0;

  // Scales a channel to 0..255. Wide channels keep their top 8 bits and narrow ones are rounded,
  // e.g. a 5-bit 16 gives (16 * 255 + 15) / 31 = 132, and 31 gives 255.
  uint8_t Extract(uint32_t pixel) const {
    const uint32_t value = (pixel >> shift) & ((uint32_t{1} << bits) - 1);
    if (bits >= 8) return static_cast<uint8_t>(value >> (bits - 8));
    const uint32_t max = (uint32_t{1} << bits) - 1;
    return static_cast<uint8_t>((value * 255 + max / 2) / max);
  }
};

class BmpParser {
 public:
  // The parser keeps views of `data` and `name`, so both must outlive it; ReadBmp parses at once.
  BmpParser(std::span<const uint8_t> data, const std::string& name) : data_(data), name_(name) {}

  Bitmap Parse() {
    // The byte readers below do no bounds checks of their own, so every field is covered by a Need
    // call before it is read.
    Need(0, 2, "the signature");
    if (data_[0] != 'B' || data_[1] != 'M') Fail(0, "not a BMP file (no \"BM\" signature)");
    Need(0, kFileHeaderSize + 4, "the file header");
    const uint64_t pixel_offset = U32(10);
    const uint32_t header_size = U32(14);
    if (header_size != 40 && header_size != 52 && header_size != 56 && header_size != 108 &&
        header_size != 124) {
      Fail(14, "unsupported info header size " + std::to_string(header_size) +
                   " (40, 52, 56, 108 or 124 expected)");
    }
    // The smallest accepted header, 40 bytes, covers every field read below, up to the colour
    // count at offset 46.
    Need(kFileHeaderSize, header_size, "the info header");

    Bitmap bitmap;
    bitmap.width = I32(18);
    if (bitmap.width <= 0) Fail(18, "width " + std::to_string(bitmap.width) + " is not positive");
    const int32_t stored_height = I32(22);
    // The smallest int32 is rejected because negating it for a top-down bitmap would overflow.
    if (stored_height == 0 || stored_height == std::numeric_limits<int32_t>::min()) {
      Fail(22, "height " + std::to_string(stored_height) + " is not valid");
    }
    const bool top_down = stored_height < 0;
    bitmap.height = top_down ? -stored_height : stored_height;
    if (U16(26) != 1) Fail(26, "plane count " + std::to_string(U16(26)) + " is not 1");
    const int bits = U16(28);
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
      Fail(28, "unsupported bits per pixel " + std::to_string(bits));
    }
    bitmap.bits_per_pixel = bits;
    const uint32_t compression = U32(30);
    const bool bitfields = compression == kCompressionBitfields;
    if (compression == kCompressionRle8 || compression == kCompressionRle4) {
      Fail(30, "run-length compressed bitmaps are not supported");
    }
    if (compression != kCompressionRgb && !(bitfields && (bits == 16 || bits == 32))) {
      Fail(30, "compression " + std::to_string(compression) + " is not supported at " +
                   std::to_string(bits) + " bits per pixel");
    }
    bitmap.x_pixels_per_metre = I32(38);
    bitmap.y_pixels_per_metre = I32(42);
    const uint32_t colors_used = U32(46);

    uint64_t tables_end = kFileHeaderSize + header_size;
    if (bitfields) {
      // With a 40-byte header the three masks follow it and push the palette and pixels back by 12
      // bytes; the larger headers hold them inside.
      if (header_size == kInfoHeaderSize) tables_end += 12;
      Need(kMaskOffset, 12, "the colour masks");
      for (int i = 0; i < 3; ++i) channels_[i] = MaskChannel(kMaskOffset + 4 * i, bits);
    } else if (bits == 16) {
      channels_[0] = {10, 5};
      channels_[1] = {5, 5};
      channels_[2] = {0, 5};
    }

    if (bitmap.HasPalette()) {
      const uint32_t capacity = uint32_t{1} << bits;
      // A colour count of 0 means a full palette, e.g. 256 entries at 8 bits.
      const uint32_t count = colors_used == 0 ? capacity : colors_used;
      if (count > capacity) {
        Fail(46, std::to_string(count) + " palette colours for " + std::to_string(bits) +
                     " bits per pixel (at most " + std::to_string(capacity) + ")");
      }
      Need(tables_end, uint64_t{count} * 4, "the palette");
      bitmap.palette.resize(count);
      for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = &data_[tables_end + 4 * i];
        // Palette entries are stored as blue, green, red and one unused byte.
        bitmap.palette[i] = {entry[2], entry[1], entry[0]};
      }
      tables_end += uint64_t{count} * 4;
    }
    if (pixel_offset < tables_end) {
      Fail(10, "pixel data offset " + std::to_string(pixel_offset) +
                   " lies inside the headers and palette, which end at " +
                   std::to_string(tables_end));
    }

    const uint64_t width = static_cast<uint64_t>(bitmap.width);
    const uint64_t height = static_cast<uint64_t>(bitmap.height);
    // Rows are padded to a multiple of 4 bytes: 3 pixels at 24 bits give (72 + 31) / 32 * 4 = 12
    // bytes, and 10 pixels at 1 bit give 4.
    const uint64_t stride = (width * static_cast<uint64_t>(bits) + 31) / 32 * 4;
    const uint64_t pixel_bytes = stride * height;  // < 2^31 * 2^37: no overflow
    // Written as a subtraction so that the check itself cannot overflow; Need uses the same form.
    if (pixel_offset > data_.size() || pixel_bytes > data_.size() - pixel_offset) {
      Fail(pixel_offset,
           std::to_string(bitmap.width) + " x " + std::to_string(bitmap.height) + " pixels at " +
               std::to_string(bits) + " bits need " + std::to_string(pixel_bytes) +
               " bytes of pixel data, the file has " +
               std::to_string(pixel_offset > data_.size() ? 0 : data_.size() - pixel_offset));
    }

    // The pixel data is in the file, so this allocation is bounded by a small multiple of its
    // size (8 for 1-bit bitmaps).
    const uint64_t row_bytes = width * static_cast<uint64_t>(bitmap.SampleBytes());
    bitmap.pixels.resize(row_bytes * height);
    for (uint64_t row = 0; row < height; ++row) {
      // Bottom-up files store the top row last, so output row 0 comes from stored row height - 1.
      const uint64_t stored_row = top_down ? row : height - 1 - row;
      DecodeRow(&data_[pixel_offset + stored_row * stride], bits, width,
                &bitmap.pixels[row * row_bytes]);
    }
    return bitmap;
  }

 private:
  [[noreturn]] void Fail(uint64_t offset, const std::string& what) const {
    throw ImageError(name_ + ": offset " + std::to_string(offset) + ": " + what);
  }

  void Need(uint64_t offset, uint64_t size, const char* what) const {
    if (offset > data_.size() || size > data_.size() - offset) {
      Fail(offset, std::string(what) + " (" + std::to_string(size) +
                       " bytes) runs past the end of the file (" + std::to_string(data_.size()) +
                       " bytes)");
    }
  }

  uint16_t U16(uint64_t offset) const {
    return static_cast<uint16_t>(data_[offset] | data_[offset + 1] << 8);
  }
  uint32_t U32(uint64_t offset) const {
    return uint32_t{data_[offset]} | uint32_t{data_[offset + 1]} << 8 |
           uint32_t{data_[offset + 2]} << 16 | uint32_t{data_[offset + 3]} << 24;
  }
  int32_t I32(uint64_t offset) const { return static_cast<int32_t>(U32(offset)); }

  Channel MaskChannel(uint64_t offset, int bits) const {
    const uint32_t mask = U32(offset);
    // Shifting 1 by 32 would be undefined, so the full 32-bit mask is spelled out.
    const uint32_t fits = bits == 32 ? 0xFFFFFFFFu : (uint32_t{1} << bits) - 1;
    if (mask == 0 || (mask & ~fits) != 0) {
      Fail(offset, "colour mask 0x" + Hex(mask) + " is empty or wider than the pixel");
    }
    const int shift = std::countr_zero(mask);
    const int width = std::popcount(mask);
    // Example: 0xF800 at 16 bits has shift 11 and width 5, and 0xF800 >> 11 = 0x1F passes; 0x0F0F
    // has width 8, but shifted it stays 0x0F0F, not 0xFF, and fails.
    if ((mask >> shift) != (width == 32 ? 0xFFFFFFFFu : (uint32_t{1} << width) - 1)) {
      Fail(offset, "colour mask 0x" + Hex(mask) + " is not one run of bits");
    }
    // Only the top 16 bits of a wider channel matter, and they keep the arithmetic in range.
    if (width > 16) return {shift + width - 16, 16};
    return {shift, width};
  }

  static std::string Hex(uint32_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text(8, '0');
    for (int i = 7; i >= 0; --i, value >>= 4) text[static_cast<size_t>(i)] = kDigits[value & 15];
    return text;
  }

  void DecodeRow(const uint8_t* in, int bits, uint64_t width, uint8_t* out) const {
    switch (bits) {
      case 1:
      case 4:
      case 8: {
        const int per_byte = 8 / bits;
        const uint8_t mask = static_cast<uint8_t>((1 << bits) - 1);
        for (uint64_t x = 0; x < width; ++x) {
          // Pixels are packed from the high bits down: at 4 bits pixel 0 is the high nibble (shift
          // 4) and pixel 1 the low one, and at 1 bit pixel 0 is bit 7.
          const int shift = 8 - bits * (static_cast<int>(x % per_byte) + 1);
          out[x] = static_cast<uint8_t>((in[x / per_byte] >> shift) & mask);
        }
        return;
      }
      case 24:
        for (uint64_t x = 0; x < width; ++x, in += 3, out += 3) {
          // The stored order is blue, green, red, and the bitmap wants red first.
          out[0] = in[2];
          out[1] = in[1];
          out[2] = in[0];
        }
        return;
      case 16:
        for (uint64_t x = 0; x < width; ++x, in += 2, out += 3) {
          const uint32_t pixel = uint32_t{in[0]} | uint32_t{in[1]} << 8;
          for (int c = 0; c < 3; ++c) out[c] = channels_[c].Extract(pixel);
        }
        return;
      case 32:
        for (uint64_t x = 0; x < width; ++x, in += 4, out += 3) {
          // channels_ are only set from masks or for 16 bits, so a zero red width at 32 bits means
          // no masks were given.
          if (channels_[0].bits == 0) {  // no masks: blue, green, red and an unused byte
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
          } else {
            const uint32_t pixel = uint32_t{in[0]} | uint32_t{in[1]} << 8 | uint32_t{in[2]} << 16 |
                                   uint32_t{in[3]} << 24;
            for (int c = 0; c < 3; ++c) out[c] = channels_[c].Extract(pixel);
          }
        }
        return;
    }
  }

  std::span<const uint8_t> data_;
  const std::string& name_;
  Channel channels_[3];  // red, green, blue of packed pixels
};

}  // namespace

Bitmap ReadBmp(std::span<const uint8_t> data, const std::string& name) {
  return BmpParser(data, name).Parse();
}

Bitmap ReadBmpFile(const std::string& path) {
  // Its size comes from seeking to the end, and then the whole file is read from the start in one
  // call.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ImageError(path + ": cannot open: " + std::strerror(errno));
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size < 0) throw ImageError(path + ": cannot read its size");
  std::vector<uint8_t> data(static_cast<size_t>(size));
  // An empty file skips the read and fails at the parser's signature check.
  if (size > 0 && !in.read(reinterpret_cast<char*>(data.data()), size)) {
    throw ImageError(path + ": cannot read " + std::to_string(size) + " bytes");
  }
  return ReadBmp(data, path);
}

}  // namespace vz::image
