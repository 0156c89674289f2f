#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/dwg/detail/r2007_pages.h"

namespace vz::engine::dwg::detail {
namespace {

std::string Decode(const std::vector<uint8_t>& in, size_t room, DecompressResult* r) {
  std::vector<uint8_t> out(room);
  *r = Decompress2007(in, out);
  return std::string(out.begin(), out.begin() + static_cast<long>(r->produced));
}

std::vector<uint8_t> Literal(std::vector<uint8_t> head, const std::string& stored) {
  head.insert(head.end(), stored.begin(), stored.end());
  return head;
}

struct Case {
  const char* name;
  std::vector<uint8_t> in;
  std::string expected;
};

TEST(Decompress2007, LiteralRunsAreStoredPermuted) {
  const std::string s32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
  const std::vector<Case> cases = {
      // Short runs: opcode 0x2X, two skipped bytes, count in the low 3 bits of the third.
      {"2 reversed", Literal({0x20, 0, 0, 2}, "ba"), "ab"},
      {"3 reversed", Literal({0x20, 0, 0, 3}, "cba"), "abc"},
      {"4 straight", Literal({0x20, 0, 0, 4}, "abcd"), "abcd"},
      {"5: last byte first", Literal({0x20, 0, 0, 5}, "bcdea"), "abcde"},
      // 7: 2 [5], 4 [1], 1 [0], the 2-byte piece itself reversed.
      {"7", Literal({0x20, 0, 0, 7}, "gbcdefa"), "afbcdeg"},
      // Opcode 0x08: 16 bytes, halves swapped.
      {"16 halves swapped", Literal({0x08}, s32.substr(0, 16)), s32.substr(8, 8) + s32.substr(0, 8)},
      // Opcode 0x0F: 0x17 plus the next byte (9) = 32; each half of 16 swapped as well.
      {"32", Literal({0x0F, 9}, s32),
       s32.substr(24, 8) + s32.substr(16, 8) + s32.substr(8, 8) + s32.substr(0, 8)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DecompressResult r;
    EXPECT_EQ(Decode(c.in, c.expected.size(), &r), c.expected);
    EXPECT_TRUE(r.ok) << r.error;
  }
}

TEST(Decompress2007, BackReferencesAndTheLiteralsAfterThem) {
  const std::vector<Case> cases = {
      // 0x40: copy 4 from 1 back; the next byte completes the offset, its low bits (0) say
      // no literals follow.
      {"copy", Literal({0x20, 0, 0, 2}, std::string("ba\x40\x00", 4)), "abbbbb"},
      // The same copy, then 2 literals (stored reversed).
      {"copy then literal", Literal({0x20, 0, 0, 2}, std::string("ba\x40\x02" "dc", 6)),
       "abbbbbcd"},
      // 0x11: copy (1 + 3) = 4 bytes from (2 + 1) back: "abc" -> "abcabca".
      {"copy with a byte offset", Literal({0x20, 0, 0, 3}, std::string("cba\x11\x02\x00", 6)),
       "abcabca"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DecompressResult r;
    EXPECT_EQ(Decode(c.in, c.expected.size(), &r), c.expected);
    EXPECT_TRUE(r.ok) << r.error;
  }
}

TEST(Decompress2007, RejectsDamagedStreamsWithoutOverrun) {
  struct Bad {
    const char* name;
    std::vector<uint8_t> in;
    size_t room;
    const char* error;
  };
  const std::vector<Bad> cases = {
      {"reference before the start", Literal({0x20, 0, 0, 1}, std::string("a\x40\x08", 3)), 64,
       "back reference"},
      {"literal past the input", Literal({0x0A}, "x"), 64, "literal run"},
      {"output larger than the page", Literal({0x20, 0, 0, 2}, std::string("ba\x40\x00", 4)), 4,
       "output larger"},
      {"instruction cut short", Literal({0x20, 0, 0, 1}, std::string("a\x20", 2)), 64,
       "inside an opcode"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DecompressResult r;
    Decode(c.in, c.room, &r);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
  }
}

// GF(256) over x^8+x^6+x^5+x^3+1, to build code words as multiples of the generator
// (x - a^1)...(x - a^16) independently of the reader's parity check.
struct Gf {
  std::array<uint8_t, 512> exp{};
  std::array<int, 256> log{};
  Gf() {
    unsigned x = 1;
    for (int i = 0; i < 255; ++i) {
      exp[i] = static_cast<uint8_t>(x);
      log[x] = i;
      x <<= 1;
      if (x & 0x100) x ^= 0x169;
    }
    for (int i = 255; i < 512; ++i) exp[i] = exp[i - 255];
  }
  uint8_t Mul(uint8_t a, uint8_t b) const {
    return (a == 0 || b == 0) ? 0 : exp[log[a] + log[b]];
  }
};

std::vector<uint8_t> SystemCodeWord(const Gf& gf, uint8_t seed) {
  std::vector<uint8_t> g{1};  // coefficients, lowest power first
  for (int j = 1; j <= 16; ++j) {
    std::vector<uint8_t> next(g.size() + 1, 0);
    for (size_t i = 0; i < g.size(); ++i) {
      next[i + 1] ^= g[i];                    // x * g
      next[i] ^= gf.Mul(g[i], gf.exp[j]);     // a^j * g (minus is plus here)
    }
    g = next;
  }
  std::vector<uint8_t> word(255, 0);
  for (int i = 0; i < 239; ++i) {
    const uint8_t m = static_cast<uint8_t>(seed + i * 7);
    for (size_t k = 0; k < g.size(); ++k) word[i + k] ^= gf.Mul(m, g[k]);
  }
  return word;
}

TEST(ReedSolomon, ExtractsInterleavedDataAndChecksParity) {
  const Gf gf;
  std::array<std::vector<uint8_t>, 3> words;
  std::vector<uint8_t> encoded(3 * 255);
  for (size_t b = 0; b < 3; ++b) {
    words[b] = SystemCodeWord(gf, static_cast<uint8_t>(b * 50 + 1));
    for (size_t i = 0; i < 255; ++i) encoded[i * 3 + b] = words[b][i];
  }
  RsDecoded ok = DecodeReedSolomon(encoded, 3, RsKind::kSystem, true);
  EXPECT_EQ(ok.bad_block, SIZE_MAX);
  ASSERT_EQ(ok.data.size(), 3u * 239);
  for (size_t b = 0; b < 3; ++b)
    EXPECT_TRUE(std::equal(words[b].begin(), words[b].begin() + 239, ok.data.begin() + b * 239));

  encoded[1 * 3 + 2] ^= 0x10;  // one byte of the third block
  EXPECT_EQ(DecodeReedSolomon(encoded, 3, RsKind::kSystem, true, false).bad_block, 2u);
  // Corrected when asked to.
  RsDecoded fixed = DecodeReedSolomon(encoded, 3, RsKind::kSystem, true);
  EXPECT_EQ(fixed.bad_block, SIZE_MAX);
  EXPECT_EQ(fixed.corrected, 1u);
  EXPECT_EQ(fixed.data, ok.data);

  // Too few bytes for the blocks asked for: no data.
  EXPECT_TRUE(DecodeReedSolomon(std::span(encoded).first(300), 3, RsKind::kSystem, true)
                  .data.empty());
}

}  // namespace
}  // namespace vz::engine::dwg::detail
