// The string stream that closes a 2007 record's data: written after data of any length, it is
// found again from the data's end bit by the reader's locator, its size in one or two words.
#include <gtest/gtest.h>

#include <string>

#include "engine/dwg/bit_reader.h"
#include "engine/dwg/detail/string_stream.h"
#include "engine/dwg/write/string_stream_writer.h"

namespace vz::engine::dwg::write {
namespace {

TEST(StringStreamWriter, ReaderFindsTheStreamAndItsTexts) {
  struct Case {
    const char* name;
    unsigned data_bits;  // data before the stream
    size_t texts;        // texts of 10 characters each; 0: no stream
  };
  // A text of 10 characters takes 10 + 16 * 11 = 186 bits (its length as a BS, the units and
  // the NUL): 176 texts fit the 15 bits of one size word, 177 need two.
  const Case cases[] = {{"no texts", 13, 0},        {"one text", 0, 1},
                        {"odd data length", 37, 3}, {"just one size word", 5, 176},
                        {"two size words", 11, 177}, {"many", 3, 2000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BitWriter data, strings;
    for (unsigned i = 0; i < c.data_bits; ++i) data.B(i % 3 == 0);
    for (size_t i = 0; i < c.texts; ++i) strings.TU("text " + std::to_string(10000 + i % 10000).substr(0, 5));
    CloseStringStream(data, strings, c.texts > 0);
    const uint64_t end = data.position();
    const std::vector<uint8_t> bytes = data.Take();
    std::string error;
    const auto at = detail::LocateStringStream(bytes, end, &error);
    EXPECT_EQ(error, "");
    if (c.texts == 0) {
      EXPECT_FALSE(at.has_value());
      EXPECT_EQ(end, c.data_bits + 1u);
      continue;
    }
    ASSERT_TRUE(at.has_value());
    EXPECT_EQ(*at, c.data_bits);
    BitReader r(bytes, end);
    r.Seek(*at);
    for (size_t i = 0; i < c.texts; ++i)
      ASSERT_EQ(r.TU(), "text " + std::to_string(10000 + i % 10000).substr(0, 5)) << i;
    EXPECT_TRUE(r.ok());
  }
}

TEST(StringStreamWriter, AppendBitsKeepsEveryBitInOrder) {
  for (unsigned n : {0u, 1u, 7u, 8u, 9u, 63u, 64u, 65u}) {
    BitWriter a, b;
    a.Bits(0b101, 3);
    for (unsigned i = 0; i < n; ++i) b.B((i * 7) % 5 < 2);
    AppendBits(a, b);
    ASSERT_EQ(a.position(), 3u + n);
    const std::vector<uint8_t> bytes = a.Take();
    BitReader r(bytes, 3u + n);
    EXPECT_EQ(r.B(), 1);
    EXPECT_EQ(r.B(), 0);
    EXPECT_EQ(r.B(), 1);
    for (unsigned i = 0; i < n; ++i) EXPECT_EQ(r.B() != 0, (i * 7) % 5 < 2) << n << " " << i;
  }
}

}  // namespace
}  // namespace vz::engine::dwg::write
