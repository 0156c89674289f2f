#include "dwg/detail/r2004_compress.h"

#include <algorithm>
#include <array>

namespace vz::engine::dwg::detail {

namespace {

constexpr uint32_t kMaxDistance = 0x7FFF;  // 0x3FFF + 0x3FFF + 1
constexpr uint32_t kNearDistance = 0x4000; // the two-byte offset alone
constexpr uint32_t kShortDistance = 0x400; // the one-byte opcode form
constexpr int kHashBits = 15;

struct Match {
  uint32_t length = 0;
  uint32_t distance = 0;
};

class Encoder {
 public:
  Encoder(std::span<const uint8_t> in, unsigned max_chain)
      : in_(in), max_chain_(max_chain), prev_(in.size(), -1) {
    head_.fill(-1);
    out_.reserve(in.size() / 2 + 16);
  }

  std::vector<uint8_t> Run() {
    const size_t n = in_.size();
    size_t literal_start = 0;
    bool first = true;
    Match pending;  // the match that precedes the literal run [literal_start, pos)
    size_t pos = 0;
    // The first literal run cannot be 1..3 bytes long: matching starts at byte 4.
    for (; pos < std::min<size_t>(n, 4); ++pos) Insert(pos);
    while (pos < n) {
      Match m = Find(pos);
      if (m.length >= 3 && pos + 1 < n) {
        // Lazy step: a longer match one byte later wins over this one.
        Insert(pos);
        const Match next = Find(pos + 1);
        if (next.length > m.length + 1) {
          ++pos;
          m = next;
        }
      }
      if (m.length < 3) {
        Insert(pos);
        ++pos;
        continue;
      }
      Flush(first, pending, literal_start, pos);
      first = false;
      pending = m;
      for (size_t end = pos + m.length; pos < end; ++pos) Insert(pos);
      literal_start = pos;
    }
    Flush(first, pending, literal_start, n);
    out_.insert(out_.end(), {0x11, 0x00, 0x00});
    return std::move(out_);
  }

 private:
  uint32_t Hash(size_t pos) const {
    const uint32_t v = in_[pos] | (uint32_t{in_[pos + 1]} << 8) | (uint32_t{in_[pos + 2]} << 16);
    return (v * 2654435761u) >> (32 - kHashBits);
  }
  // Inserts each position once; the chains then hold earlier positions only.
  void Insert(size_t pos) {
    if (pos < inserted_) return;
    inserted_ = pos + 1;
    if (pos + 3 > in_.size()) return;
    const uint32_t h = Hash(pos);
    prev_[pos] = head_[h];
    head_[h] = static_cast<int32_t>(pos);
  }
  Match Find(size_t pos) const {
    Match best;
    if (pos + 3 > in_.size()) return best;
    const size_t limit = in_.size() - pos;
    int32_t cand = pos < inserted_ ? prev_[pos] : head_[Hash(pos)];
    for (unsigned steps = 0; cand >= 0 && steps < max_chain_; ++steps) {
      const uint32_t distance = static_cast<uint32_t>(pos - static_cast<size_t>(cand));
      if (distance > kMaxDistance) break;
      const uint8_t* a = in_.data() + cand;
      const uint8_t* b = in_.data() + pos;
      // best.length < limit here: a candidate that cannot beat the best fails on that byte.
      if (a[best.length] == b[best.length]) {
        uint32_t len = 0;
        while (len < limit && a[len] == b[len]) ++len;
        // Far references need 4 bytes (a 3-byte one would read as the end opcode).
        const bool usable = distance < kNearDistance + 1 ? len >= 3 : len >= 4;
        if (usable && len > best.length) {
          best = {len, distance};
          if (len == limit) break;
        }
      }
      cand = prev_[static_cast<size_t>(cand)];
    }
    return best;
  }

  // Counts of 4 or more: 0x01..0x0F hold count - 3, longer ones 0x00 then a zero-run sum.
  void LiteralLength(size_t count) {
    const size_t v = count - 3;
    if (v <= 0x0F) {
      out_.push_back(static_cast<uint8_t>(v));
      return;
    }
    out_.push_back(0x00);
    RunLength(v - 0x0F);
  }
  // A value of 1 or more: each 0x00 adds 0xFF, the closing non-zero byte adds itself.
  void RunLength(size_t rest) {
    while (rest > 0xFF) {
      out_.push_back(0x00);
      rest -= 0xFF;
    }
    out_.push_back(static_cast<uint8_t>(rest));
  }
  void LongLength(size_t v) {
    if (v <= 0xFF) {
      out_.push_back(static_cast<uint8_t>(v));
      return;
    }
    out_.push_back(0x00);
    RunLength(v - 0xFF);
  }
  void TwoByteOffset(uint32_t offset, uint32_t literal) {
    out_.push_back(static_cast<uint8_t>(((offset & 0x3F) << 2) | literal));
    out_.push_back(static_cast<uint8_t>(offset >> 6));
  }
  void Copy(const Match& m, uint32_t literal) {
    const uint32_t offset = m.distance - 1;
    const uint32_t len = m.length;
    if (offset < kShortDistance && len <= 14) {
      out_.push_back(static_cast<uint8_t>(((len + 1) << 4) | ((offset & 3) << 2) | literal));
      out_.push_back(static_cast<uint8_t>(offset >> 2));
    } else if (offset < kNearDistance) {
      if (len <= 0x21) {
        out_.push_back(static_cast<uint8_t>(len + 0x1E));
      } else {
        out_.push_back(0x20);
        LongLength(len - 0x21);
      }
      TwoByteOffset(offset, literal);
    } else {
      // Opcodes 0x18..0x1F are left alone: readers differ on them (some take bit 3 as a
      // further 0x4000 of distance), written files never have them.
      if (len <= 9) {
        out_.push_back(static_cast<uint8_t>(0x10 | (len - 2)));
      } else {
        out_.push_back(0x10);
        LongLength(len - 9);
      }
      TwoByteOffset(offset - 0x3FFF, literal);
    }
  }
  // Writes the pending match (if any) and the literal run [from, to) after it.
  void Flush(bool first, const Match& pending, size_t from, size_t to) {
    const size_t count = to - from;
    if (first) {
      if (count > 0) LiteralLength(count);
    } else {
      Copy(pending, count <= 3 ? static_cast<uint32_t>(count) : 0);
      if (count > 3) LiteralLength(count);
    }
    out_.insert(out_.end(), in_.begin() + static_cast<long>(from), in_.begin() + static_cast<long>(to));
  }

  std::span<const uint8_t> in_;
  unsigned max_chain_;
  std::array<int32_t, 1u << kHashBits> head_{};
  std::vector<int32_t> prev_;
  size_t inserted_ = 0;
  std::vector<uint8_t> out_;
};

}  // namespace

std::vector<uint8_t> Compress2004(std::span<const uint8_t> in, Compress2004Options options) {
  if (!in.empty() && in.size() < 4) {
    std::array<uint8_t, 4> padded{};
    std::copy(in.begin(), in.end(), padded.begin());
    return Encoder(padded, options.max_chain).Run();
  }
  return Encoder(in, std::max(1u, options.max_chain)).Run();
}

}  // namespace vz::engine::dwg::detail
