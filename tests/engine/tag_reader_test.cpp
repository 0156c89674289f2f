/*
 * Checks that the DXF tag reader yields the same typed tags from ASCII input and from binary input
 * with either width of group code. It also checks that malformed input raises DxfError with a
 * message naming the file and the place of the fault. ReadAll drains a reader made by
 * MakeTagReader. Binary builds a binary stream behind the 22-byte sentinel, with two-byte group
 * codes or one-byte codes that escape larger values.
 */
#include "engine/dxf/tag_reader.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/dxf/dxf_error.h"

namespace vz::engine::dxf {
namespace {

using model::Tag;

// Tags are pulled until Next returns false. "t.dxf" is the name the error tests expect to find at
// the start of each message.
std::vector<Tag> ReadAll(std::string_view data) {
  auto r = MakeTagReader(data, "t.dxf");
  std::vector<Tag> out;
  Tag t;
  while (r->Next(t)) out.push_back(t);
  return out;
}

// Binary form of the same tags, with two-byte group codes (R13 and later).
std::string Binary(bool wide) {
  // The sentinel holds an embedded NUL, so its 22-byte length is given explicitly; a constructor
  // taking only the char pointer would stop at that NUL.
  std::string s("AutoCAD Binary DXF\r\n\x1a\0", 22);
  auto code = [&](int c) {
    if (wide) {
      s += static_cast<char>(c & 0xFF);
      s += static_cast<char>(c >> 8);
    } else if (c < 255) {
      // In the narrow form, codes below 255 take one byte. Larger codes take 0xFF and then the
      // code as two bytes, low first: 1071 is 0x42F, so it is written as 0xFF, 0x2F, 0x04.
      s += static_cast<char>(c);
    } else {
      s += '\xFF';
      s += static_cast<char>(c & 0xFF);
      s += static_cast<char>(c >> 8);
    }
  };
  // strlen + 1 makes each string carry its terminating NUL, which is how the binary reader finds
  // where a string ends.
  auto str = [&](const char* v) { s.append(v, std::strlen(v) + 1); };
  code(0), str("SECTION");
  code(10);
  double d = 1.5;
  // The double and later the int32 are appended as their in-memory bytes, in host byte order.
  s.append(reinterpret_cast<const char*>(&d), 8);
  // Group code 70 takes a two-byte integer 5, low byte first.
  code(70), s += '\x05', s += '\x00';
  code(1071);
  int32_t l = -7;
  s.append(reinterpret_cast<const char*>(&l), 4);
  code(0), str("EOF");
  return s;
}

TEST(TagReader, AsciiAndBinaryGiveTheSameTags) {
  // The ASCII form pads group codes and the integer with spaces and ends lines with CRLF. All
  // three inputs must still give the same five tags with the same values.
  std::string ascii = "  0\r\nSECTION\r\n 10\r\n1.5\r\n 70\r\n     5\r\n1071\r\n-7\r\n  0\r\nEOF\r\n";
  for (const std::string& data : {ascii, Binary(true), Binary(false)}) {
    auto tags = ReadAll(data);
    ASSERT_EQ(tags.size(), 5u);
    EXPECT_EQ(tags[0].text, "SECTION");
    EXPECT_EQ(tags[1].real, 1.5);
    EXPECT_EQ(tags[2].integer, 5);
    EXPECT_EQ(tags[3].integer, -7);
    EXPECT_EQ(tags[4].text, "EOF");
  }
}

TEST(TagReader, StringsKeepLeadingSpacesAndTrailingBlankLinesEndTheData) {
  // The value line keeps its leading spaces, while the empty lines after EOF yield no tags and
  // raise no error.
  auto tags = ReadAll("1\n  two words\n0\nEOF\n\n\n");
  ASSERT_EQ(tags.size(), 2u);
  EXPECT_EQ(tags[0].text, "  two words");
}

struct BadTags {
  const char* name;
  std::string data;
  const char* expected;  // part of the message
};

class TagReaderErrors : public testing::TestWithParam<BadTags> {};

TEST_P(TagReaderErrors, NameFilePlaceAndWhatWasExpected) {
  try {
    ReadAll(GetParam().data);
    FAIL() << "no error";
  } catch (const DxfError& e) {
    // Every message has to contain the file name followed by ": ", and then the place and what was
    // expected.
    EXPECT_NE(std::string(e.what()).find("t.dxf: "), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(GetParam().expected), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TagReaderErrors,
    testing::Values(
        BadTags{"code_not_a_number", "0\nSECTION\nxx\nHEADER\n", "line 3: expected a group code"},
        BadTags{"real_not_a_number", "10\n1.5abc\n", "line 1: expected a number"},
        BadTags{"integer_not_a_number", "70\nseven\n", "expected an integer"},
        BadTags{"missing_value", "0\n", "expected a value after group code 0"},
        BadTags{"code_out_of_range", "5000\nx\n", "expected a group code"},
        BadTags{"binary_truncated_real",
                std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + std::string("\x0a\x00\x01\x02", 4),
                "byte offset 22: unexpected end of file"},
        BadTags{"binary_unterminated_string",
                std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + std::string("\x00\x00SECT", 6),
                "unterminated string"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vz::engine::dxf
