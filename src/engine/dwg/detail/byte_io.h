// Internal: little-endian loads from bytes whose bounds the caller has checked.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace vz::engine::dwg::detail {

inline uint32_t Le32(std::span<const uint8_t> b, size_t at) {
  return uint32_t{b[at]} | (uint32_t{b[at + 1]} << 8) | (uint32_t{b[at + 2]} << 16) |
         (uint32_t{b[at + 3]} << 24);
}
inline uint64_t Le64(std::span<const uint8_t> b, size_t at) {
  return uint64_t{Le32(b, at)} | (uint64_t{Le32(b, at + 4)} << 32);
}
inline uint16_t Le16(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// memcpy that accepts empty ranges, whose data pointers may be null.
inline void CopyBytes(uint8_t* dst, const uint8_t* src, size_t count) {
  if (count > 0) std::memcpy(dst, src, count);
}

// Little-endian values read in turn from a byte vector. A read past the end clears `ok` and
// gives 0, so a parser looks at `ok` once rather than after every value.
struct LeCursor {
  const std::vector<uint8_t>& b;
  size_t pos = 0;
  bool ok = true;
  bool Need(size_t n) {
    if (!ok || b.size() - pos < n) ok = false;
    return ok;
  }
  uint64_t Uint(size_t n) {
    if (!Need(n)) return 0;
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(b[pos + i]) << (8 * i);
    pos += n;
    return v;
  }
  double Double() {
    uint64_t bits = Uint(8);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
  }
};

}  // namespace vz::engine::dwg::detail
