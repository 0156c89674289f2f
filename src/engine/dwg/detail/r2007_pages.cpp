#include "engine/dwg/detail/r2007_pages.h"
#include "engine/dwg/detail/decompress_cursor.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vz::engine::dwg::detail {

namespace {

// GF(256) arithmetic for one primitive polynomial, and the parity check of a code word.
class Galois {
 public:
  explicit Galois(unsigned polynomial) {
    unsigned x = 1;
    for (int i = 0; i < 255; ++i) {
      exp_[i] = static_cast<uint8_t>(x);
      log_[x] = static_cast<uint8_t>(i);
      x <<= 1;
      if (x & 0x100) x ^= polynomial;
    }
    for (int i = 255; i < 512; ++i) exp_[i] = exp_[i - 255];
  }
  // The word is c(x) = sum word[i] x^i (data bytes at the low powers, parity at the high
  // ones); it is valid when c(alpha^j) = 0 for j = 1 .. parity.
  bool Check(const std::array<uint8_t, 255>& word, int parity) const {
    std::array<uint8_t, 16> syndromes{};
    return Syndromes(word, parity, syndromes);
  }
  // Corrects up to parity / 2 wrong bytes in place; returns how many were corrected, or -1
  // when the word has more errors than the code can locate (the word is then unchanged).
  int Correct(std::array<uint8_t, 255>& word, int parity) const {
    std::array<uint8_t, 16> s{};
    if (Syndromes(word, parity, s)) return 0;
    // Berlekamp-Massey: the error locator lambda(x) = prod (1 - X_k x), X_k = alpha^position.
    std::array<uint8_t, 17> lambda{}, prev{}, temp{};
    lambda[0] = prev[0] = 1;
    int errors = 0, shift = 1;
    uint8_t prev_discrepancy = 1;
    for (int n = 0; n < parity; ++n) {
      uint8_t d = s[n];
      for (int i = 1; i <= errors; ++i) d ^= Mul(lambda[i], s[n - i]);
      if (d == 0) {
        ++shift;
        continue;
      }
      const uint8_t factor = Div(d, prev_discrepancy);
      temp = lambda;
      for (int i = 0; i + shift <= parity; ++i) lambda[i + shift] ^= Mul(factor, prev[i]);
      if (2 * errors <= n) {
        errors = n + 1 - errors;
        prev = temp;
        prev_discrepancy = d;
        shift = 1;
      } else {
        ++shift;
      }
    }
    if (errors > parity / 2) return -1;
    // Chien search for the roots X_k^-1, then Forney for the magnitudes:
    // e_k = omega(X_k^-1) / lambda'(X_k^-1), omega(x) = s(x) lambda(x) mod x^parity.
    std::array<uint8_t, 16> omega{};
    for (int i = 0; i < parity; ++i)
      for (int j = 0; j <= i && j <= errors; ++j) omega[i] ^= Mul(lambda[j], s[i - j]);
    std::array<uint8_t, 255> fixed = word;
    int found = 0;
    for (int position = 0; position < 255; ++position) {
      const uint8_t x_inv = exp_[(255 - position) % 255];
      if (Eval(lambda.data(), errors, x_inv) != 0) continue;
      uint8_t derivative = 0;  // odd terms only in characteristic 2
      for (int i = 1; i <= errors; i += 2) derivative ^= Mul(lambda[i], Pow(x_inv, i - 1));
      if (derivative == 0) return -1;
      fixed[position] ^= Div(Eval(omega.data(), parity - 1, x_inv), derivative);
      ++found;
    }
    if (found != errors || !Syndromes(fixed, parity, s)) return -1;
    word = fixed;
    return found;
  }
  // Fills word[k..254] so that the word checks: the parity is x^parity * d(x) mod g(x),
  // g(x) = (x - alpha) ... (x - alpha^parity), d(x) the data bytes word[0..k-1].
  void Encode(std::array<uint8_t, 255>& word, int parity) const {
    std::array<uint8_t, 17> g{};
    g[0] = 1;
    for (int j = 1; j <= parity; ++j) {
      // g *= (x + alpha^j)
      for (int m = j; m >= 0; --m) {
        const uint8_t shifted = m > 0 ? g[m - 1] : 0;
        g[m] = shifted ^ Mul(g[m], exp_[j]);
      }
    }
    std::array<uint8_t, 16> reg{};
    const int k = 255 - parity;
    for (int i = k - 1; i >= 0; --i) {
      const uint8_t feedback = word[i] ^ reg[parity - 1];
      for (int m = parity - 1; m > 0; --m) reg[m] = reg[m - 1] ^ Mul(feedback, g[m]);
      reg[0] = Mul(feedback, g[0]);
    }
    for (int m = 0; m < parity; ++m) word[k + m] = reg[m];
  }

 private:
  uint8_t Mul(uint8_t a, uint8_t b) const {
    return a == 0 || b == 0 ? 0 : exp_[log_[a] + log_[b]];
  }
  uint8_t Div(uint8_t a, uint8_t b) const {
    return a == 0 ? 0 : exp_[log_[a] + 255 - log_[b]];
  }
  uint8_t Pow(uint8_t a, int n) const {
    return n == 0 ? 1 : a == 0 ? 0 : exp_[(log_[a] * n) % 255];
  }
  // p(x) = p[0] + p[1] x + ... + p[degree] x^degree at x.
  uint8_t Eval(const uint8_t* p, int degree, uint8_t x) const {
    uint8_t v = 0;
    for (int i = degree; i >= 0; --i) v = Mul(v, x) ^ p[i];
    return v;
  }
  // s[j - 1] = c(alpha^j), j = 1 .. parity; true when all are zero.
  bool Syndromes(const std::array<uint8_t, 255>& word, int parity,
                 std::array<uint8_t, 16>& s) const {
    bool clean = true;
    for (int j = 1; j <= parity; ++j) {
      unsigned v = 0;
      for (int i = 254; i >= 0; --i) v = (v == 0 ? 0 : exp_[log_[v] + j]) ^ word[i];  // Horner
      s[j - 1] = static_cast<uint8_t>(v);
      clean = clean && v == 0;
    }
    return clean;
  }

  std::array<uint8_t, 512> exp_{};
  std::array<uint8_t, 256> log_{};
};

const Galois& Field(RsKind kind) {
  // x^8+x^6+x^5+x^3+1 for system pages, x^8+x^4+x^3+x^2+1 for data pages.
  static const Galois system(0x169);
  static const Galois data(0x11D);
  return kind == RsKind::kSystem ? system : data;
}

}  // namespace

RsDecoded DecodeReedSolomon(std::span<const uint8_t> encoded, size_t block_count, RsKind kind,
                            bool interleaved, bool correct) {
  const size_t k = kind == RsKind::kSystem ? 239 : 251;
  RsDecoded out;
  if (encoded.size() / 255 < block_count) return out;
  out.data.resize(block_count * k);
  const Galois& field = Field(kind);
  std::array<uint8_t, 255> word{};
  for (size_t b = 0; b < block_count; ++b) {
    for (size_t i = 0; i < 255; ++i) {
      if (interleaved) {
        word[i] = encoded[i * block_count + b];
      } else {
        // Data blocks one after another, then the parity blocks.
        word[i] = i < k ? encoded[b * k + i] : encoded[block_count * k + b * (255 - k) + (i - k)];
      }
    }
    const int parity = static_cast<int>(255 - k);
    if (!field.Check(word, parity)) {
      const int fixed = correct ? field.Correct(word, parity) : -1;
      if (fixed > 0) out.corrected += static_cast<size_t>(fixed);
      else if (out.bad_block == SIZE_MAX) out.bad_block = b;
    }
    std::memcpy(out.data.data() + b * k, word.data(), k);
  }
  return out;
}

std::vector<uint8_t> EncodeReedSolomon(std::span<const uint8_t> data, RsKind kind,
                                       bool interleaved) {
  const size_t k = kind == RsKind::kSystem ? 239 : 251;
  const size_t block_count = (data.size() + k - 1) / k;
  std::vector<uint8_t> out(block_count * 255);
  const Galois& field = Field(kind);
  std::array<uint8_t, 255> word{};
  for (size_t b = 0; b < block_count; ++b) {
    word.fill(0);
    const size_t from = b * k;
    std::memcpy(word.data(), data.data() + from, std::min(k, data.size() - from));
    field.Encode(word, static_cast<int>(255 - k));
    for (size_t i = 0; i < 255; ++i) {
      if (interleaved)
        out[i * block_count + b] = word[i];
      else
        out[i < k ? b * k + i : block_count * k + b * (255 - k) + (i - k)] = word[i];
    }
  }
  return out;
}

namespace {

// Literal runs are stored byte-permuted in blocks of up to 32 bytes. Each row lists the
// pieces (size, source offset) in target order; sizes 1, 4 and 8 are plain copies.
struct Piece {
  uint8_t size, offset;
};
constexpr Piece kEnd{0, 0};
constexpr std::array<std::array<Piece, 6>, 33> kLiteralOrder{{
    {{kEnd}},
    {{{1, 0}, kEnd}},
    {{{1, 1}, {1, 0}, kEnd}},
    {{{1, 2}, {1, 1}, {1, 0}, kEnd}},
    {{{1, 0}, {1, 1}, {1, 2}, {1, 3}, kEnd}},
    {{{1, 4}, {4, 0}, kEnd}},
    {{{1, 5}, {4, 1}, {1, 0}, kEnd}},
    {{{2, 5}, {4, 1}, {1, 0}, kEnd}},
    {{{4, 0}, {4, 4}, kEnd}},
    {{{1, 8}, {8, 0}, kEnd}},
    {{{1, 9}, {8, 1}, {1, 0}, kEnd}},
    {{{2, 9}, {8, 1}, {1, 0}, kEnd}},
    {{{4, 8}, {8, 0}, kEnd}},
    {{{1, 12}, {4, 8}, {8, 0}, kEnd}},
    {{{1, 13}, {4, 9}, {8, 1}, {1, 0}, kEnd}},
    {{{2, 13}, {4, 9}, {8, 1}, {1, 0}, kEnd}},
    {{{8, 8}, {8, 0}, kEnd}},
    {{{8, 9}, {1, 8}, {8, 0}, kEnd}},
    {{{1, 17}, {16, 1}, {1, 0}, kEnd}},
    {{{3, 16}, {16, 0}, kEnd}},
    {{{4, 16}, {16, 0}, kEnd}},
    {{{1, 20}, {4, 16}, {16, 0}, kEnd}},
    {{{2, 20}, {4, 16}, {16, 0}, kEnd}},
    {{{3, 20}, {4, 16}, {16, 0}, kEnd}},
    {{{8, 16}, {16, 0}, kEnd}},
    {{{8, 17}, {1, 16}, {16, 0}, kEnd}},
    {{{1, 25}, {8, 17}, {1, 16}, {16, 0}, kEnd}},
    {{{2, 25}, {8, 17}, {1, 16}, {16, 0}, kEnd}},
    {{{4, 24}, {8, 16}, {16, 0}, kEnd}},
    {{{1, 28}, {4, 24}, {8, 16}, {16, 0}, kEnd}},
    {{{2, 28}, {4, 24}, {8, 16}, {16, 0}, kEnd}},
    {{{1, 30}, {4, 26}, {8, 18}, {16, 2}, {2, 0}, kEnd}},
    {{{16, 16}, {16, 0}, kEnd}},
}};

// Copies one block of 1..32 literal bytes from src to dst in stored order.
void CopyPermuted(const uint8_t* src, unsigned size, uint8_t* dst) {
  if (size == 1 || size == 4 || size == 8) {
    std::memcpy(dst, src, size);
    return;
  }
  for (const Piece& p : kLiteralOrder[size]) {
    if (p.size == 0) break;
    CopyPermuted(src + p.offset, p.size, dst);
    dst += p.size;
  }
}

}  // namespace

void LiteralBlockOrder(unsigned size, uint8_t* order) {
  uint8_t index[32];
  for (uint8_t i = 0; i < 32; ++i) index[i] = i;
  CopyPermuted(index, size, order);
}

namespace {

class Decoder2007 : DecompressCursor {
 public:
  Decoder2007(std::span<const uint8_t> in, std::span<uint8_t> out) : DecompressCursor(in, out) {}

  DecompressResult Run() {
    uint32_t length = 0;
    if (in_.empty()) return Done();
    opcode_ = Byte();
    if ((opcode_ & 0xF0) == 0x20) {
      // Two bytes after this first opcode are skipped; the third holds a short literal count.
      Byte();
      Byte();
      length = Byte() & 7u;
    }
    while (ok() && pos_ < in_.size()) {
      if (length == 0) length = LiteralLength();
      Literal(length);
      if (!ok() || pos_ >= in_.size()) break;
      length = Chunks();
    }
    return Done();
  }

 private:
  uint32_t LiteralLength() {
    uint32_t length = opcode_ + 8u;
    if (length == 0x17) {
      uint32_t n = Byte();
      length += n;
      if (n == 0xFF) {
        do {
          n = Byte();
          n |= uint32_t{Byte()} << 8;
          length += n;
          if (length > out_.size()) {
            Fail("literal run longer than the page");
            return 0;
          }
        } while (ok() && n == 0xFFFF);
      }
    }
    return length;
  }
  void Literal(uint32_t count) {
    if (!LiteralFits(count)) return;
    const uint8_t* src = in_.data() + pos_;
    uint8_t* dst = out_.data() + produced_;
    uint32_t left = count;
    while (left >= 32) {
      CopyPermuted(src, 32, dst);
      src += 32;
      dst += 32;
      left -= 32;
    }
    if (left > 0) CopyPermuted(src, left, dst);
    pos_ += count;
    produced_ += count;
  }
  // Reads one copy instruction starting with opcode_; leaves the next opcode in opcode_.
  void Instruction(uint32_t* offset, uint32_t* length) {
    switch (opcode_ >> 4) {
      case 0: {
        *length = (opcode_ & 0x0Fu) + 0x13;
        *offset = Byte();
        opcode_ = Byte();
        *length += (opcode_ >> 3) & 0x10u;
        *offset += ((opcode_ & 0x78u) << 5) + 1;
        break;
      }
      case 1: {
        *length = (opcode_ & 0x0Fu) + 3;
        *offset = Byte();
        opcode_ = Byte();
        *offset += ((opcode_ & 0xF8u) << 5) + 1;
        break;
      }
      case 2: {
        *offset = Byte();
        *offset |= uint32_t{Byte()} << 8;
        *length = opcode_ & 7u;
        if ((opcode_ & 8) == 0) {
          opcode_ = Byte();
          *length += opcode_ & 0xF8u;
        } else {
          ++*offset;
          *length += uint32_t{Byte()} << 3;
          opcode_ = Byte();
          *length += ((opcode_ & 0xF8u) << 8) + 0x100;
        }
        break;
      }
      default: {
        *length = opcode_ >> 4;
        *offset = opcode_ & 0x0Fu;
        opcode_ = Byte();
        *offset += ((opcode_ & 0xF8u) << 1) + 1;
        break;
      }
    }
  }
  // Back references until one carries a literal count; returns that count (0: the next
  // opcode, already read, starts a literal length).
  uint32_t Chunks() {
    opcode_ = Byte();
    uint32_t offset = 0, length = 0;
    Instruction(&offset, &length);
    for (;;) {
      if (!ok()) return 0;
      if (offset == 0 || offset > produced_) {
        Fail("back reference before the start of the output");
        return 0;
      }
      if (length > out_.size() - produced_) {
        Fail("output larger than the page");
        return 0;
      }
      for (uint32_t i = 0; i < length; ++i, ++produced_) out_[produced_] = out_[produced_ - offset];
      length = opcode_ & 7u;
      if (length != 0 || pos_ >= in_.size()) return length;
      opcode_ = Byte();
      if ((opcode_ >> 4) == 0) return 0;
      if ((opcode_ >> 4) == 0x0F) opcode_ &= 0x0F;
      Instruction(&offset, &length);
    }
  }
  uint8_t opcode_ = 0;
};

}  // namespace

DecompressResult Decompress2007(std::span<const uint8_t> in, std::span<uint8_t> out) {
  return Decoder2007(in, out).Run();
}

}  // namespace vz::engine::dwg::detail
