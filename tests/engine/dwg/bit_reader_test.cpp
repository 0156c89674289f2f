/*
 * Checks BitReader, which decodes DWG bit-coded values from a byte span whose readable length may
 * end partway through a byte. Each test builds its bytes from a readable bit string with FromBits
 * and hands the reported bit count to the reader, so reading stops exactly where the string ends.
 * Each test then checks the value returned and the bit position reached. Failures are sticky: the
 * first records a message naming the code and place, and later reads return zero without moving.
 * Handle references are decoded, then made absolute against a reference handle with
 * AbsoluteHandle.
 */
#include "engine/dwg/bit_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "bit_string.h"

namespace vz::engine::dwg {
namespace {

using test::FromBits;

struct ValueCase {
  const char* name;
  const char* bits;
  // Each read returns a double so that every code, integer or not, fits one table; the integer
  // results shown convert exactly.
  std::function<double(BitReader&)> read;
  double expected;
  // The bit position after the read, which shows how many bits the code used.
  uint64_t consumed;
};

// 1.5 as a little-endian IEEE double, bit string form.
#define ONE_AND_HALF "00000000 00000000 00000000 00000000 00000000 00000000 11111000 00111111"

// Spaces in the bit strings are ignored. "BS char" is the 2-bit code 01 then the byte 00001111,
// giving 15 after 10 bits; "BS 256" is the code 11 alone, giving 256 with no data bits.
TEST(BitReader, ReadsEveryCodeFromItsBits) {
  // In "MC two bytes", 0x82 has its high bit set, so reading goes on, and adds 2; 0x24 ends the
  // value and adds 36 × 128, giving 4610. In "MC negative", the last byte 0x4B carries 0x40 as the
  // sign, so 5 + 0x0B × 128 = 1413 becomes -1413, while UMC keeps that bit. In "OT R2010 byte plus
  // 0x1F0", code 01 adds 0x1F0 to the byte 3.
  const std::vector<ValueCase> cases = {
      {"B", "1", [](BitReader& r) { return r.B(); }, 1, 1},
      {"BB", "10", [](BitReader& r) { return r.BB(); }, 2, 2},
      {"3B stops at 0", "0", [](BitReader& r) { return r.B3(); }, 0, 1},
      {"3B two bits", "10", [](BitReader& r) { return r.B3(); }, 2, 2},
      {"3B three bits", "110", [](BitReader& r) { return r.B3(); }, 6, 3},
      {"3B at most three", "1111", [](BitReader& r) { return r.B3(); }, 7, 3},
      {"RC", "10000001", [](BitReader& r) { return r.RC(); }, 0x81, 8},
      {"RS little endian", "00000001 00000010", [](BitReader& r) { return r.RS(); }, 0x201, 16},
      {"RL", "00000100 00000011 00000010 00000001", [](BitReader& r) { return r.RL(); },
       0x01020304, 32},
      {"RD", ONE_AND_HALF, [](BitReader& r) { return r.RD(); }, 1.5, 64},
      {"RS off byte boundary", "1 00000001 00000010",
       [](BitReader& r) { r.B(); return r.RS(); }, 0x201, 17},
      {"BS short", "00 11111111 11111111", [](BitReader& r) { return r.BS(); }, -1, 18},
      {"BS char", "01 00001111", [](BitReader& r) { return r.BS(); }, 15, 10},
      {"BS zero", "10", [](BitReader& r) { return r.BS(); }, 0, 2},
      {"BS 256", "11", [](BitReader& r) { return r.BS(); }, 256, 2},
      {"BL long", "00 00000001 00000001 00000000 00000000", [](BitReader& r) { return r.BL(); },
       257, 34},
      {"BL char", "01 11111111", [](BitReader& r) { return r.BL(); }, 255, 10},
      {"BL zero", "10", [](BitReader& r) { return r.BL(); }, 0, 2},
      {"BLL byte count in 3 plain bits", "010 00000001 00000010",
       [](BitReader& r) { return static_cast<double>(r.BLL()); }, 0x201, 19},
      {"BLL zero bytes", "000", [](BitReader& r) { return static_cast<double>(r.BLL()); }, 0, 3},
      {"BD full", "00 " ONE_AND_HALF, [](BitReader& r) { return r.BD(); }, 1.5, 66},
      {"BD one", "01", [](BitReader& r) { return r.BD(); }, 1.0, 2},
      {"BD zero", "10", [](BitReader& r) { return r.BD(); }, 0.0, 2},
      {"DD default", "00", [](BitReader& r) { return r.DD(2.5); }, 2.5, 2},
      // 1.5 with its low 4 bytes replaced by 00 00 00 80: mantissa bit 31 set.
      {"DD 4 bytes", "01 00000000 00000000 00000000 10000000",
       [](BitReader& r) { return r.DD(1.5); }, 1.5 + std::ldexp(1.0, -21), 34},
      // 1.0 with bytes 4 and 5 replaced by 00 80 (mantissa bit 47) and the low 4 bytes by 0.
      {"DD 6 bytes", "10 00000000 10000000 00000000 00000000 00000000 00000000",
       [](BitReader& r) { return r.DD(1.0); }, 1.03125, 50},
      {"DD full", "11 " ONE_AND_HALF, [](BitReader& r) { return r.DD(7.0); }, 1.5, 66},
      {"BT R2000 zero bit", "1", [](BitReader& r) { return r.BT(true); }, 0.0, 1},
      {"BT R2000 value", "0 01", [](BitReader& r) { return r.BT(true); }, 1.0, 3},
      {"BT R13 is a BD", "01", [](BitReader& r) { return r.BT(false); }, 1.0, 2},
      {"BE R2000 default", "1", [](BitReader& r) { return r.BE(true).z; }, 1.0, 1},
      {"BE R2000 explicit", "0 10 10 01", [](BitReader& r) { return r.BE(true).z; }, 1.0, 7},
      {"BE R13 is 3BD", "10 01 10", [](BitReader& r) { return r.BE(false).y; }, 1.0, 6},
      {"MC two bytes", "10000010 00100100", [](BitReader& r) { return r.MC(); }, 4610, 16},
      {"MC four bytes", "11101001 10010111 11100110 00110101",
       [](BitReader& r) { return r.MC(); }, 112823273, 32},
      {"MC negative", "10000101 01001011", [](BitReader& r) { return r.MC(); }, -1413, 16},
      {"UMC keeps 0x40", "10000101 01001011",
       [](BitReader& r) { return static_cast<double>(r.UMC()); }, 5 + 0x4B * 128, 16},
      {"MS two shorts", "00110001 11110100 10001101 00000000",
       [](BitReader& r) { return r.MS(); }, 4650033, 32},
      {"OT before R2010 is BS", "01 00000101", [](BitReader& r) { return r.OT(false); }, 5, 10},
      {"OT R2010 byte", "00 00000101", [](BitReader& r) { return r.OT(true); }, 5, 10},
      {"OT R2010 byte plus 0x1F0", "01 00000011", [](BitReader& r) { return r.OT(true); },
       0x1F3, 10},
      {"OT R2010 short", "10 00000010 00000010", [](BitReader& r) { return r.OT(true); },
       0x202, 18},
  };
  // In the DD rows, mantissa bit 31 weighs 2^(31-52) = 2^-21, and bit 47 weighs 2^-5 = 0.03125,
  // which turns 1.0 into 1.03125.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    size_t bits = 0;
    const auto bytes = FromBits(c.bits, &bits);
    BitReader r(bytes, bits);
    // The comparison is exact, which holds because every expected double here is exactly
    // representable.
    EXPECT_EQ(c.read(r), c.expected);
    EXPECT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r.position(), c.consumed);
  }
}

// The 34 bits split as 00 and the little-endian short 257 (18 bits), 10 for 0, 11 for 256, 01 and
// the byte 15 (10 bits), then 10 for 0.
TEST(BitReader, ReadsTheBitshortAndBitlongExampleStreams) {
  const auto shorts_bytes = FromBits("0000000001000000011011010000111110");
  BitReader shorts(shorts_bytes);
  EXPECT_EQ(shorts.BS(), 257);
  EXPECT_EQ(shorts.BS(), 0);
  EXPECT_EQ(shorts.BS(), 256);
  EXPECT_EQ(shorts.BS(), 15);
  EXPECT_EQ(shorts.BS(), 0);
  EXPECT_EQ(shorts.position(), 34u);

  // The same pattern for bitlongs: 00 and four bytes give 257 in 34 bits, then 10, then 01 with
  // the byte 15, then 10, 48 bits in all.
  const auto longs_bytes = FromBits("000000000100000001000000000000000010010000111110");
  BitReader longs(longs_bytes);
  EXPECT_EQ(longs.BL(), 257);
  EXPECT_EQ(longs.BL(), 0);
  EXPECT_EQ(longs.BL(), 15);
  EXPECT_EQ(longs.BL(), 0);
  EXPECT_TRUE(longs.ok());
}

TEST(BitReader, ReadsHandleReferences) {
  // The first handle is code 5, counter 2, then the bytes 0x05 and 0xE7 read high byte first,
  // giving 0x5E7.
  const auto r_bytes = FromBits("0101 0010 00000101 11100111  0110 0000  1100 0001 00000011");
  BitReader r(r_bytes);
  const HandleRef layer = r.H();
  EXPECT_EQ(layer.code, 5);
  EXPECT_EQ(layer.counter, 2);
  EXPECT_EQ(layer.value, 0x5E7u);
  // Code 5 is absolute, so the reference handle 0x100 has no effect.
  EXPECT_EQ(AbsoluteHandle(layer, 0x100), 0x5E7u);
  const HandleRef next = r.H();
  // Code 6 with counter 0 is one past the reference: 0x100 + 1.
  EXPECT_EQ(AbsoluteHandle(next, 0x100), 0x101u);
  const HandleRef minus = r.H();
  // Code 0xC with value 3 counts back from the reference: 0x100 − 3 = 0xFD.
  EXPECT_EQ(AbsoluteHandle(minus, 0x100), 0xFDu);
  // Code 0x8 is one before the reference, and code 0xA adds its value: 0x100 + 0x10 = 0x110.
  EXPECT_EQ(AbsoluteHandle({0x8, 0, 0}, 0x100), 0xFFu);
  EXPECT_EQ(AbsoluteHandle({0xA, 1, 0x10}, 0x100), 0x110u);
  EXPECT_TRUE(r.ok());
}

TEST(BitReader, ReadsTextInCodePageAndUtf16) {
  // BS 3, "ab" and an ending NUL that is dropped.
  const auto ascii_bytes = FromBits("01 00000011 01100001 01100010 00000000");
  BitReader ascii(ascii_bytes);
  EXPECT_EQ(ascii.T(30), "ab");
  // BS 1, 0xE9 in ANSI-1252 is U+00E9.
  const auto latin_bytes = FromBits("01 00000001 11101001");
  BitReader latin(latin_bytes);
  // T returns UTF-8, so the single byte 0xE9 becomes two bytes.
  EXPECT_EQ(latin.T(30), "\xC3\xA9");
  // BS 2 units: U+0041, U+20AC.
  const auto wide_bytes = FromBits("01 00000010 01000001 00000000 10101100 00100000");
  BitReader wide(wide_bytes);
  // TU takes the BS count as 16-bit units, low byte first, and returns UTF-8, in which 0x20AC
  // takes three bytes.
  EXPECT_EQ(wide.TU(), "A\xE2\x82\xAC");
  EXPECT_TRUE(wide.ok());
}

struct FailCase {
  const char* name;
  const char* bits;
  std::function<void(BitReader&)> read;
  const char* message;  // part of the error
};

TEST(BitReader, FailsCleanlyAndStaysFailed) {
  // "BS char cut off" blames RC at bit 2 because the 2-bit code was read and only 4 bits remain.
  // The text rows give a length of 0x7FFF with one byte behind it, or 0xFFFF, which reads as -1.
  // The MC of 11 bytes carries 77 value bits.
  const std::vector<FailCase> cases = {
      {"RS past the end", "00000001", [](BitReader& r) { r.RS(); }, "reading RS at byte 0x0 bit 0"},
      {"BS char cut off", "01 0000", [](BitReader& r) { r.BS(); }, "reading RC at byte 0x0 bit 2"},
      {"BL code 11", "11", [](BitReader& r) { r.BL(); }, "invalid bitlong code"},
      {"BD code 11", "11", [](BitReader& r) { r.BD(); }, "invalid bitdouble code"},
      {"MC without an end", "10000000 10000000", [](BitReader& r) { r.MC(); }, "read past the end"},
      {"MC longer than 64 bits",
       "10000001 10000001 10000001 10000001 10000001 10000001 10000001 10000001 10000001 "
       "10000001 00000001",
       [](BitReader& r) { r.MC(); }, "modular char too long"},
      // Fuzzer finding: nine full bytes overflowed 64 bits, and -(2^63) was negated.
      {"MC beyond 64 bits",
       "11111111 11111111 11111111 11111111 11111111 11111111 11111111 11111111 11111111 "
       "00000001",
       [](BitReader& r) { r.MC(); }, "modular char too long"},
      {"MC of -(2^63)",
       "10000000 10000000 10000000 10000000 10000000 10000000 10000000 10000000 10000000 "
       "00000001",
       [](BitReader& r) { r.MC(); }, "modular char too long"},
      {"UMC beyond 64 bits",
       "11111111 11111111 11111111 11111111 11111111 11111111 11111111 11111111 11111111 "
       "00000010",
       [](BitReader& r) { r.UMC(); }, "modular char too long"},
      {"MS longer than 32 bits", "11111111 11111111 11111111 11111111 11111111 11111111",
       [](BitReader& r) { r.MS(); }, "modular short"},
      {"handle counter above 8", "0101 1001 00000000", [](BitReader& r) { r.H(); },
       "handle reference longer"},
      {"text longer than the data", "00 11111111 01111111 01100001",
       [](BitReader& r) { r.T(30); }, "read past the end"},
      {"wide text longer than the data", "00 11111111 01111111 01100001",
       [](BitReader& r) { r.TU(); }, "read past the end reading TU"},
      {"negative text length", "00 11111111 11111111", [](BitReader& r) { r.T(30); },
       "negative text length"},
      {"seek past the end", "0", [](BitReader& r) { r.Seek(9); }, "seek past the end"},
      {"sentinel mismatch", "00000000 00000000 00000000 00000000 00000000 00000000 00000000 "
                            "00000000 00000000 00000000 00000000 00000000 00000000 00000000 "
                            "00000000 00000001",
       [](BitReader& r) { r.Sentinel({}); }, "sentinel mismatch"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    size_t bits = 0;
    const auto bytes = FromBits(c.bits, &bits);
    BitReader r(bytes, bits);
    c.read(r);
    ASSERT_TRUE(r.failed());
    EXPECT_NE(r.error().find(c.message), std::string::npos) << r.error();
    // Sticky: later reads give zero, do not move and keep the first message.
    const std::string first = r.error();
    const uint64_t at = r.position();
    EXPECT_EQ(r.B(), 0);
    EXPECT_EQ(r.RL(), 0u);
    EXPECT_EQ(r.TU(), "");
    EXPECT_EQ(r.position(), at);
    EXPECT_EQ(r.error(), first);
  }
}

// Fuzzer finding: zero raw bytes from an empty span handed memcpy a null pointer.
TEST(BitReader, ZeroRawBytesFromAnEmptySpan) {
  // An empty span is valid: zero raw bytes come back empty without failing, and only T fails,
  // since its BS length needs at least 2 bits.
  BitReader empty{std::span<const uint8_t>{}};
  EXPECT_TRUE(empty.RawBytes(0).empty());
  EXPECT_TRUE(empty.ok());
  EXPECT_EQ(empty.T(30), "");  // BS length read fails on nothing
  EXPECT_TRUE(empty.failed());
}

TEST(BitReader, HonoursABitLimitInsideTheBytes) {
  const std::vector<uint8_t> bytes{0xFF, 0xFF};
  // The 3-bit limit hides the 13 set bits beyond it, even though the bytes hold them.
  BitReader r(bytes, 3);
  EXPECT_EQ(r.Bits(3), 7u);
  // The fourth bit lies past the limit, so it reads as 0 and fails; the message gives the limit in
  // hex.
  EXPECT_EQ(r.B(), 0);
  EXPECT_TRUE(r.failed());
  EXPECT_NE(r.error().find("of 0x3 bits"), std::string::npos) << r.error();
  // A limit beyond the span is clipped to it.
  BitReader clipped(bytes, 1000);
  EXPECT_EQ(clipped.bit_count(), 16u);
}

}  // namespace
}  // namespace vz::engine::dwg
