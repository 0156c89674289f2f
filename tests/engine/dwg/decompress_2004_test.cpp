/*
 * Checks Decompress2004 against hand-built byte streams. Each opcode form must decode to its
 * expected text, and a far back reference must add its bias. Damaged streams must fail with a
 * matching error text and report no more output than the buffer holds. Every stream goes through
 * Decode, which gives the decoder a buffer of exactly the room asked for and keeps only the
 * reported produced bytes, so writing past the expected text shows up as a failure.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dwg/detail/r2004_decompress.h"

namespace vz::engine::dwg::detail {
namespace {

// Appends the string's bytes with no terminator, so a case can mix opcode bytes with literal text;
// strings holding a zero byte are built with an explicit length, since a char array alone would
// stop at that zero.
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::string& s) {
  a.insert(a.end(), s.begin(), s.end());
  return a;
}

struct Case {
  const char* name;
  std::vector<uint8_t> in;
  std::string expected;
};

std::string Decode(const std::vector<uint8_t>& in, size_t room, DecompressResult* result) {
  std::vector<uint8_t> out(room);
  *result = Decompress2004(in, out);
  // Only the reported produced bytes are returned, so a failed decode yields just the prefix
  // written before the error.
  return std::string(out.begin(), out.begin() + static_cast<long>(result->produced));
}

TEST(Decompress2004, DecodesEachOpcodeForm) {
  // Appended to each case inside the loop, so the cases below list only the bytes before this end
  // marker.
  const std::vector<uint8_t> end{0x11, 0x00, 0x00};
  std::vector<Case> cases = {
      // Literal length 0x02 means 5 bytes.
      {"literal only", std::vector<uint8_t>{0x02} + "abcde" + "\x11", "abcde"},
      // 0x75: copy 6 from 2 back (overlapping), then 1 literal.
      {"short copy with literal count", std::vector<uint8_t>{0x01} + "abcd" + "\x75" +
                                            std::string(1, '\0') + "z",
       "abcdcdcdcdz"},
      // 0x21: copy 3; two-byte offset 3 (4 back), literal count 0 so a length follows.
      {"two-byte offset", std::vector<uint8_t>{0x01} + "abcd" +
                              std::string("\x21\x0C\x00\x01", 4) + "wxyz",
       "abcdabcwxyz"},
      // 0x00 0x02: 0x0F + 2 + 3 = 20 literals.
      {"long literal length", std::vector<uint8_t>{0x00, 0x02} + "abcdefghijklmnopqrst",
       "abcdefghijklmnopqrst"},
      // 0x20 with long count 0x01: copy 0x22 bytes from 1 back; no literals after.
      {"long copy count", std::vector<uint8_t>{0x01} + "abcd" + std::string("\x20\x01\x00\x00", 4),
       "abcd" + std::string(0x22, 'd')},
      {"first opcode without literals", std::vector<uint8_t>{0x11}, ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.in.insert(c.in.end(), end.begin(), end.end());
    DecompressResult r;
    // The room is exactly the expected size, so a stream decoding to even one extra byte fails
    // with an error instead of passing.
    EXPECT_EQ(Decode(c.in, c.expected.size(), &r), c.expected);
    EXPECT_TRUE(r.ok) << r.error;
  }
}

TEST(Decompress2004, FarOffsetsAddTheirBias) {
  // 0x4003 literals, then 0x12: copy 4 from 3 + 0x3FFF + 1 = 0x4003 back (the start).
  std::vector<uint8_t> in{0x00};
  in.insert(in.end(), 64, 0x00);
  in.push_back(0x31);  // 0x0F + 64 * 0xFF + 0x31 + 3 = 0x4003
  std::string literal;
  for (int i = 0; i < 0x4003; ++i) literal.push_back(static_cast<char>('a' + i % 26));
  in = in + literal;
  in.insert(in.end(), {0x12, 0x0C, 0x00, 0x11, 0x00, 0x00});
  DecompressResult r;
  // 0x4007 is the 0x4003 literals plus the 4 bytes copied from the start.
  const std::string out = Decode(in, 0x4007, &r);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(out, literal + "abcd");
}

struct BadCase {
  const char* name;
  std::vector<uint8_t> in;
  size_t room;
  const char* error;
};

TEST(Decompress2004, RejectsDamagedStreamsWithoutOverrun) {
  const std::vector<BadCase> cases = {
      {"back reference before the start", std::vector<uint8_t>{0x01} + "abcd" +
                                              std::string("\x21\x40\x00", 3),
       64, "back reference"},
      {"output larger than the page", std::vector<uint8_t>{0x02} + "abcde", 3, "output larger"},
      {"copy larger than the page",
       std::vector<uint8_t>{0x01} + "abcd" + std::string("\x20\x01\x00\x00", 4), 8,
       "output larger"},
      {"literal past the input", std::vector<uint8_t>{0x05} + "a", 64, "literal run"},
      {"opcode cut short", std::vector<uint8_t>{0x01} + "abcd" + "\x21", 64, "inside an opcode"},
      {"long length cut short", std::vector<uint8_t>{0x00, 0x00, 0x00}, 64, "inside an opcode"},
      {"invalid opcode", std::vector<uint8_t>{0x01} + "abcd" + "\x05", 64, "invalid opcode"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DecompressResult r;
    Decode(c.in, c.room, &r);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    // Holds even on failure, which keeps the produced slice taken in Decode inside the buffer.
    EXPECT_LE(r.produced, c.room);
  }
}

}  // namespace
}  // namespace vz::engine::dwg::detail
