/*
 * Tests IniFile, an in-memory ini document made from text with FromText or from disk with Load,
 * read with ReadText and its typed forms, changed with the Write calls, and written back with
 * ToText or Save. The IniFileOnDisk fixture gives each disk test a temporary folder of its own.
 * The expected texts fix the output layout: CRLF line ends, key=value with no blanks, and an empty
 * line after each section.
 */
#include "settings/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vz::settings {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Binary mode keeps the given line ends byte for byte, so a test can plant LF-only lines.
void WriteFile(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A fresh folder per test, removed afterwards.
class IniFileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vz-ini-XXXXXX").string();
    // mkdtemp fills in the XXXXXX of the buffer and creates the folder, so pattern then holds its
    // path; on failure the ASSERT ends SetUp and the test.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    // Restoring the owner's rights on the folder lets remove_all delete its entries; the
    // error_code forms keep TearDown from throwing.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

// The input mixes the rules: lines before any section, lines starting with ';', blank lines and
// lines without '=' are dropped; blanks around key and value are trimmed; only the first '='
// splits; CRLF, LF and a lone CR all end a line, so [Other] is still found after the CR-only line.
TEST(IniFileRead, LayoutRulesOfReading) {
  const IniFile ini = IniFile::FromText(
      "orphan=before any section\r\n"
      "[Form2]\r\n"
      "  Alpha =  one two  \r\n"
      "; comment=not a key\r\n"
      "\r\n"
      "   \t\r\n"
      "no equals sign here\r\n"
      "Empty=\r\n"
      "Eq=a=b\n"
      "alpha=second value ignored\r"
      "[Other]\n"
      "Beta=2\n"
      "[FORM2]\n"
      "Gamma=3\n");
  struct Case {
    std::string_view section, key;
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {"Form2", "Alpha", "one two"},
      {"form2", "ALPHA", "one two"},  // names match without regard to case; first value kept
      {"Form2", "Empty", ""},
      {"Form2", "Eq", "a=b"},
      {"Form2", "Gamma", "3"},  // a repeated section continues the first
      {"Other", "Beta", "2"},
      {"Form2", "orphan", std::nullopt},
      {"Form2", "; comment", std::nullopt},
      {"Form2", "no equals sign here", std::nullopt},
      {"Missing", "Alpha", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ini.ReadText(c.section, c.key), c.value) << c.section << "/" << c.key;
  }
  // The dropped lines and the second alpha do not come back, the merged section keeps its first
  // spelling Form2, and every line ends with CRLF.
  EXPECT_EQ(ini.ToText(),
            "[Form2]\r\nAlpha=one two\r\nEmpty=\r\nEq=a=b\r\nGamma=3\r\n\r\n"
            "[Other]\r\nBeta=2\r\n\r\n");
}

TEST(IniFileRead, ByteOrderMarkDoesNotHideFirstSection) {
  const IniFile ini = IniFile::FromText("\xEF\xBB\xBF[Form2]\r\nKey=1\r\n");
  EXPECT_EQ(ini.ReadText("Form2", "Key"), "1");
}

TEST(IniFileWrite, ReplacesInPlaceAppendsKeysAndSections) {
  IniFile ini = IniFile::FromText("[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\nz=3\r\n");
  // The key keeps its stored spelling, so the line reads x=10; a new key goes before the empty
  // line that closes its section.
  EXPECT_TRUE(ini.WriteText("a", "X", "10"));  // existing key, other case: same line
  EXPECT_TRUE(ini.WriteText("A", "w", ""));    // new key: end of its section, "key="
  EXPECT_TRUE(ini.WriteText("C", "v", "5"));   // new section: end of the file
  ini.WriteBoolean("B", "flag", false);
  ini.WriteInteger("B", "n", -7);
  EXPECT_EQ(ini.ToText(),
            "[A]\r\nx=10\r\ny=2\r\nw=\r\n\r\n"
            "[B]\r\nz=3\r\nflag=FALSE\r\nn=-7\r\n\r\n"
            "[C]\r\nv=5\r\n\r\n");
}

TEST(IniFileWrite, ValueWithLineBreakCannotInjectLines) {
  IniFile ini = IniFile::FromText("[S]\r\nPath=/old\r\nKeep=1\r\n");
  // A value holding a line break is refused and the key is removed rather than left at its old
  // value, so the text never gains a second [S] line.
  EXPECT_FALSE(ini.WriteText("S", "Path", "/tmp/x\n[S]\nKeep=0"));
  EXPECT_FALSE(ini.HasKey("S", "Path"));
  const IniFile back = IniFile::FromText(ini.ToText());
  EXPECT_EQ(back.ReadText("S", "Keep"), "1");
  EXPECT_EQ(back.ToText(), "[S]\r\nKeep=1\r\n\r\n");
}

TEST(IniFileValues, DecodeInteger) {
  // Empty or blank text decodes to 0; anything other than an optionally signed decimal that fits
  // in 32 bits gives nullopt, such as hex or 99999999999, which exceeds 2147483647.
  const std::pair<std::string_view, std::optional<int32_t>> cases[] = {
      {"0", 0},
      {"42", 42},
      {"-1", -1},
      {"", 0},
      {"  ", 0},
      {"+3", 3},
      {"abc", std::nullopt},
      {"1.5", std::nullopt},
      {"12x", std::nullopt},
      {"0x10", std::nullopt},
      {"99999999999", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(DecodeInteger(text), expected) << text;
}

TEST(IniFileValues, DecodeBoolean) {
  // Matching ignores case and accepts whole words or a single letter; any nonzero integer, like
  // -2, is true, and empty text is false.
  const std::pair<std::string_view, std::optional<bool>> cases[] = {
      {"TRUE", true},      {"true", true},         {"Yes", true},    {"y", true},
      {"1", true},         {"-2", true},           {"FALSE", false}, {"no", false},
      {"N", false},        {"0", false},           {"", false},      {"maybe", std::nullopt},
      {"T", std::nullopt}, {"yess", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(DecodeBoolean(text), expected) << text;
  EXPECT_EQ(EncodeBoolean(true), "TRUE");
  EXPECT_EQ(EncodeBoolean(false), "FALSE");
}

TEST(IniFileValues, TypedReadsReportMissingAndBadValues) {
  const IniFile ini = IniFile::FromText("[S]\r\nn=12\r\nbad=twelve\r\nb=yes\r\nbadb=perhaps\r\n");
  EXPECT_EQ(ini.ReadInteger("S", "n"), 12);
  EXPECT_EQ(ini.ReadInteger("S", "none"), std::nullopt);
  EXPECT_EQ(ini.ReadBoolean("S", "b"), true);
  EXPECT_EQ(ini.ReadBoolean("S", "none"), std::nullopt);
  // A missing key gives nullopt, but a present value that fails to decode throws IniValueError
  // carrying section, key and raw value.
  try {
    (void)ini.ReadInteger("S", "bad");
    ADD_FAILURE() << "no error for a non-integer";
  } catch (const IniValueError& e) {
    EXPECT_EQ(e.section(), "S");
    EXPECT_EQ(e.key(), "bad");
    EXPECT_EQ(e.value(), "twelve");
    EXPECT_NE(std::string(e.what()).find("twelve"), std::string::npos);
  }
  EXPECT_THROW((void)ini.ReadBoolean("S", "badb"), IniValueError);
}

TEST(IniFileList, ShorterListRemovesItemsBeyondItsEnd) {
  IniFile ini;
  // Items are written as Item0, Item1 and so on, then Count; rewriting with a shorter list deletes
  // items past the new end, and an empty list keeps only Count=0, which reads back as an empty
  // list rather than nullopt.
  ini.WriteTextList("S\\List", {"/a/", "/b/", "/c/"});
  EXPECT_EQ(ini.ToText(), "[S\\List]\r\nItem0=/a/\r\nItem1=/b/\r\nItem2=/c/\r\nCount=3\r\n\r\n");
  ini.WriteTextList("S\\List", {"/z/"});
  EXPECT_EQ(ini.ToText(), "[S\\List]\r\nItem0=/z/\r\nCount=1\r\n\r\n");
  ini.WriteTextList("S\\List", {});
  EXPECT_EQ(ini.ToText(), "[S\\List]\r\nCount=0\r\n\r\n");
  EXPECT_EQ(ini.ReadTextList("S\\List"), std::vector<std::string>{});
}

TEST(IniFileList, Reading) {
  const std::string text =
      "[Gaps]\r\nCount=3\r\nItem0=a\r\nItem2=c\r\nItem3=beyond count\r\n"
      "[NoCount]\r\nItem0=a\r\n"
      "[Negative]\r\nCount=-4\r\nItem0=a\r\n"
      "[BadCount]\r\nCount=two\r\n"
      "[HugeCount]\r\nCount=" +
      std::to_string(IniFile::kMaxListCount + 1) + "\r\n";
  const IniFile ini = IniFile::FromText(text);
  // Count decides the length: a missing item reads as empty and items past Count are ignored; a
  // missing or negative Count gives an empty list, an absent section nullopt, and a non-integer
  // Count or one above kMaxListCount throws.
  EXPECT_EQ(ini.ReadTextList("gaps"), (std::vector<std::string>{"a", "", "c"}));
  EXPECT_EQ(ini.ReadTextList("NoCount"), std::vector<std::string>{});
  EXPECT_EQ(ini.ReadTextList("Negative"), std::vector<std::string>{});
  EXPECT_EQ(ini.ReadTextList("Absent"), std::nullopt);
  EXPECT_THROW((void)ini.ReadTextList("BadCount"), IniValueError);
  EXPECT_THROW((void)ini.ReadTextList("HugeCount"), IniValueError);
}

TEST_F(IniFileOnDisk, MissingFileLoadsEmptyAndSaveCreatesIt) {
  const fs::path path = dir_ / "settings.ini";
  // A missing file loads as an empty document instead of failing; Save creates the file and keeps
  // the non-ASCII bytes of the value.
  IniFile ini = IniFile::Load(path);
  EXPECT_EQ(ini.ToText(), "");
  ini.WriteText("Form2", "Path", "/home/zoë/Ausgabe/");
  ASSERT_TRUE(ini.Save(path));
  EXPECT_EQ(ReadFile(path), "[Form2]\r\nPath=/home/zoë/Ausgabe/\r\n\r\n");
  EXPECT_EQ(IniFile::Load(path).ReadText("Form2", "Path"), "/home/zoë/Ausgabe/");
}

TEST_F(IniFileOnDisk, ReadOnlyFileIsLeftUntouched) {
  const fs::path path = dir_ / "settings.ini";
  WriteFile(path, "[Form2]\nKey=old\n");
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  IniFile ini = IniFile::Load(path);
  ini.WriteText("Form2", "Key", "new");
  // Save reports failure with false, and the LF-only original stays byte for byte.
  EXPECT_FALSE(ini.Save(path));
  EXPECT_EQ(ReadFile(path), "[Form2]\nKey=old\n");
}

TEST_F(IniFileOnDisk, UnwritablePlacesFailWithoutThrowing) {
  IniFile ini = IniFile::FromText("[S]\r\nk=v\r\n");
  EXPECT_FALSE(ini.Save(dir_ / "no-such-folder" / "settings.ini"));
  EXPECT_FALSE(ini.Save(dir_));  // a folder, not a file
  EXPECT_FALSE(fs::exists(dir_ / "no-such-folder"));
}

TEST_F(IniFileOnDisk, UnreadableFileIsAnError) {
  EXPECT_THROW((void)IniFile::Load(dir_), IniFileError);
  const fs::path big = dir_ / "big.ini";
  {
    std::ofstream out(big, std::ios::binary);
    // Seeking to kMaxFileSize and writing one byte makes a file one byte over the limit without
    // writing its contents; the error then names the file's path.
    out.seekp(static_cast<std::streamoff>(IniFile::kMaxFileSize));
    out.put('x');
  }
  try {
    (void)IniFile::Load(big);
    ADD_FAILURE() << "an oversized file was read";
  } catch (const IniFileError& e) {
    EXPECT_NE(std::string(e.what()).find(big.string()), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace vz::settings
