/*
 * Writes a RasterImage as an Adam7-interlaced PNG, either true colour or with a 16- or 256-colour
 * palette. WritePng checks the image, then FilteredPasses lays out every pass's rows with the Up
 * filter in a per-thread Workspace. The rows are compressed into one zlib stream with libdeflate.
 * The file gets the signature, then IHDR, gAMA, PLTE (for a palette) and pHYs, a single IDAT and
 * IEND. The workspace buffers and the compressor persist between calls on the same thread.
 */
#include "engine/image/png_encoder.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/image/image_error.h"

namespace vz::image {

namespace {

// The seven Adam7 passes: first column and row, then the steps between their pixels.
struct Pass {
  size_t x0, y0, dx, dy;
};
// The first pass takes every 8th pixel of every 8th row from 0, 0; the seventh takes the whole odd
// rows.
constexpr std::array<Pass, 7> kAdam7 = {{{0, 0, 8, 8},
                                         {4, 0, 8, 8},
                                         {0, 4, 4, 8},
                                         {2, 0, 4, 4},
                                         {0, 2, 2, 4},
                                         {1, 0, 2, 2},
                                         {0, 1, 1, 2}}};

constexpr uint8_t kFilterUp = 2;

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void PutChunk(std::vector<uint8_t>& out, std::string_view type, const uint8_t* data, size_t size) {
  PutU32(out, static_cast<uint32_t>(size));
  const size_t start = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data, data + size);
  // The CRC covers the type and data but not the length, which is why start is taken after the
  // length.
  PutU32(out, libdeflate_crc32(0, out.data() + start, out.size() - start));
}

void PutChunk(std::vector<uint8_t>& out, std::string_view type, const std::vector<uint8_t>& data) {
  PutChunk(out, type, data.data(), data.size());
}

// out[i] = a[i] - b[i] (mod 256), sixteen bytes at a time.
void SubtractBytes(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t n) {
  using Bytes16 = uint8_t __attribute__((vector_size(16)));
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    Bytes16 x, y;
    std::memcpy(&x, a + i, 16);
    std::memcpy(&y, b + i, 16);
    // The vector subtraction wraps per byte as the scalar loop does; n = 40 runs two blocks of 16,
    // then 8 single bytes.
    const Bytes16 d = x - y;
    std::memcpy(out + i, &d, 16);
  }
  for (; i < n; ++i) out[i] = static_cast<uint8_t>(a[i] - b[i]);
}

// The image's scanlines as the format stores them: pass by pass, each row a filter byte
// ("Up": the difference to the row above within the same pass) and its packed pixels.
// `gathered` holds the pixels of a pass's current and previous rows where they are not a
// whole row of the image (the last pass reads the image's rows in place).
void FilteredPasses(const RasterImage& image, std::vector<uint8_t>& out,
                    std::array<std::vector<uint8_t>, 2>& gathered, std::vector<uint8_t>& zeros) {
  const size_t width = static_cast<size_t>(image.width);
  const size_t height = static_cast<size_t>(image.height);
  const size_t sample_bytes = image.HasPalette() ? 1 : 3;
  const bool nibbles = image.bits_per_pixel == 4;
  const auto row_bytes_of = [&](const Pass& pass) {
    // Columns in the pass, rounded up: width 10 in pass {4, 0, 8, 8} gives (10 - 4 + 7) / 8 = 1,
    // and 10 in the last pass. At 4 bits two columns share a byte, so 3 columns take 2 bytes.
    const size_t columns = (width - pass.x0 + pass.dx - 1) / pass.dx;
    return nibbles ? (columns + 1) / 2 : columns * sample_bytes;
  };
  size_t total = 0;
  for (const Pass& pass : kAdam7) {
    // A pass with no pixels adds no rows, not even filter bytes; a 1 x 1 image keeps only the
    // first pass.
    if (width <= pass.x0 || height <= pass.y0) continue;
    total += (height - pass.y0 + pass.dy - 1) / pass.dy * (1 + row_bytes_of(pass));
  }
  out.resize(total);
  // The first row of each pass is differenced against zeros, so its bytes come out unchanged.
  zeros.assign(width * sample_bytes, 0);
  for (auto& buffer : gathered) buffer.resize(width * sample_bytes);
  uint8_t* at = out.data();
  for (const Pass& pass : kAdam7) {
    if (width <= pass.x0 || height <= pass.y0) continue;
    const size_t row_bytes = row_bytes_of(pass);
    const uint8_t* above = zeros.data();
    // gathered alternates between its two buffers, so the pass's previous row, still pointed at by
    // above, is not overwritten.
    size_t flip = 0;
    for (size_t y = pass.y0; y < height; y += pass.dy) {
      const uint8_t* source = &image.pixels[y * width * sample_bytes];
      const uint8_t* row = source;
      // Only the last pass (start 0, step 1) of an 8-bit or true colour image uses the image row
      // as it is; its above then points at the image row two lines up.
      if (nibbles || pass.dx != 1) {
        uint8_t* to = gathered[flip].data();
        flip ^= 1;
        row = to;
        if (nibbles) {
          std::fill(to, to + row_bytes, 0);
          for (size_t i = 0, x = pass.x0; x < width; ++i, x += pass.dx) {
            // The low nibble of each one-byte pixel is packed, even pass columns into the high
            // half: pixels 3 and 10 become 0x3A.
            to[i / 2] |= static_cast<uint8_t>(i % 2 ? source[x] & 0x0F : (source[x] & 0x0F) << 4);
          }
        } else if (sample_bytes == 3) {
          for (size_t x = pass.x0; x < width; x += pass.dx, to += 3) {
            const uint8_t* from = &source[x * 3];
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
          }
        } else {
          for (size_t x = pass.x0; x < width; x += pass.dx) *to++ = source[x];
        }
      }
      *at++ = kFilterUp;
      SubtractBytes(row, above, at, row_bytes);
      at += row_bytes;
      above = row;
    }
  }
}

struct CompressorDeleter {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// What encoding needs, kept per thread from one image to the next: setting up a compressor
// and faulting in fresh megabytes for every image cost more than a small image's encoding.
struct Workspace {
  std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor{
      libdeflate_alloc_compressor(kPngCompressionLevel)};
  std::vector<uint8_t> scanlines;
  std::vector<uint8_t> compressed;
  std::array<std::vector<uint8_t>, 2> gathered;
  std::vector<uint8_t> zeros;
};

}  // namespace

// Dots per inch over 0.0254 metres per inch, rounded: 72 dpi gives 2834.6, stored as 2835; zero or
// negative gives 0.
uint32_t PixelsPerMetre(int32_t dpi) {
  return dpi <= 0 ? 0 : static_cast<uint32_t>(std::lround(dpi / 0.0254));
}

void WritePng(const RasterImage& image, const std::string& path) {
  const size_t sample_bytes = image.HasPalette() ? 1 : 3;
  // A palette must have exactly 2^bits entries: 16 at 4 bits, 256 at 8.
  const bool palette_ok =
      !image.HasPalette() || image.palette.size() == (size_t{1} << image.bits_per_pixel);
  if ((image.bits_per_pixel != 4 && image.bits_per_pixel != 8 && image.bits_per_pixel != 24) ||
      !palette_ok || image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != size_t(image.width) * size_t(image.height) * sample_bytes) {
    throw ImageError(path + ": no PNG of " + std::to_string(image.width) + " x " +
                     std::to_string(image.height) + " pixels at " +
                     std::to_string(image.bits_per_pixel) + " bits from " +
                     std::to_string(image.pixels.size()) + " bytes and " +
                     std::to_string(image.palette.size()) + " palette colours");
  }
  // Built on first use in each thread; its buffers keep their capacity between images.
  thread_local Workspace work;
  // A failed allocation leaves the compressor null, and the workspace is never rebuilt, so this
  // thread keeps failing here.
  if (!work.compressor) throw ImageError(path + ": PNG encoding failed: out of memory");
  FilteredPasses(image, work.scanlines, work.gathered, work.zeros);
  // Sized to libdeflate's bound for this input length; a zero result below means the output did
  // not fit.
  work.compressed.resize(
      libdeflate_zlib_compress_bound(work.compressor.get(), work.scanlines.size()));
  const size_t compressed_size =
      libdeflate_zlib_compress(work.compressor.get(), work.scanlines.data(),
                               work.scanlines.size(), work.compressed.data(), work.compressed.size());
  if (compressed_size == 0) throw ImageError(path + ": PNG encoding failed: deflate gave no data");

  // Everything before and after the image data; the data goes out from the workspace.
  std::vector<uint8_t> head = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> field;
  PutU32(field, static_cast<uint32_t>(image.width));
  PutU32(field, static_cast<uint32_t>(image.height));
  // Bit depth is the palette index width, or 8 bits per sample for true colour.
  field.push_back(static_cast<uint8_t>(image.HasPalette() ? image.bits_per_pixel : 8));
  field.push_back(image.HasPalette() ? 3 : 2);  // colour type: palette, or red-green-blue
  field.push_back(0);                           // deflate
  field.push_back(0);                           // adaptive filtering
  field.push_back(1);                           // Adam7
  PutChunk(head, "IHDR", field);
  field.clear();
  PutU32(field, kPngGamma);
  PutChunk(head, "gAMA", field);
  if (image.HasPalette()) {
    field.clear();
    for (const Rgb& c : image.palette) field.insert(field.end(), {c.red, c.green, c.blue});
    PutChunk(head, "PLTE", field);
  }
  field.clear();
  PutU32(field, PixelsPerMetre(image.x_dpi));
  PutU32(field, PixelsPerMetre(image.y_dpi));
  field.push_back(1);  // the unit is the metre
  PutChunk(head, "pHYs", field);
  // IDAT's length and type go into head and its CRC into tail, so the compressed bytes are written
  // straight from the workspace.
  PutU32(head, static_cast<uint32_t>(compressed_size));
  head.insert(head.end(), {'I', 'D', 'A', 'T'});
  std::vector<uint8_t> tail;
  // The CRC of "IDAT" is carried on over the data, matching what PutChunk computes over type plus
  // data.
  PutU32(tail, libdeflate_crc32(libdeflate_crc32(0, "IDAT", 4), work.compressed.data(),
                                compressed_size));
  PutChunk(tail, "IEND", nullptr, 0);

  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw ImageError(path + ": cannot create: " + std::strerror(errno));
  const bool written =
      std::fwrite(head.data(), 1, head.size(), file) == head.size() &&
      std::fwrite(work.compressed.data(), 1, compressed_size, file) == compressed_size &&
      std::fwrite(tail.data(), 1, tail.size(), file) == tail.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) throw ImageError(path + ": cannot write the PNG data");
}

}  // namespace vz::image
