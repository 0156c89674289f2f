#include "engine/dwg/detail/r2007_compress.h"

#include <algorithm>

#include "engine/dwg/detail/lz_match_finder.h"
#include "engine/dwg/detail/r2007_pages.h"

namespace vz::engine::dwg::detail {

namespace {

class Encoder {
 public:
  explicit Encoder(std::span<const uint8_t> in) : in_(in) {
    out_.reserve(in.size() / 2 + 16);
    for (unsigned size = 1; size <= 32; ++size) LiteralBlockOrder(size, order_[size]);
  }

  std::vector<uint8_t> Run(unsigned max_chain) {
    if (in_.empty()) return {};
    LzLimits limits;
    limits.max_distance = 0xFFFF;
    limits.max_length = 0x100FF;
    // The 4- and 5-byte forms (distances past 0x2000) pay off from 5 bytes on.
    limits.far_distance = 0x2000;
    limits.far_min_length = 5;
    limits.max_chain = std::max(1u, max_chain);
    bool first = true;
    LzMatch pending;
    size_t literal_start = 0;
    // A first literal run of 8 or more takes the usual length opcode; a shorter whole input
    // takes the start form that carries a count of 0..7.
    if (in_.size() < 8) {
      out_.insert(out_.end(), {0x20, 0x00, 0x00, static_cast<uint8_t>(in_.size())});
      Literals(0, in_.size());
      return std::move(out_);
    }
    LzParse(in_, limits, 8, [&](size_t pos, const LzMatch& m) {
      Flush(first, pending, literal_start, pos);
      first = false;
      pending = m;
      literal_start = pos + m.length;
    });
    Flush(first, pending, literal_start, in_.size());
    return std::move(out_);
  }

 private:
  // A run of 8 or more literals: opcode 0x00..0x0E for 8..22, then 0x0F with a byte (23..277)
  // or 0x0F 0xFF and 16-bit values, 0xFFFF meaning another follows.
  void LiteralLength(size_t count) {
    if (count <= 22) {
      out_.push_back(static_cast<uint8_t>(count - 8));
      return;
    }
    out_.push_back(0x0F);
    if (count - 23 < 0xFF) {
      out_.push_back(static_cast<uint8_t>(count - 23));
      return;
    }
    out_.push_back(0xFF);
    size_t rest = count - 23 - 0xFF;
    for (;;) {
      const size_t v = std::min<size_t>(rest, 0xFFFF);
      out_.push_back(static_cast<uint8_t>(v));
      out_.push_back(static_cast<uint8_t>(v >> 8));
      rest -= v;
      if (v != 0xFFFF) break;
    }
  }
  // The literal bytes [from, to), each block of up to 32 bytes in stored order.
  void Literals(size_t from, size_t to) {
    while (from < to) {
      const unsigned size = static_cast<unsigned>(std::min<size_t>(32, to - from));
      const size_t base = out_.size();
      out_.resize(base + size);
      for (unsigned i = 0; i < size; ++i) out_[base + order_[size][i]] = in_[from + i];
      from += size;
    }
  }
  // The last byte of every copy form carries the count (0..7) of literals after it.
  void Copy(const LzMatch& m, uint32_t literal) {
    const uint32_t len = m.length;
    const uint32_t d = m.distance;
    if (len <= 14 && d <= 0x200) {
      out_.push_back(static_cast<uint8_t>((len << 4) | ((d - 1) & 0x0F)));
      out_.push_back(static_cast<uint8_t>((((d - 1) >> 4) << 3) | literal));
    } else if (len <= 18 && d <= 0x2000) {
      out_.push_back(static_cast<uint8_t>(0x10 | (len - 3)));
      out_.push_back(static_cast<uint8_t>(d - 1));
      out_.push_back(static_cast<uint8_t>((((d - 1) >> 8) << 3) | literal));
    } else if (len <= 0xFF) {
      out_.push_back(static_cast<uint8_t>(0x20 | (len & 7)));
      out_.push_back(static_cast<uint8_t>(d));
      out_.push_back(static_cast<uint8_t>(d >> 8));
      out_.push_back(static_cast<uint8_t>((len & 0xF8) | literal));
    } else {
      const uint32_t rest = len - 0x100;
      out_.push_back(static_cast<uint8_t>(0x28 | (rest & 7)));
      out_.push_back(static_cast<uint8_t>(d - 1));
      out_.push_back(static_cast<uint8_t>((d - 1) >> 8));
      out_.push_back(static_cast<uint8_t>(rest >> 3));
      out_.push_back(static_cast<uint8_t>(((rest >> 11) << 3) | literal));
    }
  }
  // Writes the pending match (if any) and the literal run [from, to) after it. Copies follow
  // one another directly; a run of 8 or more literals takes its own length opcode.
  void Flush(bool first, const LzMatch& pending, size_t from, size_t to) {
    const size_t count = to - from;
    if (first) {
      LiteralLength(count);
    } else {
      Copy(pending, count <= 7 ? static_cast<uint32_t>(count) : 0);
      if (count > 7) LiteralLength(count);
    }
    Literals(from, to);
  }

  std::span<const uint8_t> in_;
  std::vector<uint8_t> out_;
  uint8_t order_[33][32] = {};
};

}  // namespace

std::vector<uint8_t> Compress2007(std::span<const uint8_t> in, unsigned max_chain) {
  return Encoder(in).Run(max_chain);
}

}  // namespace vz::engine::dwg::detail
