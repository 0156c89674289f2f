/*
 * Table-driven CRCs and the two page checksums the container uses. Both tables are built at
 * compile time from reflected polynomials and checked against known entries by static_assert.
 * Crc16 and Crc32 take a seed so a checksum can go on across calls; the page checksums keep two
 * running sums reduced modulo 0xFFF1.
 */
#include "engine/dwg/dwg_crc.h"

#include <algorithm>
#include <array>

namespace vz::engine::dwg {

namespace {

constexpr std::array<uint16_t, 256> MakeCrc16Table() {
  std::array<uint16_t, 256> t{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned v = i;
    // Reflected form: shift right, and xor in the polynomial when the bit shifted out was 1.
    for (int k = 0; k < 8; ++k) v = (v & 1) ? (v >> 1) ^ 0xA001u : v >> 1;
    t[i] = static_cast<uint16_t>(v);
  }
  return t;
}

constexpr std::array<uint32_t, 256> MakeCrc32Table() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t v = i;
    for (int k = 0; k < 8; ++k) v = (v & 1) ? (v >> 1) ^ 0xEDB88320u : v >> 1;
    t[i] = v;
  }
  return t;
}

constexpr auto kCrc16 = MakeCrc16Table();
constexpr auto kCrc32 = MakeCrc32Table();
static_assert(kCrc16[1] == 0xC0C1 && kCrc16[255] == 0x4040);
static_assert(kCrc32[1] == 0x77073096u);

}  // namespace

uint16_t Crc16(uint16_t seed, std::span<const uint8_t> bytes) {
  uint16_t crc = seed;
  for (uint8_t b : bytes) crc = static_cast<uint16_t>((crc >> 8) ^ kCrc16[(crc ^ b) & 0xFF]);
  return crc;
}

uint32_t Crc32(uint32_t seed, std::span<const uint8_t> bytes) {
  // Inverting the seed on entry and the result on exit lets a previous result be passed as the
  // seed to continue it, and seed 0 start a new CRC.
  uint32_t crc = ~seed;
  for (uint8_t b : bytes) crc = (crc >> 8) ^ kCrc32[(crc ^ b) & 0xFF];
  return ~crc;
}

uint32_t PageChecksum2004(uint32_t seed, std::span<const uint8_t> bytes) {
  uint32_t sum1 = seed & 0xFFFF;
  uint32_t sum2 = seed >> 16;
  size_t i = 0;
  while (i < bytes.size()) {
    // The sums are reduced only once per chunk; 0x15B0 is 5552, the chunk length Adler-32 uses for
    // the same purpose.
    const size_t chunk_end = std::min(bytes.size(), i + 0x15B0);
    for (; i < chunk_end; ++i) {
      sum1 += bytes[i];
      sum2 += sum1;
    }
    sum1 %= 0xFFF1;
    sum2 %= 0xFFF1;
  }
  // Empty input returns the seed unchanged: seed 0x00010002 gives sum1 2 and sum2 1, and so
  // 0x00010002.
  return (sum2 << 16) | (sum1 & 0xFFFF);
}

uint32_t PageChecksum2007(uint64_t seed, std::span<const uint8_t> bytes) {
  // The length is mixed in with 64-bit arithmetic; only bits 0 to 31 of the result go on into the
  // two sums.
  seed = (seed + bytes.size()) * 0x343FD + 0x269EC3;
  uint32_t sum1 = static_cast<uint32_t>(seed & 0xFFFF);
  uint32_t sum2 = static_cast<uint32_t>((seed >> 16) & 0xFFFF);
  auto add = [&](size_t at) {
    sum1 += bytes[at];
    sum2 += sum1;
  };
  // Within a block the 2-byte pairs are taken in the order given for each remainder length.
  static constexpr int8_t kOrder[8][8] = {
      {6, 7, 4, 5, 2, 3, 0, 1},  // full block of 8
      {0, -1},
      {0, 1, -1},
      {0, 1, 2, -1},
      {2, 3, 0, 1, -1},
      {2, 3, 0, 1, 4, -1},
      {2, 3, 0, 1, 4, 5, -1},
      {2, 3, 0, 1, 4, 5, 6, -1},
  };
  size_t i = 0;
  while (i < bytes.size()) {
    const size_t chunk_end = std::min(bytes.size(), i + 0x15B0);
    // Example: a 13-byte page sums one full block in the order 6, 7, 4, 5, 2, 3, 0, 1, then its 5
    // remaining bytes through row 5, at offsets 10, 11, 8, 9 and 12.
    for (; i + 8 <= chunk_end; i += 8)
      for (int k = 0; k < 8; ++k) add(i + static_cast<size_t>(kOrder[0][k]));
    const size_t rest = chunk_end - i;
    if (rest > 0) {
      // A -1 ends a row; the k < 8 bound ends row 0, which has none.
      for (int k = 0; k < 8 && kOrder[rest][k] >= 0; ++k)
        add(i + static_cast<size_t>(kOrder[rest][k]));
      i += rest;
    }
    // 0x15B0 is a multiple of 8, so only the last chunk can leave a remainder.
    sum1 %= 0xFFF1;
    sum2 %= 0xFFF1;
  }
  return (sum2 << 16) | (sum1 & 0xFFFF);
}

}  // namespace vz::engine::dwg
