#include "engine/dwg/detail/r2004_compress.h"

#include <algorithm>
#include <array>

#include "engine/dwg/detail/lz_match_finder.h"

namespace vz::engine::dwg::detail {

namespace {

constexpr uint32_t kNearOffset = 0x4000;  // offsets (distance - 1) the two-byte field holds
constexpr uint32_t kShortOffset = 0x400;  // offsets of the one-byte opcode form

class Encoder {
 public:
  explicit Encoder(std::span<const uint8_t> in) : in_(in) { out_.reserve(in.size() / 2 + 16); }

  std::vector<uint8_t> Run(unsigned max_chain) {
    LzLimits limits;
    limits.max_distance = 0x7FFF;  // 0x3FFF + 0x3FFF + 1
    limits.max_length = 0xFFFFFF;
    // Far references need 4 bytes (a 3-byte one would read as the end opcode).
    limits.far_distance = kNearOffset;
    limits.far_min_length = 4;
    limits.max_chain = std::max(1u, max_chain);
    bool first = true;
    LzMatch pending;
    size_t literal_start = 0;
    // The first literal run cannot be 1..3 bytes long: matching starts at byte 4.
    LzParse(in_, limits, 4, [&](size_t pos, const LzMatch& m) {
      Flush(first, pending, literal_start, pos);
      first = false;
      pending = m;
      literal_start = pos + m.length;
    });
    Flush(first, pending, literal_start, in_.size());
    out_.insert(out_.end(), {0x11, 0x00, 0x00});
    return std::move(out_);
  }

 private:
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
  void Copy(const LzMatch& m, uint32_t literal) {
    const uint32_t offset = m.distance - 1;
    const uint32_t len = m.length;
    if (offset < kShortOffset && len <= 14) {
      out_.push_back(static_cast<uint8_t>(((len + 1) << 4) | ((offset & 3) << 2) | literal));
      out_.push_back(static_cast<uint8_t>(offset >> 2));
    } else if (offset < kNearOffset) {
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
  void Flush(bool first, const LzMatch& pending, size_t from, size_t to) {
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
  std::vector<uint8_t> out_;
};

}  // namespace

std::vector<uint8_t> Compress2004(std::span<const uint8_t> in, Compress2004Options options) {
  if (!in.empty() && in.size() < 4) {
    std::array<uint8_t, 4> padded{};
    std::copy(in.begin(), in.end(), padded.begin());
    return Encoder(padded).Run(options.max_chain);
  }
  return Encoder(in).Run(options.max_chain);
}

}  // namespace vz::engine::dwg::detail
