// Binary data kept as hex text (DXF 310 and similar chunks) back to bytes.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace vz::engine::model {

// The value of one hex digit, or -1.
inline int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Appends the bytes of `hex` two digits at a time (an odd last digit is ignored); stops at the
// first pair that is not hex and returns false there.
inline bool AppendHexBytes(std::string_view hex, std::vector<uint8_t>& out) {
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<uint8_t>(hi * 16 + lo));
  }
  return true;
}

}  // namespace vz::engine::model
