// Damaged streams fail with a DwfError that says what is wrong and where.
#include <gtest/gtest.h>

#include <string>

#include "engine/dwf/dwf_error.h"
#include "engine/dwf/w2d_reader.h"
#include "engine/dwf/w2d_writer.h"

namespace vz::engine::dwf {
namespace {

// Turns byte values into a string, so binary opcodes, counts and zero bytes can follow a text
// header.
std::string Bin(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

// Offsets count from the start of the whole stream, header included. In "unknown single byte", the
// 12-byte header plus the 9 characters of "L 1,2 3,4" put the stray 0x01 at offset 21.
TEST(W2dReaderErrors, DamagedStreamsNameWhatAndWhere) {
  struct Case {
    const char* name;
    std::string bytes;
    uint64_t offset;
    const char* message;
  };
  const std::string h = "(DWF V00.42)";
  const Case cases[] = {
      {"no header", "  0\nSECTION\n", 0, "no \"(DWF Vxx.xx)\" header"},
      {"newer major version", "(W2D V07.00)", 6, "newer than this reader knows"},
      {"binary polyline cut short", h + Bin({'p', 3, 1, 0, 0, 0}), 14, "ends inside an opcode"},
      {"unknown single byte", h + "L 1,2 3,4" + Bin({0x01}), 21, "unknown opcode 0x01"},
      {"extended ASCII not closed", h + "(Comment 'abc' ", 27, "not closed"},
      {"quoted string not closed", h + "(Author 'abc", 20, "damaged text string"},
      {"point count larger than the stream", h + "P 99999 1,1", 19, "point count"},
      {"point without comma", h + "L 1 2 3,4", 16, "expected ','"},
      {"unskippable extended binary", h + Bin({'{', 0, 0, 0, 0, 0x34, 0x12}), 12, "cannot be skipped"},
      {"extended binary past the end", h + Bin({'{', 100, 0, 0, 0, 0x34, 0x12}), 19, "runs past"},
      {"damaged zlib data", h + Bin({'{', 0, 0, 0, 0, 0x11, 0, 0x78, 0x9c, 0xff, 0xff}), 19,
       "compressed data"},
      {"colour out of range", h + "(Color 300,0,0,255)", 22, "out of range"},
  };
  // Each case must throw a DwfError carrying the file name, the exact offset and a fragment of the
  // message; returning normally is itself a failure.
  for (const Case& c : cases) {
    try {
      ReadW2d(c.bytes, "bad.dwf");
      ADD_FAILURE() << c.name << ": no error";
    } catch (const DwfError& e) {
      EXPECT_EQ(e.file(), "bad.dwf") << c.name;
      EXPECT_EQ(e.offset(), c.offset) << c.name << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

TEST(W2dReaderErrors, UnknownExtendedOpcodesAreSkippedByParenthesesAndLength) {
  // The unknown opcode is skipped by counting parentheses, ignoring those inside quotes and those
  // inside a binary block. The escaped quote does not end the string. The first block's count of 3
  // covers the two ')' and the '}', and the second block's count of 5 covers its five bytes, so
  // only the line yields a record.
  std::string s = "(DWF V00.55)(Unknown (Nested 'with ) and \\' inside') " +
                  Bin({'{', 3, 0, 0, 0, ')', ')', '}'}) + " (More))" +
                  Bin({'{', 5, 0, 0, 0, 0x77, 0x77, 'a', 'b', '}'}) + "L 1,2 3,4(EndOfDWF)";
  W2dStream out = ReadW2d(s, "skip.dwf");
  ASSERT_EQ(out.records.size(), 1u);
  EXPECT_EQ(out.records[0].op, W2dOp::kLine);
  EXPECT_TRUE(out.ended);
}

TEST(W2dReaderErrors, ExpansionPastTheLimitIsAnError) {
  W2dWriter w(W2dEncoding::kCompressed);
  W2dRecord r;
  r.op = W2dOp::kPolyline;
  // 50000 points alternating between x 0 and 1 expand to far more than 1000 bytes.
  for (int i = 0; i < 50000; ++i) r.points.push_back({i % 2, 0});
  w.Write(r);
  W2dLimits limits;
  limits.max_expanded_bytes = 1000;
  EXPECT_THROW(ReadW2d(w.Stream("(DWF V00.42)"), "bomb.dwf", {}, limits), DwfError);
  // Limits are reset so that the expansion cap from the first check cannot be what trips the
  // second.
  limits = {};
  limits.max_points = 1000;
  EXPECT_THROW(ReadW2d(w.Stream("(DWF V00.42)"), "many.dwf", {}, limits), DwfError);
}

}  // namespace
}  // namespace vz::engine::dwf
