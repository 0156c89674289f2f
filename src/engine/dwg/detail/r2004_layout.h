// Internal: constants of the R2004 container (also R2010, R2013, R2018) shared by its reader
// and writer: page types, the header scrambling sequence and the data page header mask.
#pragma once

#include <array>
#include <cstdint>

namespace vz::engine::dwg::detail::r2004 {

inline constexpr uint32_t kPageMapType = 0x41630E3B;
inline constexpr uint32_t kSectionMapType = 0x4163003B;
inline constexpr uint32_t kDataPageType = 0x4163043B;

inline constexpr size_t kHeaderAt = 0x80;         // the scrambled header data
inline constexpr size_t kHeaderSize = 0x6C;
inline constexpr size_t kFirstPage = 0x100;       // pages start here; map addresses count from it
inline constexpr size_t kSystemHeaderSize = 0x14; // page map and section map pages
inline constexpr size_t kDataHeaderSize = 0x20;   // data pages
inline constexpr size_t kPageAlign = 0x20;
inline constexpr uint32_t kDataPageSize = 0x7400; // data bytes per page of compressed sections

// The sequence of a linear congruential generator (seed 1). Its first 0x6C bytes scramble the
// file header data; written files also fill gaps with it (from its start) and put its bytes
// 0xEC..0xFF after the header.
inline std::array<uint8_t, 0x100> MagicSequence() {
  std::array<uint8_t, 0x100> seq{};
  uint32_t seed = 1;
  for (auto& m : seq) {
    seed = seed * 0x343FD + 0x269EC3;
    m = static_cast<uint8_t>(seed >> 16);
  }
  return seq;
}

// Each 32-bit word of a data page header is XORed with this, the page's file offset mixed in.
inline uint32_t DataHeaderMask(uint64_t address) {
  return 0x4164536B ^ static_cast<uint32_t>(address);
}

}  // namespace vz::engine::dwg::detail::r2004
