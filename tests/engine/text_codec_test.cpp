#include "engine/dxf/text_codec.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

#include "engine/render/drawer.h"

namespace vz::engine::dxf {
namespace {

struct CodePageCase {
  const char* codepage;
  const char* text;     // UTF-8
  const char* encoded;  // bytes in the code page
};

class CodePages : public testing::TestWithParam<CodePageCase> {};

TEST_P(CodePages, EncodeAndDecodeAreInverse) {
  TextCodec codec(GetParam().codepage, false);
  EXPECT_EQ(codec.Encode(GetParam().text), GetParam().encoded);
  EXPECT_EQ(codec.Decode(GetParam().encoded), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CodePages,
    testing::Values(CodePageCase{"ANSI_1252", "Grüße €", "Gr\xFC\xDF" "e \x80"},
                    CodePageCase{"ansi_1252", "Maß", "Ma\xDF"},
                    CodePageCase{"ANSI_1251", "План", "\xCF\xEB\xE0\xED"},
                    CodePageCase{"ANSI_1250", "Łódź", "\xA3\xF3\x64\x9F"},
                    CodePageCase{"ANSI_932", "図面", "\x90\x7D\x96\xCA"},
                    CodePageCase{"DOS850", "Ä", "\x8E"},
                    // Characters outside the code page travel as \U+XXXX.
                    CodePageCase{"ANSI_1252", "Plan 図", "Plan \\U+56F3"}),
    [](const auto& info) { return std::string(info.param.codepage) + "_" + std::to_string(info.index); });

TEST(TextCodec, Utf8FromR2007OnAndInvalidBytesAsWindows1252) {
  TextCodec codec("ANSI_1252", true);
  EXPECT_EQ(codec.Encode("図面 Grüße"), "図面 Grüße");
  EXPECT_EQ(codec.Decode("図面"), "図面");
  EXPECT_EQ(codec.Decode("Gr\xFC\xDF" "e"), "Grüße");  // not UTF-8: read as Windows-1252
  EXPECT_EQ(codec.Decode("A\\U+00C4"), "AÄ");
}

// \U+XXXX escapes: four hex digits of either case after "\U+" or "\u+"; anything shorter or
// not hex stays as it is. The plotter's text decoding takes the same escapes.
TEST(TextCodec, UnicodeEscapesDecodeOnlyWhenComplete) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"A\\U+00C4", "A\xC3\x84"},        {"\\u+00e4b", "\xC3\xA4" "b"},
      {"x\\U+56F3\\U+9762", "x図面"},    {"\\U+00C", "\\U+00C"},
      {"\\U+00G4", "\\U+00G4"},          {"\\U00C4", "\\U00C4"},
      {"\\X+00C4", "\\X+00C4"},          {"end\\", "end\\"},
      {"\\U+D800", "\xEF\xBF\xBD"},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(DecodeUnicodeEscapes(in), out) << in;
    EXPECT_EQ(render::DecodeSpecialCodes(in), out) << in;
  }
}

TEST(TextCodec, UnknownCodePageFallsBackToWindows1252) {
  TextCodec codec("NO_SUCH_PAGE", false);
  EXPECT_EQ(codec.Decode("\xE9"), "é");
}

}  // namespace
}  // namespace vz::engine::dxf
