/*
 * Builds two 64-bit CRC lookup tables at compile time, one MSB-first and one LSB-first. It stirs a
 * seed with the data length in two different ways and feeds bytes to either table in a fixed
 * permuted order. A caller first derives the seed with Crc64Seed1 or Crc64Seed2, then passes it to
 * Crc64Mirrored or Crc64Normal.
 */
#include "engine/dwg/detail/r2007_crc.h"

#include <array>

namespace vz::engine::dwg::detail {

namespace {

// Byte i is placed in the top byte and run through eight polynomial steps, so entry 1 equals the
// polynomial itself, as the static_assert checks.
constexpr std::array<uint64_t, 256> NormalTable() {
  std::array<uint64_t, 256> t{};
  for (uint64_t i = 0; i < 256; ++i) {
    uint64_t c = i << 56;
    for (int k = 0; k < 8; ++k) c = (c & (1ull << 63)) ? (c << 1) ^ 0x42F0E1EBA9EA3693ull : c << 1;
    t[i] = c;
  }
  return t;
}

constexpr std::array<uint64_t, 256> MirroredTable() {
  std::array<uint64_t, 256> t{};
  for (uint64_t i = 0; i < 256; ++i) {
    uint64_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0x95AC9329AC4BC9B5ull : c >> 1;
    t[i] = c;
  }
  return t;
}

constexpr auto kNormal = NormalTable();
constexpr auto kMirrored = MirroredTable();
static_assert(kNormal[1] == 0x42F0E1EBA9EA3693ull && kMirrored[1] == 0x7AD870C830358979ull);

// Calls f(byte) in the permuted order.
template <typename F>
void ForEachPermuted(std::span<const uint8_t> b, F f) {
  static constexpr int8_t kTail[8][8] = {
      {6, 7, 4, 5, 2, 3, 0, 1}, {0, -1}, {0, 1, -1}, {0, 1, 2, -1},
      {2, 3, 0, 1, -1}, {2, 3, 0, 1, 4, -1}, {2, 3, 0, 1, 4, 5, -1}, {2, 3, 0, 1, 4, 5, 6, -1}};
  size_t at = 0;
  // Full 8-byte blocks use row 0; a tail of 1..7 bytes uses row `rest`, stopping at -1. For
  // example, 11 bytes give one block, then tail row 3 reads bytes 8, 9, 10.
  for (; b.size() - at >= 8; at += 8)
    for (int k : kTail[0]) f(b[at + static_cast<size_t>(k)]);
  const size_t rest = b.size() - at;
  for (size_t i = 0; rest > 0 && i < 8 && kTail[rest][i] >= 0; ++i)
    f(b[at + static_cast<size_t>(kTail[rest][i])]);
}

}  // namespace

uint64_t Crc64Seed1(uint64_t seed, uint64_t length) {
  seed = (seed + length) * 0x343FDull + 0x269EC3ull;
  // Both terms are shifted left by 32, so this second step only sets bits in the high half before
  // the OR.
  seed |= seed * (0x343FDull << 32) + (0x269EC3ull << 32);
  return ~seed;
}

uint64_t Crc64Seed2(uint64_t seed, uint64_t length) {
  seed = (seed + length) * 0x343FDull + 0x269EC3ull;
  seed = seed * ((1ull << 32) + 0x343FDull) + (length + 0x269EC3ull);
  return ~seed;
}

uint64_t Crc64Normal(uint64_t seed, std::span<const uint8_t> bytes) {
  uint64_t crc = seed;
  ForEachPermuted(bytes, [&](uint8_t b) { crc = kNormal[((crc >> 56) ^ b) & 0xFF] ^ (crc << 8); });
  return ~crc;
}

uint64_t Crc64Mirrored(uint64_t seed, std::span<const uint8_t> bytes) {
  uint64_t crc = seed;
  ForEachPermuted(bytes, [&](uint8_t b) { crc = kMirrored[(crc ^ b) & 0xFF] ^ (crc >> 8); });
  return crc;
}

}  // namespace vz::engine::dwg::detail
