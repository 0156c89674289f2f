// Writing side of the page coding: both LZ77 compressors against their decompressors, and the
// Reed-Solomon encoder against the decoder (with errors injected), on made-up and real pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/dwg/detail/r2004_compress.h"
#include "engine/dwg/detail/r2004_decompress.h"
#include "engine/dwg/detail/r2007_compress.h"
#include "engine/dwg/detail/r2007_pages.h"
#include "engine/dwg/detail/sectioned_file.h"
#include "dwg_files.h"

namespace vz::engine::dwg::detail {
namespace {

enum class Pattern { kZeros, kRandom, kText, kRamp, kRuns, kFarRepeat };

std::vector<uint8_t> Make(Pattern p, size_t size, unsigned seed = 7) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(size);
  static const std::string words[] = {"LAYER ", "AcDbLine ", "0.000000 ", "CONTINUOUS ", "\x01\x02"};
  switch (p) {
    case Pattern::kZeros: break;
    case Pattern::kRandom:
      for (auto& b : v) b = static_cast<uint8_t>(rng());
      break;
    case Pattern::kText: {
      size_t at = 0;
      while (at < size) {
        const std::string& w = words[rng() % 5];
        for (char c : w)
          if (at < size) v[at++] = static_cast<uint8_t>(c);
        if (at < size && rng() % 4 == 0) v[at++] = static_cast<uint8_t>(rng());
      }
      break;
    }
    case Pattern::kRamp:
      for (size_t i = 0; i < size; ++i) v[i] = static_cast<uint8_t>(i * 7 + i / 256);
      break;
    case Pattern::kRuns:
      for (size_t i = 0; i < size;) {
        const uint8_t b = static_cast<uint8_t>(rng());
        const size_t run = 1 + rng() % 300;
        for (size_t k = 0; k < run && i < size; ++k) v[i++] = b;
      }
      break;
    case Pattern::kFarRepeat:
      // Random blocks that come back 0x4000..0x7000 bytes later: far references only.
      for (size_t i = 0; i < size; ++i)
        v[i] = i >= 0x5000 && (i / 64) % 3 != 0 ? v[i - 0x5000] : static_cast<uint8_t>(rng());
      break;
  }
  return v;
}

const char* Name(Pattern p) {
  switch (p) {
    case Pattern::kZeros: return "zeros";
    case Pattern::kRandom: return "random";
    case Pattern::kText: return "text";
    case Pattern::kRamp: return "ramp";
    case Pattern::kRuns: return "runs";
    case Pattern::kFarRepeat: return "far repeats";
  }
  return "?";
}

const Pattern kPatterns[] = {Pattern::kZeros, Pattern::kRandom,   Pattern::kText,
                             Pattern::kRamp,  Pattern::kRuns,     Pattern::kFarRepeat};
// Empty, the format's short-run limits, and pages at and past the page sizes.
const size_t kSizes[] = {0, 1, 3, 4, 5, 7, 8, 9, 31, 32, 33, 255, 1000, 0x4001, 0x7400, 0x7401, 0xF800, 0x20000};

std::vector<uint8_t> Inflate2004(const std::vector<uint8_t>& packed, size_t room) {
  std::vector<uint8_t> out(room);
  const DecompressResult r = Decompress2004(packed, out);
  EXPECT_TRUE(r.ok) << r.error << " at " << r.input_offset;
  out.resize(r.produced);
  return out;
}

std::vector<uint8_t> Inflate2007(const std::vector<uint8_t>& packed, size_t room) {
  std::vector<uint8_t> out(room);
  const DecompressResult r = Decompress2007(packed, out);
  EXPECT_TRUE(r.ok) << r.error << " at " << r.input_offset;
  out.resize(r.produced);
  return out;
}

TEST(Compress2004, RoundTripsEveryPatternAndSize) {
  for (Pattern p : kPatterns) {
    for (size_t size : kSizes) {
      SCOPED_TRACE(std::string(Name(p)) + " " + std::to_string(size));
      const auto data = Make(p, size);
      const auto packed = Compress2004(data);
      auto expected = data;
      if (size > 0 && size < 4) expected.resize(4, 0);  // the format's shortest stream
      EXPECT_EQ(Inflate2004(packed, expected.size() + 16), expected);
      ASSERT_GE(packed.size(), 3u);
      EXPECT_EQ(std::vector<uint8_t>(packed.end() - 3, packed.end()),
                (std::vector<uint8_t>{0x11, 0x00, 0x00}));
      // Incompressible data grows by a few bytes only; repetitive data shrinks.
      if (p == Pattern::kRandom) {
        EXPECT_LE(packed.size(), size + size / 100 + 8);
      }
      if (p == Pattern::kZeros && size >= 1000) {
        EXPECT_LE(packed.size(), size / 50);
      }
      if (p == Pattern::kText && size >= 1000) {
        EXPECT_LE(packed.size(), size / 2);
      }
      if (p == Pattern::kFarRepeat && size >= 0x7400) {
        EXPECT_LE(packed.size(), size * 9 / 10);
      }
    }
  }
}

// A random block of `length` bytes that comes back `distance` bytes later, between random
// bytes: one back reference of exactly that reach and length (when the format reaches it),
// and literal runs of `gap` bytes after it. The opcode forms change at offsets 0x400 and
// 0x4000, at lengths 14, 0x21 and 0x21 + 0xFF; far offsets end at 0x7FFF.
TEST(Compress2004, BackReferencesAtTheFormsLimits) {
  struct Case {
    size_t distance, length, gap;
    bool reachable;
  } cases[] = {
      {1, 200, 0, true},        {3, 4, 1, true},          {0x400, 14, 2, true},
      {0x401, 15, 3, true},     {0x400, 0x21, 4, true},   {0x3FFF, 0x21, 17, true},
      {0x4000, 0x22, 18, true}, {0x4001, 0x121, 19, true}, {0x4000, 9, 5, true},
      {0x4000, 10, 0x111, true}, {0x7FFF, 4, 3, true},    {0x7FFF, 0x1000, 1, true},
      {0x8000, 64, 0, false},   {0x9000, 64, 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("distance " + std::to_string(c.distance) + ", length " +
                 std::to_string(c.length) + ", gap " + std::to_string(c.gap));
    std::vector<uint8_t> data = Make(Pattern::kRandom, 8 + c.distance + c.length + c.gap, 3);
    for (size_t i = 0; i < c.length; ++i) data[8 + c.distance + i] = data[8 + i];
    const auto packed = Compress2004(data);
    EXPECT_EQ(Inflate2004(packed, data.size()), data);
    // The same bytes without the repeat (random throughout) give the size of literals only:
    // a repeat within reach saves nearly its length, one out of reach nothing.
    const auto plain = Compress2004(Make(Pattern::kRandom, data.size(), 3));
    if (c.reachable && c.length >= 16) {
      EXPECT_LE(packed.size() + c.length - 12, plain.size());
    }
    if (!c.reachable) {
      EXPECT_GE(packed.size() + 8, plain.size());
    }
  }
}

TEST(Compress2007, RoundTripsEveryPatternAndSize) {
  for (Pattern p : kPatterns) {
    for (size_t size : kSizes) {
      SCOPED_TRACE(std::string(Name(p)) + " " + std::to_string(size));
      const auto data = Make(p, size);
      const auto packed = Compress2007(data);
      EXPECT_EQ(Inflate2007(packed, size), data);
      if (p == Pattern::kRandom) {
        EXPECT_LE(packed.size(), size + size / 100 + 8);
      }
      if (p == Pattern::kZeros && size >= 1000) {
        EXPECT_LE(packed.size(), size / 50);
      }
      if (p == Pattern::kText && size >= 1000) {
        EXPECT_LE(packed.size(), size / 2);
      }
    }
  }
}

TEST(Compressors, ChainLengthTradesSpeedForSize) {
  const auto data = Make(Pattern::kText, 0x7400);
  const size_t quick = Compress2004(data, {1}).size();
  const size_t thorough = Compress2004(data, {256}).size();
  EXPECT_LT(thorough, quick);
  EXPECT_EQ(Inflate2004(Compress2004(data, {1}), data.size()), data);
}

// Every page of real sections, as the container reader assembles them.
TEST(Compressors, RoundTripRealSections) {
  for (const char* path : {"libredwg/dwg/2004/Line.dwg", "libredwg/dwg/2007/Line.dwg",
                           "acadsharp-samples/dwg/sample_AC1018.dwg"}) {
    SCOPED_TRACE(path);
    const auto bytes = test::ReadFile(test::CorpusDir() + path);
    ASSERT_FALSE(bytes.empty());
    const SectionedFile file = ReadSectionedFile(bytes, path);
    size_t raw = 0, packed = 0;
    for (const auto& s : file.sections) {
      for (size_t at = 0; at < s.data.size(); at += 0x7400) {
        const std::vector<uint8_t> page(s.data.begin() + static_cast<long>(at),
                                        s.data.begin() + static_cast<long>(std::min(s.data.size(), at + 0x7400)));
        const auto a = Compress2004(page);
        auto expected = page;
        if (page.size() < 4) expected.resize(4, 0);
        EXPECT_EQ(Inflate2004(a, expected.size()), expected) << s.name;
        EXPECT_EQ(Inflate2007(Compress2007(page), page.size()), page) << s.name;
        raw += page.size();
        packed += a.size();
      }
    }
    EXPECT_LT(packed, raw);
  }
}

std::vector<uint8_t> Flip(std::vector<uint8_t> coded, const std::vector<size_t>& at) {
  for (size_t i : at) coded[i] ^= static_cast<uint8_t>(0x5A + i);
  return coded;
}

struct RsCase {
  const char* name;
  RsKind kind;
  bool interleaved;
  size_t data_size;
};

TEST(ReedSolomon, EncodedPagesDecodeAndInjectedErrorsAreCorrected) {
  const RsCase cases[] = {
      {"system, 3 blocks interleaved (file header)", RsKind::kSystem, true, 3 * 239},
      {"system, one partial block", RsKind::kSystem, true, 100},
      {"data, 1 block", RsKind::kData, true, 251},
      {"data, many blocks interleaved", RsKind::kData, true, 0xF800},
      {"data, many blocks plain", RsKind::kData, false, 5000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t k = c.kind == RsKind::kSystem ? 239 : 251;
    const size_t t = (255 - k) / 2;
    const auto data = Make(Pattern::kRandom, c.data_size, 11);
    const auto coded = EncodeReedSolomon(data, c.kind, c.interleaved);
    const size_t blocks = (c.data_size + k - 1) / k;
    ASSERT_EQ(coded.size(), blocks * 255);
    auto expected = data;
    expected.resize(blocks * k, 0);

    RsDecoded clean = DecodeReedSolomon(coded, blocks, c.kind, c.interleaved);
    EXPECT_EQ(clean.bad_block, SIZE_MAX);
    EXPECT_EQ(clean.corrected, 0u);
    EXPECT_EQ(clean.data, expected);

    // t wrong bytes in the first code word (data and parity bytes alike) and in the last.
    std::vector<size_t> where;
    for (size_t e = 0; e < t; ++e) {
      const size_t i = e * 97 % 255;  // position within the word
      where.push_back(c.interleaved ? i * blocks : (i < k ? i : blocks * k + (i - k)));
      const size_t last = blocks - 1;
      if (last > 0) where.push_back(c.interleaved ? i * blocks + last : (i < k ? last * k + i : blocks * k + last * (255 - k) + (i - k)));
    }
    RsDecoded fixed = DecodeReedSolomon(Flip(coded, where), blocks, c.kind, c.interleaved);
    EXPECT_EQ(fixed.bad_block, SIZE_MAX);
    EXPECT_EQ(fixed.corrected, where.size());
    EXPECT_EQ(fixed.data, expected);

    // Without correction the damage is reported.
    RsDecoded checked = DecodeReedSolomon(Flip(coded, where), blocks, c.kind, c.interleaved, false);
    EXPECT_EQ(checked.bad_block, 0u);

    // One more error than the code corrects in the first word: reported. (Only for system
    // pages: a (255,251) word with 3 errors lies within 2 of another code word about half of
    // the time, which no decoder can tell; the data page checksum catches those.)
    if (c.kind == RsKind::kSystem) {
      std::vector<size_t> too_many;
      for (size_t e = 0; e <= t; ++e) too_many.push_back(c.interleaved ? (e * 31 % 255) * blocks : e * 31 % k);
      RsDecoded bad = DecodeReedSolomon(Flip(coded, too_many), blocks, c.kind, c.interleaved);
      EXPECT_EQ(bad.bad_block, 0u);
      EXPECT_EQ(bad.corrected, 0u);
    }
  }
}

}  // namespace
}  // namespace vz::engine::dwg::detail
