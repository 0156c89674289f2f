/*
 * Tests the mapping between StoredState, which holds the conversion settings, a focused folder and
 * an optional window placement, and the settings ini file. WriteSettingsFile and
 * RestoreSettingsFile work on an IniFile for a fixed 1280x1024 screen, while SaveSettingsFile and
 * LoadSettingsFile add disk access and are tested in the SettingsFileOnDisk fixture. The Restored
 * and Saved helpers go between text and state without files, and kFirstSave fixes the key order
 * and layout of a save from defaults, which later tests edit.
 */
#include "settings/settings_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vz::settings {
namespace {

namespace fs = std::filesystem;

// The screen size names the per-resolution keys, as in NormPos(1280x1024).
constexpr ScreenSize kScreen{1280, 1024};

// Fixed values the tests compare against to see whether a restore changed the window; the 96
// pixels per inch is the density a stored position must match to be applied.
StoredWindow PresentWindow() {
  StoredWindow w;
  w.show_cmd = 1;
  w.flags = 0;
  w.pixels_per_inch = 96;
  w.min_max_pos = {-1, -1, -1, -1};
  w.norm_pos = {100, 100, 900, 700};
  return w;
}

// The state is taken by value and returned, so the caller's copy stays as it was and only keys
// found in the text change the returned one.
StoredState Restored(std::string_view text, StoredState state = {}) {
  RestoreSettingsFile(IniFile::FromText(text), state, kScreen);
  return state;
}

// Saving onto earlier text shows how an existing file is edited rather than rewritten.
std::string Saved(const StoredState& state, std::string_view earlier = "") {
  IniFile ini = IniFile::FromText(earlier);
  WriteSettingsFile(ini, state, kScreen);
  return ini.ToText();
}

// Form2 holds the form version, paper rows, window and control values, and the font list has a
// section of its own; each position is stored twice, with and without the screen size, and no key
// holds the DWG/DXF release.
const char kFirstSave[] =
    "[Form2]\r\n"
    "FormVersion=0\r\n"
    "DWFPage=0\r\n"
    "PDFPage=0\r\n"
    "VetFocused=\r\n"
    "ShowCmd=1\r\n"
    "Flags=0\r\n"
    "PixelsPerInch=96\r\n"
    "MinMaxPos(1280x1024)=-1,-1,-1,-1\r\n"
    "MinMaxPos=-1,-1,-1,-1\r\n"
    "NormPos(1280x1024)=100,100,900,700\r\n"
    "NormPos=100,100,900,700\r\n"
    "JamPathEdit1_Path=\r\n"
    "cbxFD_Checked=TRUE\r\n"
    "cbxPDS_Checked=FALSE\r\n"
    "rxformat_ItemIndex=0\r\n"
    "rxin_ItemIndex=0\r\n"
    "rdxDWFVer_ItemIndex=2\r\n"
    "RadioGroup2_ItemIndex=0\r\n"
    "rdxColor_ItemIndex=1\r\n"
    "rxBackground_ItemIndex=0\r\n"
    "rxLayout_ItemIndex=0\r\n"
    "SpinEdit1_Value=1\r\n"
    "imgWidth_Text=\r\n"
    "rdxBPP_ItemIndex=-1\r\n"
    "imgHeight_Text=\r\n"
    "\r\n"
    "[Form2\\lstFontPath_Items]\r\n"
    "Count=0\r\n"
    "\r\n";

TEST(SettingsFileWrite, FirstSaveOfDefaultsAfterRestoreFromNoFile) {
  StoredState state;
  state.settings.DwfPaperSize = -1;  // lists without a selection before the restore
  state.settings.PdfPaperSize = -1;
  state.window = PresentWindow();
  // An empty file sets both paper rows from -1 to 0, which is why the first save shows DWFPage=0
  // and PDFPage=0.
  RestoreSettingsFile(IniFile(), state, kScreen);
  EXPECT_EQ(Saved(state), kFirstSave);
}

TEST(SettingsFileWrite, SavingAgainReplacesLinesInPlace) {
  StoredState state;
  state.window = PresentWindow();
  state.settings.InputFormat = 3;
  const std::string text = Saved(state, kFirstSave);
  std::string expected = kFirstSave;
  // 16 is the length of "rxin_ItemIndex=0", so only that value changes and every other line keeps
  // its place.
  expected.replace(expected.find("rxin_ItemIndex=0"), 16, "rxin_ItemIndex=3");
  EXPECT_EQ(text, expected);
}

TEST(SettingsFileWrite, ShorterSupportListRemovesOldItems) {
  StoredState state;
  state.settings.SupportPaths = {"/fonts/a/", "/fonts/b/"};
  const std::string two = Saved(state);
  EXPECT_NE(
      two.find("[Form2\\lstFontPath_Items]\r\nItem0=/fonts/a/\r\nItem1=/fonts/b/\r\nCount=2\r\n"),
      std::string::npos)
      << two;
  state.settings.SupportPaths = {"/fonts/b/"};
  // Saving onto the two-item text removes Item1 as well as rewriting Count.
  const std::string one = Saved(state, two);
  EXPECT_NE(one.find("[Form2\\lstFontPath_Items]\r\nItem0=/fonts/b/\r\nCount=1\r\n\r\n"),
            std::string::npos)
      << one;
  EXPECT_EQ(one.find("Item1"), std::string::npos);
  EXPECT_EQ(Restored(one).settings.SupportPaths, std::vector<std::string>{"/fonts/b/"});
}

TEST(SettingsFileWrite, NoWindowLeavesPlacementKeysAlone) {
  const std::string earlier = "[Form2]\r\nShowCmd=3\r\nNormPos=1,2,3,4\r\n";
  // With no window no placement key is written, so the earlier ShowCmd and NormPos stay and the
  // new keys follow them in Form2.
  const std::string text = Saved(StoredState{}, earlier);
  EXPECT_NE(text.find("[Form2]\r\nShowCmd=3\r\nNormPos=1,2,3,4\r\nFormVersion=0\r\n"),
            std::string::npos)
      << text;
}

// ImageHeight "abc" comes back as the stored text, since only ImageHeightValue interprets it; the
// release is the one field that does not come back.
TEST(SettingsFileRoundTrip, EveryStoredValueComesBackButTheRelease) {
  StoredState saved;
  TConversionSettings& s = saved.settings;
  s.InputFormat = 2;
  s.TargetFormat = 6;
  s.OutputDirectory = "/srv/Zeichnungen/Größe/出力/";
  s.PreserveDirectoryStructure = true;
  s.PreserveFileDate = false;
  s.SupportPaths = {"/fonts/shx/", "/usr/share/fonts/truetype/"};
  s.BackgroundColor = 1;
  s.ColorMode = 0;
  s.SourceLayout = 2;
  s.LayoutNumber = 17;
  s.DwgDxfVersion = 8;
  s.DwfVersion = 0;
  s.DwfFormat = 2;
  s.DwfPaperSize = 95;
  s.PdfPaperSize = 28;
  s.BitsPerPixel = 3;
  s.ImageWidth = "1024";
  s.ImageHeight = "abc";
  saved.focused_folder = "/home/ünal/drawings";
  saved.window = PresentWindow();
  saved.window->show_cmd = 3;
  saved.window->flags = 2;
  saved.window->norm_pos = {10, 20, 810, 620};

  const std::string text = Saved(saved);
  EXPECT_NE(text.find("JamPathEdit1_Path=/srv/Zeichnungen/Größe/出力/\r\n"), std::string::npos);

  StoredState restored;
  restored.window = PresentWindow();
  restored.settings.DwgDxfVersion = 5;  // the release chosen in this run stays
  RestoreSettingsFile(IniFile::FromText(text), restored, kScreen);

  TConversionSettings expected = s;
  expected.DwgDxfVersion = 5;
  EXPECT_EQ(restored.settings, expected);
  EXPECT_EQ(restored.focused_folder, saved.focused_folder);
  EXPECT_EQ(restored.window, saved.window);
  // A fresh state keeps its default release of 2, whatever the file held.
  EXPECT_EQ(Restored(text).settings.DwgDxfVersion, 2);
}

TEST(SettingsFileRestore, ReleaseIsNeverRestored) {
  // Neither the release's control key nor a key named after the field is read.
  const StoredState state = Restored("[Form2]\r\nRadioGroup1_ItemIndex=8\r\nDwgDxfVersion=8\r\n");
  EXPECT_EQ(state.settings.DwgDxfVersion, 2);
}

// Radio values are clamped to their group, so 7 becomes 3 with 4 items and 99 becomes 7 with 8;
// empty text reads as 0; the spin value is held to 1 to 100; a value that does not decode, such as
// x or 1.5, is skipped without stopping the restore.
TEST(SettingsFileRestore, StoredPropertyValues) {
  struct Case {
    std::string_view line;
    int32_t TConversionSettings::*field;
    int32_t expected;
  };
  using S = TConversionSettings;
  // Fields start at 9 where a bad value must leave them alone.
  const Case cases[] = {
      {"rxin_ItemIndex=7", &S::InputFormat, 3},
      {"rxin_ItemIndex=-3", &S::InputFormat, -1},
      {"rxin_ItemIndex=", &S::InputFormat, 0},
      {"rxin_ItemIndex=x", &S::InputFormat, 9},
      {"rxformat_ItemIndex=99", &S::TargetFormat, 7},
      {"rdxBPP_ItemIndex=-1", &S::BitsPerPixel, -1},
      {"rdxBPP_ItemIndex=5", &S::BitsPerPixel, 4},
      {"rdxDWFVer_ItemIndex=1", &S::DwfVersion, 1},
      {"RadioGroup2_ItemIndex=3", &S::DwfFormat, 2},
      {"rdxColor_ItemIndex=4", &S::ColorMode, 1},
      {"rxBackground_ItemIndex=1", &S::BackgroundColor, 1},
      {"rxLayout_ItemIndex=2", &S::SourceLayout, 2},
      {"SpinEdit1_Value=0", &S::LayoutNumber, 1},
      {"SpinEdit1_Value=250", &S::LayoutNumber, 100},
      {"SpinEdit1_Value=42", &S::LayoutNumber, 42},
      {"SpinEdit1_Value=1.5", &S::LayoutNumber, 9},
  };
  for (const Case& c : cases) {
    StoredState state;
    // A pointer to member lets one loop set and check a different int32 field per case.
    state.settings.*c.field = 9;
    state = Restored("[Form2]\r\n" + std::string(c.line) + "\r\n", state);
    EXPECT_EQ(state.settings.*c.field, c.expected) << c.line;
  }
}

TEST(SettingsFileRestore, BooleanValues) {
  struct Case {
    std::string_view line;
    bool TConversionSettings::*field;
    bool before, after;
  };
  using S = TConversionSettings;
  // Values go through DecodeBoolean; an unrecognized word such as perhaps leaves the field at
  // whatever it held, true or false.
  const Case cases[] = {
      {"cbxFD_Checked=yes", &S::PreserveFileDate, false, true},
      {"cbxFD_Checked=1", &S::PreserveFileDate, false, true},
      {"cbxFD_Checked=n", &S::PreserveFileDate, true, false},
      {"cbxFD_Checked=FALSE", &S::PreserveFileDate, true, false},
      {"cbxFD_Checked=perhaps", &S::PreserveFileDate, true, true},
      {"cbxFD_Checked=perhaps", &S::PreserveFileDate, false, false},
      {"cbxPDS_Checked=True", &S::PreserveDirectoryStructure, false, true},
      {"cbxPDS_Checked=0", &S::PreserveDirectoryStructure, true, false},
  };
  for (const Case& c : cases) {
    StoredState state;
    state.settings.*c.field = c.before;
    state = Restored("[Form2]\r\n" + std::string(c.line) + "\r\n", state);
    EXPECT_EQ(state.settings.*c.field, c.after) << c.line << " from " << c.before;
  }
}

TEST(SettingsFileRestore, MissingKeysKeepPresentValues) {
  StoredState state;
  state.settings.OutputDirectory = "/out";
  state.settings.SupportPaths = {"/fonts/"};
  state.settings.ImageWidth = "640";
  state.focused_folder = "/before";
  // With only rxin in the file, the text fields and the font list keep their values.
  state = Restored("[Form2]\r\nrxin_ItemIndex=1\r\n", state);
  EXPECT_EQ(state.settings.InputFormat, 1);
  EXPECT_EQ(state.settings.OutputDirectory, "/out");
  EXPECT_EQ(state.settings.SupportPaths, std::vector<std::string>{"/fonts/"});
  EXPECT_EQ(state.settings.ImageWidth, "640");
  EXPECT_EQ(state.settings.DwfPaperSize, 0);
  EXPECT_EQ(state.focused_folder, "");  // the focused folder defaults to empty
}

TEST(SettingsFileRestore, SupportListIsReplacedOnlyWhenItsSectionExists) {
  StoredState state;
  state.settings.SupportPaths = {"/old/"};
  // A present list section replaces the list even with Count=0, while a non-integer Count leaves
  // the old list and does not end the restore with an error.
  EXPECT_EQ(Restored("[Form2\\lstFontPath_Items]\r\nCount=0\r\n", state).settings.SupportPaths,
            std::vector<std::string>{});
  EXPECT_EQ(Restored("[Form2\\lstFontPath_Items]\r\nCount=x\r\n", state).settings.SupportPaths,
            std::vector<std::string>{"/old/"});
}

TEST(SettingsFileRestore, PaperRows) {
  // DWFPage goes through ClampPaperRow, so 96 and -7 give -1 and empty text or a missing key gives
  // 0; PdfPaperSize has no key here and goes from 50 to 0 in every case.
  const std::pair<std::string_view, int32_t> cases[] = {
      {"", 0},
      {"DWFPage=95\r\n", 95},
      {"DWFPage=96\r\n", -1},
      {"DWFPage=-1\r\n", -1},
      {"DWFPage=-7\r\n", -1},
      {"DWFPage=\r\n", 0},
      {"DWFPage=12\r\n", 12},
  };
  for (const auto& [line, expected] : cases) {
    StoredState state;
    state.settings.DwfPaperSize = 50;
    state.settings.PdfPaperSize = 50;
    state = Restored("[Form2]\r\n" + std::string(line), state);
    EXPECT_EQ(state.settings.DwfPaperSize, expected) << line;
    EXPECT_EQ(state.settings.PdfPaperSize, 0) << line;
  }
}

TEST(SettingsFileRestore, NegativeVersionRestoresNothing) {
  // A negative FormVersion stops the restore before any value is applied, so even the paper row
  // keeps -1.
  const std::string text = "[Form2]\r\nFormVersion=-1\r\nrxin_ItemIndex=3\r\nDWFPage=5\r\n";
  StoredState state;
  state.settings.DwfPaperSize = -1;
  state = Restored(text, state);
  EXPECT_EQ(state.settings.InputFormat, 0);
  EXPECT_EQ(state.settings.DwfPaperSize, -1);
  // A later version than ours is accepted.
  EXPECT_EQ(Restored("[Form2]\r\nFormVersion=1\r\nrxin_ItemIndex=3\r\n").settings.InputFormat, 3);
}

// Each of these values stops the restore where it is read; what came before it stays.
TEST(SettingsFileRestore, NonIntegerControlValueStopsTheRestore) {
  // Each case replaces one key's value in this text with 1O, which does not decode as an integer.
  const std::string good =
      "[Form2]\r\nFormVersion=0\r\nFlags=0\r\nPixelsPerInch=96\r\nNormPos=5,6,705,506\r\n"
      "ShowCmd=3\r\nrxin_ItemIndex=3\r\nDWFPage=7\r\nPDFPage=8\r\nVetFocused=/f\r\n";
  struct Case {
    std::string_view key;
    bool window_restored, show_restored, properties_restored, dwf_restored, pdf_restored;
  };
  // The flags show the order in which the restore applies values: FormVersion, Flags and
  // PixelsPerInch are all read before anything changes, then come the window position, ShowCmd,
  // the control values, DWFPage and PDFPage; a bad value leaves every step after it undone.
  const Case cases[] = {
      {"FormVersion", false, false, false, false, false},
      {"Flags", false, false, false, false, false},
      {"PixelsPerInch", false, false, false, false, false},
      {"ShowCmd", true, false, false, false, false},
      {"DWFPage", true, true, true, false, false},
      {"PDFPage", true, true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    std::string text = good;
    const size_t at = text.find(std::string(c.key) + "=");
    const size_t end = text.find("\r\n", at);
    text.replace(at, end - at, std::string(c.key) + "=1O");
    StoredState state;
    state.window = PresentWindow();
    state.settings.DwfPaperSize = -1;
    state.settings.PdfPaperSize = -1;
    try {
      RestoreSettingsFile(IniFile::FromText(text), state, kScreen);
      ADD_FAILURE() << "restore went through";
    } catch (const SettingsFileError& e) {
      // The error carries the key and the raw value, and its message quotes the value.
      EXPECT_EQ(e.key(), c.key);
      EXPECT_EQ(e.value(), "1O");
      EXPECT_NE(std::string(e.what()).find(std::string(c.key)), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("\"1O\""), std::string::npos) << e.what();
    }
    EXPECT_EQ(state.window->norm_pos,
              (c.window_restored ? std::array<int, 4>{5, 6, 705, 506} : PresentWindow().norm_pos));
    EXPECT_EQ(state.window->show_cmd, c.show_restored ? 3 : 1);
    EXPECT_EQ(state.settings.InputFormat, c.properties_restored ? 3 : 0);
    EXPECT_EQ(state.settings.DwfPaperSize, c.dwf_restored ? 7 : -1);
    EXPECT_EQ(state.settings.PdfPaperSize, -1);
    EXPECT_EQ(state.focused_folder, "");
  }
}

TEST(SettingsFileRestore, WindowPositionKeys) {
  struct Case {
    std::string_view name, lines;
    std::array<int, 4> norm, min_max;
  };
  const std::array<int, 4> present = PresentWindow().norm_pos;
  // The key with this screen's size wins over the plain one, and one for another size is ignored;
  // commas and blanks both separate numbers. An entry that does not decode keeps the present value
  // in norm_pos, as 100 and 700 here, but becomes 0 in min_max_pos. Where NormPos is read, a
  // missing MinMaxPos gives zeros even if NormPos is refused because its left is not less than its
  // right; with no NormPos or a density other than 96, both stay.
  const Case cases[] = {
      {"key of this screen size first",
       "NormPos(1280x1024)=1,2,300,400\r\nNormPos=9,9,99,99\r\n",
       {1, 2, 300, 400},
       {0, 0, 0, 0}},
      {"plain key for another screen size",
       "NormPos(1920x1080)=1,2,300,400\r\nNormPos=9,9,99,99\r\nMinMaxPos=-1,-1,-8,-8\r\n",
       {9, 9, 99, 99},
       {-1, -1, -8, -8}},
      {"blanks as separators", "NormPos=  7 8   70,80\r\n", {7, 8, 70, 80}, {0, 0, 0, 0}},
      {"bad numbers fall back",
       "NormPos=10,x,500\r\nMinMaxPos=3,y\r\n",
       {10, 100, 500, 700},
       {3, 0, 0, 0}},
      {"left not left of right", "NormPos=500,0,500,10\r\n", present, {0, 0, 0, 0}},
      {"other pixel density",
       "PixelsPerInch=120\r\nNormPos=1,2,300,400\r\n",
       present,
       {-1, -1, -1, -1}},
      {"no position stored", "PixelsPerInch=96\r\n", present, {-1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    StoredState state;
    state.window = PresentWindow();
    state = Restored("[Form2]\r\n" + std::string(c.lines), state);
    EXPECT_EQ(state.window->norm_pos, c.norm) << c.name;
    EXPECT_EQ(state.window->min_max_pos, c.min_max) << c.name;
  }
}

TEST(SettingsFileRestore, ShowCommands) {
  // Stored 1, 5 and 9 give 1; 2, 6 and 7 give 2; 3, 0, 4 and 8 give 3, the window's starting
  // value.
  const std::pair<int, int> cases[] = {{1, 1}, {5, 1}, {9, 1}, {2, 2}, {6, 2},
                                       {7, 2}, {3, 3}, {0, 3}, {4, 3}, {8, 3}};
  for (const auto& [stored, expected] : cases) {
    StoredState state;
    state.window = PresentWindow();
    state.window->show_cmd = 3;
    state = Restored("[Form2]\r\nShowCmd=" + std::to_string(stored) + "\r\nFlags=2\r\n", state);
    EXPECT_EQ(state.window->show_cmd, expected) << stored;
    // Flags is read from the same file and applied alongside ShowCmd.
    EXPECT_EQ(state.window->flags, 2);
  }
}

class SettingsFileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vz-settings-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // The settings file lives inside the fresh folder, and TearDown removes the folder with
    // everything in it.
    path_ = dir_ / std::string(kSettingsFileName);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Contents() const {
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  fs::path dir_;
  fs::path path_;
};

TEST_F(SettingsFileOnDisk, FirstStartCreatesTheFileAndTheCommandLineReadsIt) {
  // Before the first save there is no file, and loading gives default settings instead of an
  // error.
  EXPECT_EQ(LoadSettingsFile(path_), TConversionSettings{});
  StoredState state;
  state.window = PresentWindow();
  ASSERT_TRUE(SaveSettingsFile(path_, state, kScreen));
  EXPECT_EQ(Contents(), kFirstSave);

  state.settings.TargetFormat = 3;
  state.settings.PdfPaperSize = 66;
  state.settings.OutputDirectory = "/home/łucja/wyjście";
  ASSERT_TRUE(SaveSettingsFile(path_, state, kScreen));
  // LoadSettingsFile returns the settings alone, so the window and focused folder play no part in
  // this comparison.
  EXPECT_EQ(LoadSettingsFile(path_), state.settings);
}

TEST_F(SettingsFileOnDisk, ReadOnlyFileIsLeftUntouchedSilently) {
  StoredState state;
  ASSERT_TRUE(SaveSettingsFile(path_, state, kScreen));
  const std::string before = Contents();
  fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  state.settings.InputFormat = 3;
  // Save reports failure with false rather than an error and leaves the file as it was.
  EXPECT_FALSE(SaveSettingsFile(path_, state, kScreen));
  EXPECT_EQ(Contents(), before);
}

TEST_F(SettingsFileOnDisk, UnwritableFolderSavesNothing) {
  EXPECT_FALSE(SaveSettingsFile(dir_ / "missing" / "x.ini", StoredState{}, kScreen));
}

TEST_F(SettingsFileOnDisk, CommandLineErrorNamesFileKeyAndValue) {
  {
    std::ofstream out(path_, std::ios::binary);
    // rxin is valid but PDFPage is not an integer, so the load fails.
    out << "[Form2]\r\nrxin_ItemIndex=2\r\nPDFPage=A4\r\n";
  }
  try {
    (void)LoadSettingsFile(path_);
    ADD_FAILURE() << "no error";
  } catch (const SettingsFileError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find(path_.string()), std::string::npos) << what;
    EXPECT_NE(what.find("PDFPage"), std::string::npos) << what;
    EXPECT_NE(what.find("A4"), std::string::npos) << what;
  }
  // A folder path also fails with SettingsFileError.
  EXPECT_THROW((void)LoadSettingsFile(dir_), SettingsFileError);  // a folder, not a file
}

}  // namespace
}  // namespace vz::settings
