#include "convert/json_line.h"

#include <gtest/gtest.h>

namespace vz::convert {
namespace {

TEST(JsonLine, TextsSurviveTheRoundTrip) {
  const struct {
    const char* what;
    std::string text;
    std::string encoded;  // the string as written, quotes included
  } cases[] = {
      {"plain", "/in/a b.dwg", R"("/in/a b.dwg")"},
      {"quote and backslash", "a\"b\\c", R"("a\"b\\c")"},
      {"controls", std::string("t\tn\nr\r\x01\x7f", 8), R"("t\tn\nr\r\u0001\u007f")"},
      {"UTF-8 kept as it is", "Zeichnung-\xC3\xA4\xE2\x82\xAC\xF0\x9F\x93\x90",
       "\"Zeichnung-\xC3\xA4\xE2\x82\xAC\xF0\x9F\x93\x90\""},
      {"a Latin-1 byte", "pl\xE4n.dxf", R"("pl\udce4n.dxf")"},
      {"a cut sequence", "a\xE2\x82", R"("a\udce2\udc82")"},
      {"an overlong form", "\xC0\xAF", R"("\udcc0\udcaf")"},
      {"an encoded surrogate", "\xED\xA0\x80", R"("\udced\udca0\udc80")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The integer field shows that fields come out in the order given and that a negative number
    // is written without quotes.
    const std::string line = EncodeJsonLine({{"p", c.text}, {"n", int64_t{-42}}});
    EXPECT_EQ(line, "{\"p\":" + c.encoded + ",\"n\":-42}");
    const auto fields = ParseJsonLine(line);
    ASSERT_TRUE(fields);
    EXPECT_EQ(std::get<std::string>(fields->at("p")), c.text);
    EXPECT_EQ(std::get<int64_t>(fields->at("n")), -42);
  }
}

TEST(JsonLine, ReadsWhatOtherWritersWrite) {
  const struct {
    const char* line;
    std::string text;
  } cases[] = {
      {R"( { "p" : "\u00e4\/x" } )", "\xC3\xA4/x"},
      {R"({"p":"\ud83d\udcd0"})", "\xF0\x9F\x93\x90"},  // a surrogate pair
      {R"({"p":"\b\f"})", "\b\f"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const auto fields = ParseJsonLine(c.line);
    ASSERT_TRUE(fields);
    EXPECT_EQ(std::get<std::string>(fields->at("p")), c.text);
  }
}

// Fractions, exponents, nesting, arrays, booleans, trailing text, a lone surrogate, unknown
// escapes, raw control bytes, a non-object and integers too big for int64_t are all refused, while
// the empty object parses.
TEST(JsonLine, RefusesWhatIsNotOneFlatObject) {
  for (const char* line : {
           R"({"source":"/in/a.dwg","ms":12)",  // cut short
           R"({"source":"/in/a.d)",
           R"({"ms":1.5})",
           R"({"ms":1e3})",
           R"({"a":{"b":1}})",
           R"({"a":[1]})",
           R"({"a":true})",
           R"({"a":"x"} trailing)",
           R"({"a":"\ud800"})",  // a lone high surrogate
           R"({"a":"\q"})",
           "{\"a\":\"raw\ttab\"}",
           R"(["a"])",
           "",
           R"({"a":99999999999999999999})",
       }) {
    EXPECT_FALSE(ParseJsonLine(line)) << line;
  }
  EXPECT_TRUE(ParseJsonLine("{}"));
}

}  // namespace
}  // namespace vz::convert
