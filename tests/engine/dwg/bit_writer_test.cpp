/*
 * Checks BitWriter both against BitReader and against fixed bit strings. Each code is written,
 * read back, and its size compared with the shortest form the writer must choose. Handles are
 * turned into offset codes by OffsetHandle and resolved again by AbsoluteHandle. Texts are checked
 * for their terminator and UTF-16 size, and a placeholder RL is patched after later writes. Each
 * test builds its own BitWriter and reads only from its bytes() and position(), so no state is
 * shared.
 */
#include "engine/dwg/bit_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "bit_string.h"

namespace vz::engine::dwg {
namespace {

// One value of one code: written after a lead of `offset` bits (to test every alignment),
// then read back by BitReader; the read value and the bits taken must match.
struct RoundTrip {
  // Put into SCOPED_TRACE together with the lead width, so a failure names both the code and the
  // alignment.
  const char* name;
  std::function<void(BitWriter&)> write;
  // Every reader returns a double so integer and floating codes share one table. Results a double
  // cannot hold exactly, such as the RLL value or the sign of -0.0, are compared inside the lambda
  // and come back as 1 or 0.
  std::function<double(BitReader&)> read;
  double expected;
  // Worked from the code's layout: "BS 255" is a 2-bit code plus one byte (10), "BL 256" a 2-bit
  // code plus 32 bits (34), and "DD 6 bytes" a 2-bit code plus 48 bits (50), because 1 + 2^-20
  // differs from 1.0 in mantissa bit 32.
  uint64_t bits;  // the size of the shortest form
};

uint64_t Raw(double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  return u;
}

TEST(BitWriter, EveryCodeReadsBackInItsShortestForm) {
  // Captured by value into the one lambda that needs it, because the table's other lambdas capture
  // nothing.
  const double pi = 3.14159265358979323846;
  const std::vector<RoundTrip> cases = {
      {"B 1", [](BitWriter& w) { w.B(true); }, [](BitReader& r) { return r.B(); }, 1, 1},
      {"BB 3", [](BitWriter& w) { w.BB(3); }, [](BitReader& r) { return r.BB(); }, 3, 2},
      {"3B 0", [](BitWriter& w) { w.B3(0); }, [](BitReader& r) { return r.B3(); }, 0, 1},
      {"3B 2", [](BitWriter& w) { w.B3(2); }, [](BitReader& r) { return r.B3(); }, 2, 2},
      {"3B 6", [](BitWriter& w) { w.B3(6); }, [](BitReader& r) { return r.B3(); }, 6, 3},
      {"3B 7", [](BitWriter& w) { w.B3(7); }, [](BitReader& r) { return r.B3(); }, 7, 3},
      {"RC", [](BitWriter& w) { w.RC(0xA5); }, [](BitReader& r) { return r.RC(); }, 0xA5, 8},
      {"RS", [](BitWriter& w) { w.RS(0xBEEF); }, [](BitReader& r) { return r.RS(); }, 0xBEEF, 16},
      {"RL", [](BitWriter& w) { w.RL(0x89ABCDEF); }, [](BitReader& r) { return r.RL(); },
       static_cast<double>(0x89ABCDEFu), 32},
      {"RLL", [](BitWriter& w) { w.RLL(0x0102030405060708ull); },
       [](BitReader& r) { return static_cast<double>(r.RLL() == 0x0102030405060708ull); }, 1, 64},
      {"RD", [](BitWriter& w) { w.RD(-2.75); }, [](BitReader& r) { return r.RD(); }, -2.75, 64},
      {"BS 0", [](BitWriter& w) { w.BS(0); }, [](BitReader& r) { return r.BS(); }, 0, 2},
      {"BS 256", [](BitWriter& w) { w.BS(256); }, [](BitReader& r) { return r.BS(); }, 256, 2},
      {"BS 255", [](BitWriter& w) { w.BS(255); }, [](BitReader& r) { return r.BS(); }, 255, 10},
      {"BS 257", [](BitWriter& w) { w.BS(257); }, [](BitReader& r) { return r.BS(); }, 257, 18},
      {"BS -1", [](BitWriter& w) { w.BS(-1); }, [](BitReader& r) { return r.BS(); }, -1, 18},
      {"BL 0", [](BitWriter& w) { w.BL(0); }, [](BitReader& r) { return r.BL(); }, 0, 2},
      {"BL 200", [](BitWriter& w) { w.BL(200); }, [](BitReader& r) { return r.BL(); }, 200, 10},
      {"BL 256 needs a long", [](BitWriter& w) { w.BL(256); },
       [](BitReader& r) { return r.BL(); }, 256, 34},
      {"BL -5", [](BitWriter& w) { w.BL(-5); }, [](BitReader& r) { return r.BL(); }, -5, 34},
      {"BLL 0", [](BitWriter& w) { w.BLL(0); },
       [](BitReader& r) { return static_cast<double>(r.BLL()); }, 0, 3},
      {"BLL 0x10203", [](BitWriter& w) { w.BLL(0x10203); },
       [](BitReader& r) { return static_cast<double>(r.BLL()); }, 0x10203, 27},
      {"BD 0", [](BitWriter& w) { w.BD(0.0); }, [](BitReader& r) { return r.BD(); }, 0.0, 2},
      {"BD 1", [](BitWriter& w) { w.BD(1.0); }, [](BitReader& r) { return r.BD(); }, 1.0, 2},
      {"BD pi", [=](BitWriter& w) { w.BD(pi); }, [](BitReader& r) { return r.BD(); }, pi, 66},
      {"BD -0 keeps its sign", [](BitWriter& w) { w.BD(-0.0); },
       [](BitReader& r) { return std::signbit(r.BD()) ? 1.0 : 0.0; }, 1, 66},
      {"DD default", [](BitWriter& w) { w.DD(12.5, 12.5); },
       [](BitReader& r) { return r.DD(12.5); }, 12.5, 2},
      {"DD low 4 bytes", [](BitWriter& w) { w.DD(1.0 + std::ldexp(1.0, -40), 1.0); },
       [](BitReader& r) { return r.DD(1.0); }, 1.0 + std::ldexp(1.0, -40), 34},
      {"DD 6 bytes", [](BitWriter& w) { w.DD(1.0 + std::ldexp(1.0, -20), 1.0); },
       [](BitReader& r) { return r.DD(1.0); }, 1.0 + std::ldexp(1.0, -20), 50},
      {"DD full", [](BitWriter& w) { w.DD(-300.0, 1.0); },
       [](BitReader& r) { return r.DD(1.0); }, -300.0, 66},
      {"BT zero, one bit", [](BitWriter& w) { w.BT(0.0, true); },
       [](BitReader& r) { return r.BT(true); }, 0.0, 1},
      {"BT R13 form", [](BitWriter& w) { w.BT(0.0, false); },
       [](BitReader& r) { return r.BT(false); }, 0.0, 2},
      {"BT value", [](BitWriter& w) { w.BT(2.5, true); },
       [](BitReader& r) { return r.BT(true); }, 2.5, 67},
      {"BE unit z, one bit", [](BitWriter& w) { w.BE({0, 0, 1}, true); },
       [](BitReader& r) { return r.BE(true).z; }, 1.0, 1},
      {"BE R13 form", [](BitWriter& w) { w.BE({0, 0, 1}, false); },
       [](BitReader& r) { return r.BE(false).z; }, 1.0, 6},
      {"BE other", [](BitWriter& w) { w.BE({0, 1, 0}, true); },
       [](BitReader& r) { return r.BE(true).y; }, 1.0, 7},
      {"MC 0", [](BitWriter& w) { w.MC(0); }, [](BitReader& r) { return r.MC(); }, 0, 8},
      {"MC 63", [](BitWriter& w) { w.MC(63); }, [](BitReader& r) { return r.MC(); }, 63, 8},
      {"MC 64", [](BitWriter& w) { w.MC(64); }, [](BitReader& r) { return r.MC(); }, 64, 16},
      {"MC -1", [](BitWriter& w) { w.MC(-1); }, [](BitReader& r) { return r.MC(); }, -1, 8},
      {"MC -4650", [](BitWriter& w) { w.MC(-4650); }, [](BitReader& r) { return r.MC(); },
       -4650, 16},
      {"MC 112823273", [](BitWriter& w) { w.MC(112823273); },
       [](BitReader& r) { return r.MC(); }, 112823273, 32},
      {"UMC 127", [](BitWriter& w) { w.UMC(127); },
       [](BitReader& r) { return static_cast<double>(r.UMC()); }, 127, 8},
      {"UMC 128", [](BitWriter& w) { w.UMC(128); },
       [](BitReader& r) { return static_cast<double>(r.UMC()); }, 128, 16},
      {"MS 0x7FFF", [](BitWriter& w) { w.MS(0x7FFF); }, [](BitReader& r) { return r.MS(); },
       0x7FFF, 16},
      {"MS 0x8000", [](BitWriter& w) { w.MS(0x8000); }, [](BitReader& r) { return r.MS(); },
       0x8000, 32},
      {"OT before 2010", [](BitWriter& w) { w.OT(0x1F3, false); },
       [](BitReader& r) { return r.OT(false); }, 0x1F3, 18},
      {"OT 2010 byte", [](BitWriter& w) { w.OT(0x13, true); },
       [](BitReader& r) { return r.OT(true); }, 0x13, 10},
      {"OT 2010 from 0x1F0", [](BitWriter& w) { w.OT(0x1F2, true); },
       [](BitReader& r) { return r.OT(true); }, 0x1F2, 10},
      {"OT 2010 class", [](BitWriter& w) { w.OT(0x2F5, true); },
       [](BitReader& r) { return r.OT(true); }, 0x2F5, 18},
  };
  for (const RoundTrip& c : cases) {
    // A lead of 0 bits starts the code byte-aligned. A lead of 3 bits writes 101 first, so every
    // multi-byte field straddles byte boundaries.
    for (unsigned lead : {0u, 3u}) {
      SCOPED_TRACE(std::string(c.name) + " after " + std::to_string(lead) + " bits");
      BitWriter w;
      w.Bits(0x5, lead);
      c.write(w);
      EXPECT_EQ(w.position(), lead + c.bits);
      // The reader is given the written bit count, so reading past the code shows up in ok()
      // rather than as zero padding.
      BitReader r(w.bytes(), w.position());
      r.Bits(lead);
      const double got = c.read(r);
      // ASSERT ends this pass at the first reader error, before the value compare below would
      // report a second, misleading failure.
      ASSERT_TRUE(r.ok()) << r.error();
      EXPECT_EQ(Raw(got), Raw(c.expected)) << got;
      // Checks that the reader consumed exactly as many bits as the writer produced, so both agree
      // on the chosen form.
      EXPECT_EQ(r.position(), lead + c.bits);
    }
  }
}

// Fixed layouts, least significant byte first. For example, MC 4610 (0x1202) is 10000010 (continue
// flag, low 7 bits 2) followed by 00100100 (36, and 36 * 128 + 2 = 4610). "H hard owner 0x23" is
// code 0011, then a count of 0001, then the byte 0x23.
TEST(BitWriter, MatchesTheDocumentedBitStrings) {
  struct Case {
    const char* name;
    std::function<void(BitWriter&)> write;
    const char* bits;
  };
  const std::vector<Case> cases = {
      {"BS 257", [](BitWriter& w) { w.BS(257); }, "00 00000001 00000001"},
      {"BS 15", [](BitWriter& w) { w.BS(15); }, "01 00001111"},
      {"BL 257", [](BitWriter& w) { w.BL(257); }, "00 00000001 00000001 00000000 00000000"},
      {"MC 4610", [](BitWriter& w) { w.MC(4610); }, "10000010 00100100"},
      {"MC 112823273", [](BitWriter& w) { w.MC(112823273); },
       "11101001 10010111 11100110 00110101"},
      {"MS 4650033", [](BitWriter& w) { w.MS(4650033); },
       "00110001 11110100 10001101 00000000"},
      {"H hard owner 0x23", [](BitWriter& w) { w.H(3, 0x23); }, "00110001 00100011"},
      {"H null soft pointer", [](BitWriter& w) { w.H(5, 0); }, "01010000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BitWriter w;
    c.write(w);
    size_t n = 0;
    // FromBits pads its last byte with zeros, so this also requires the writer to leave its unused
    // trailing bits zero. The position check pins the exact bit count.
    EXPECT_EQ(w.bytes(), test::FromBits(c.bits, &n));
    EXPECT_EQ(w.position(), n);
  }
}

// OffsetHandle picks the stored code: 6 for holder + 1 and 8 for holder - 1. It picks 0xA or 0xC
// for a one-byte forward or backward offset (0x1234 - 0x1200 = 0x34). It keeps the absolute form
// when that is shorter: 0x10 takes one byte, while the offset from 0x3000 (0x2FF0) takes two.
TEST(BitWriter, HandlesTakeTheirShortestFormAndResolveBack) {
  struct Case {
    uint8_t code;
    uint64_t target, holder;
    uint8_t stored_code;
  };
  const std::vector<Case> cases = {
      {5, 0x2F, 0x2E, 0x6},       // next handle
      {5, 0x2D, 0x2E, 0x8},       // previous handle
      {4, 0x1234, 0x1200, 0xA},   // forward offset of one byte
      {4, 0x1200, 0x1234, 0xC},   // backward offset of one byte
      {5, 0x10, 0x3000, 0x5},     // the absolute value is shorter
      {3, 0x2F, 0x2E, 0x3},       // owner codes are never offsets
      {4, 0, 0x2E, 0x4},          // null stays null
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.target) + " from " + std::to_string(c.holder));
    HandleRef ref = OffsetHandle(c.code, c.target, c.holder);
    EXPECT_EQ(ref.code, c.stored_code);
    BitWriter w;
    w.H(ref);
    BitReader r(w.bytes());
    HandleRef back = r.H();
    ASSERT_TRUE(r.ok());
    // The same holder must be passed back, or the relative codes resolve to the wrong target.
    EXPECT_EQ(AbsoluteHandle(back, c.holder), c.target);
  }
}

TEST(BitWriter, TextsCarryTheirTerminatorAndReadBack) {
  struct Case {
    const char* utf8;
    bool unicode;
    uint64_t bits;
  };
  // Sizes: an empty text is only the 2-bit BS 0 length. "Layer 1" is a 10-bit length plus 8 bytes
  // (7 characters and a terminator). The Unicode text has 12 UTF-16 units (8 + ü + space + a
  // surrogate pair) plus a terminator, giving 13.
  const std::vector<Case> cases = {
      {"", false, 2},
      {"Layer 1", false, 10 + 8 * 8},
      {"", true, 2},
      {"Schicht \xC3\xBC \xF0\x9F\x98\x80", true, 10 + 16 * 13},  // a pair for U+1F600
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    BitWriter w;
    if (c.unicode)
      w.TU(c.utf8);
    else
      w.T(c.utf8);
    EXPECT_EQ(w.position(), c.bits);
    BitReader r(w.bytes(), w.position());
    EXPECT_EQ(r.TV(c.unicode, 30), c.utf8);
    EXPECT_TRUE(r.ok());
  }
}

// The RL placeholder starts at bit 1, so the patch must overwrite 32 unaligned bits without
// touching the leading B or the BS 7 written after it.
TEST(BitWriter, PatchesOverwriteOnlyTheirBits) {
  BitWriter w;
  w.B(true);
  const uint64_t at = w.position();
  w.RL(0);
  w.BS(7);
  w.PatchRL(at, 0xCAFEF00D);
  BitReader r(w.bytes(), w.position());
  EXPECT_EQ(r.B(), 1);
  EXPECT_EQ(r.RL(), 0xCAFEF00Du);
  EXPECT_EQ(r.BS(), 7);
  EXPECT_EQ(r.position(), w.position());
}

}  // namespace
}  // namespace vz::engine::dwg
