#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "engine/dwg/dwg_crc.h"

namespace vz::engine::dwg {
namespace {

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(Checksums, MatchTheirStandardCheckValues) {
  // The section CRC is CRC-16/ARC; the R2004 header CRC is the common CRC-32.
  EXPECT_EQ(Crc16(0, Bytes("123456789")), 0xBB3D);
  EXPECT_EQ(Crc32(0, Bytes("123456789")), 0xCBF43926u);
  // Accumulating in pieces gives the same CRC as one pass.
  const auto all = Bytes("123456789");
  const std::span<const uint8_t> s(all);
  EXPECT_EQ(Crc16(Crc16(0xC0C1, s.first(4)), s.subspan(4)), Crc16(0xC0C1, s));
  EXPECT_EQ(Crc32(Crc32(0, s.first(4)), s.subspan(4)), Crc32(0, s));
}

TEST(Checksums, PageChecksumsSumInTheirOrder) {
  const std::vector<uint8_t> three{1, 2, 3};
  EXPECT_EQ(PageChecksum2004(0, three), 0x000A0006u);  // sum1 = 6, sum2 = 1 + 3 + 6
  // Seed 0x00010002: sum1 starts at 2 (3, 5, 8), sum2 at 1 (+3 +5 +8).
  EXPECT_EQ(PageChecksum2004(0x00010002u, three), (17u << 16) | 8u);
  // R2007: the seed is stirred with the length and the bytes of an 8-byte block are taken
  // in the order 6 7 4 5 2 3 0 1, so a value in byte 0 is added last but one.
  const std::vector<uint8_t> eight{1, 0, 0, 0, 0, 0, 0, 0};
  const uint32_t s = (8 * 0x343FD + 0x269EC3) & 0xFFFF;
  const uint32_t sum2 = (0x40 + 8 * s + 2) % 0xFFF1;
  EXPECT_EQ(PageChecksum2007(0, eight), (sum2 << 16) | (s + 1));
}

}  // namespace
}  // namespace vz::engine::dwg
