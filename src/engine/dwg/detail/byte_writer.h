// Internal: little-endian stores into a growing byte vector, for the container writers.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vz::engine::dwg::detail {

inline void PutLe(std::vector<uint8_t>& out, uint64_t v, size_t n) {
  for (size_t i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void SetLe(std::span<uint8_t> out, size_t at, uint64_t v, size_t n) {
  for (size_t i = 0; i < n; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void Append(std::vector<uint8_t>& out, std::span<const uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}
inline uint64_t AlignUp(uint64_t v, uint64_t to) { return (v + to - 1) / to * to; }

}  // namespace vz::engine::dwg::detail
