// Test helper: bytes from a string of '0'/'1' digits (spaces and dots ignored), most
// significant bit first, the last byte padded with zeros.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace vz::engine::dwg::test {

inline std::vector<uint8_t> FromBits(std::string_view bits, size_t* bit_count = nullptr) {
  std::vector<uint8_t> out;
  size_t n = 0;
  for (char c : bits) {
    if (c != '0' && c != '1') continue;
    if (n % 8 == 0) out.push_back(0);
    if (c == '1') out.back() |= static_cast<uint8_t>(0x80 >> (n % 8));
    ++n;
  }
  if (bit_count) *bit_count = n;
  return out;
}

}  // namespace vz::engine::dwg::test
