// Internal: longest-match search for the LZ77 compressors of the R2004 and R2007 pages:
// hash chains over 3-byte prefixes, each position inserted once, a bounded number of
// candidates looked at per position, the search ended early by a match long enough.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace vz::engine::dwg::detail {

struct LzMatch {
  uint32_t length = 0;
  uint32_t distance = 0;
};

struct LzLimits {
  uint32_t max_distance = 0;
  uint32_t max_length = 0;
  // Matches farther than far_distance must be at least far_min_length long.
  uint32_t far_distance = 0;
  uint32_t far_min_length = 3;
  unsigned max_chain = 64;
  // A match this long ends the search: longer ones further down the chain save next to
  // nothing and cost a compare each.
  uint32_t enough_length = 128;
  // A match this long is taken without looking one byte further for a longer one.
  uint32_t lazy_below = 32;
};

inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// How many bytes from a and b are equal, at most limit; eight at a time.
inline uint32_t CommonLength(const uint8_t* a, const uint8_t* b, size_t limit) {
  size_t len = 0;
  while (len + 8 <= limit) {
    uint64_t x, y;
    std::memcpy(&x, a + len, 8);
    std::memcpy(&y, b + len, 8);
    if (x != y) {
      const uint64_t diff = x ^ y;
      const int bit = std::endian::native == std::endian::little ? std::countr_zero(diff)
                                                                  : std::countl_zero(diff);
      return static_cast<uint32_t>(len + static_cast<size_t>(bit) / 8);
    }
    len += 8;
  }
  while (len < limit && a[len] == b[len]) ++len;
  return static_cast<uint32_t>(len);
}

class LzMatchFinder {
 public:
  LzMatchFinder(std::span<const uint8_t> in, const LzLimits& limits)
      : in_(in), limits_(limits), prev_(in.size(), -1) {
    head_.fill(-1);
  }

  // Positions must be inserted in increasing order; repeats are ignored.
  void Insert(size_t pos) {
    if (pos < inserted_) return;
    inserted_ = pos + 1;
    if (pos + 3 > in_.size()) return;
    const uint32_t h = Hash(pos);
    prev_[pos] = head_[h];
    head_[h] = static_cast<int32_t>(pos);
  }

  // The longest usable match for pos against earlier positions (length 0: none).
  LzMatch Find(size_t pos) const {
    LzMatch best;
    if (pos + 3 > in_.size()) return best;
    const size_t limit = std::min<size_t>(in_.size() - pos, limits_.max_length);
    const size_t enough = std::min<size_t>(limit, std::max<uint32_t>(limits_.enough_length, 3));
    int32_t cand = pos < inserted_ ? prev_[pos] : head_[Hash(pos)];
    for (unsigned steps = 0; cand >= 0 && steps < limits_.max_chain; ++steps) {
      const uint32_t distance = static_cast<uint32_t>(pos - static_cast<size_t>(cand));
      if (distance > limits_.max_distance) break;
      const uint8_t* a = in_.data() + cand;
      const uint8_t* b = in_.data() + pos;
      // best.length < limit here: a candidate that cannot beat the best fails on that byte.
      if (a[best.length] == b[best.length]) {
        const uint32_t len = CommonLength(a, b, limit);
        const uint32_t min_len = distance > limits_.far_distance ? limits_.far_min_length : 3;
        if (len >= min_len && len > best.length) {
          best = {len, distance};
          if (len >= enough) break;
        }
      }
      cand = prev_[static_cast<size_t>(cand)];
    }
    return best;
  }

 private:
  static constexpr int kHashBits = 15;
  uint32_t Hash(size_t pos) const {
    const uint32_t v = in_[pos] | (uint32_t{in_[pos + 1]} << 8) | (uint32_t{in_[pos + 2]} << 16);
    return (v * 2654435761u) >> (32 - kHashBits);
  }

  std::span<const uint8_t> in_;
  LzLimits limits_;
  std::array<int32_t, 1u << kHashBits> head_{};
  std::vector<int32_t> prev_;
  size_t inserted_ = 0;
};

// Greedy parse with one step of lazy evaluation: calls on_match(pos, match) for each match
// chosen, positions from first_match on (the bytes before it and between matches are literals).
template <typename OnMatch>
void LzParse(std::span<const uint8_t> in, const LzLimits& limits, size_t first_match,
             OnMatch on_match) {
  LzMatchFinder finder(in, limits);
  const size_t n = in.size();
  size_t pos = 0;
  for (; pos < std::min(n, first_match); ++pos) finder.Insert(pos);
  while (pos < n) {
    LzMatch m = finder.Find(pos);
    if (m.length >= 3 && m.length < limits.lazy_below && pos + 1 < n) {
      // A longer match one byte later wins over this one.
      finder.Insert(pos);
      const LzMatch next = finder.Find(pos + 1);
      if (next.length > m.length + 1) {
        ++pos;
        m = next;
      }
    }
    if (m.length < 3) {
      finder.Insert(pos);
      ++pos;
      continue;
    }
    on_match(pos, m);
    for (size_t end = pos + m.length; pos < end; ++pos) finder.Insert(pos);
  }
}

}  // namespace vz::engine::dwg::detail
