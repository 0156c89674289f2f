// Internal: little-endian loads from bytes whose bounds the caller has checked.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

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

}  // namespace vz::engine::dwg::detail
