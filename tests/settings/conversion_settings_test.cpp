/*
 * Checks the conversion-settings module through its free functions: the 96-row paper-size name
 * table and the lookups between row and name, the defaults of a new TConversionSettings, the radio
 * groups that list each setting's choices, the parsing of image size and layout number text, and
 * the clamps that pull stored indexes back into range. The tests share no state.
 */
#include "settings/conversion_settings.h"

#include <gtest/gtest.h>

namespace vz::settings {
namespace {

TEST(PaperSizes, TableRowsAndRepeatedNames) {
  ASSERT_EQ(PaperSizeNames.size(), 96u);
  EXPECT_EQ(PaperSizeNames.front(), "ISO_full_bleed_B5_(250.00_x_176.00_MM)");
  EXPECT_EQ(PaperSizeNames.back(), "ANSI_A_(11.00_x_8.50_Inches)");
  // Rows 2, 3, 5 and 6 share one name, while row 4 gives the same sheet with its sides swapped;
  // the pairwise check below allows exactly these repeats.
  for (size_t row : {2u, 3u, 5u, 6u}) {
    EXPECT_EQ(PaperSizeNames[row], "ISO_full_bleed_B4_(353.00_x_250.00_MM)") << row;
  }
  EXPECT_EQ(PaperSizeNames[4], "ISO_full_bleed_B4_(250.00_x_353.00_MM)");
  EXPECT_EQ(PaperSizeNames[28], PaperSizeNames[12]);
  EXPECT_EQ(PaperSizeNames[28], "ISO_full_bleed_B1_(707.00_x_1000.00_MM)");
  // Apart from those rows every name is distinct.
  for (size_t a = 0; a < PaperSizeNames.size(); ++a) {
    for (size_t b = a + 1; b < PaperSizeNames.size(); ++b) {
      // allowed covers every pair drawn from rows 2, 3, 5 and 6, plus rows 12 and 28; any other
      // pair of equal names fails, so a new duplicate row is caught.
      const bool allowed = (a == 2 && (b == 3 || b == 5 || b == 6)) ||
                           (a == 3 && (b == 5 || b == 6)) || (a == 5 && b == 6) ||
                           (a == 12 && b == 28);
      if (!allowed) {
        EXPECT_NE(PaperSizeNames[a], PaperSizeNames[b]) << a << " " << b;
      }
    }
  }
}

TEST(PaperSizes, NameOfRowAndRowOfName) {
  EXPECT_EQ(PaperName(0), PaperSizeNames[0]);
  EXPECT_EQ(PaperName(95), "ANSI_A_(11.00_x_8.50_Inches)");
  EXPECT_EQ(PaperName(-1), std::nullopt);
  EXPECT_EQ(PaperName(96), std::nullopt);
  // Of the four rows carrying this name, the lookup returns 2, the lowest of them.
  EXPECT_EQ(PaperRowOf("ISO_full_bleed_B4_(353.00_x_250.00_MM)"), 2);
  EXPECT_EQ(PaperRowOf("ISO_A4_(210.00_x_297.00_MM)"), 66);
  EXPECT_EQ(PaperRowOf("A4"), std::nullopt);
}

TEST(ConversionSettings, DefaultsOfANewValue) {
  // BitsPerPixel starts at -1, a value ClampRadioItem keeps as it is, and LayoutNumber at 1, the
  // least that ClampLayoutNumber allows.
  const TConversionSettings s;
  EXPECT_EQ(s.InputFormat, 0);
  EXPECT_EQ(s.TargetFormat, 0);
  EXPECT_EQ(s.OutputDirectory, "");
  EXPECT_FALSE(s.PreserveDirectoryStructure);
  EXPECT_TRUE(s.PreserveFileDate);
  EXPECT_TRUE(s.SupportPaths.empty());
  EXPECT_EQ(s.BackgroundColor, 0);
  EXPECT_EQ(s.ColorMode, 1);
  EXPECT_EQ(s.SourceLayout, 0);
  EXPECT_EQ(s.LayoutNumber, 1);
  EXPECT_EQ(s.DwgDxfVersion, 2);
  EXPECT_EQ(s.DwfVersion, 2);
  EXPECT_EQ(s.DwfFormat, 0);
  EXPECT_EQ(s.DwfPaperSize, 0);
  EXPECT_EQ(s.PdfPaperSize, 0);
  EXPECT_EQ(s.BitsPerPixel, -1);
  EXPECT_EQ(s.ImageWidth, "");
  EXPECT_EQ(s.ImageHeight, "");
}

TEST(ConversionSettings, RadioGroups) {
  struct Case {
    const RadioGroupSpec& group;
    std::string_view control;
    size_t items;
    std::string_view first, last;
  };
  // Each group pairs a control name, which prefixes the group's key in the settings file, with its
  // item labels; the item count sets the highest index ClampRadioItem accepts.
  const Case cases[] = {
      {InputFormatGroup(), "rxin", 4, "DWG", "DWF"},
      {TargetFormatGroup(), "rxformat", 8, "AutoCAD DWG ", "TIFF"},
      {BackgroundColorGroup(), "rxBackground", 2, "White", "Black"},
      {ColorModeGroup(), "rdxColor", 2, "B/W", "Color"},
      {SourceLayoutGroup(), "rxLayout", 3, "Current Lyout", "Paper Layout"},
      {DwgDxfVersionGroup(), "RadioGroup1", 13, "AutoCAD DWG 2007/2008/2009", "DXF 9"},
      {DwfVersionGroup(), "rdxDWFVer", 3, "4.2", "6.0"},
      {DwfFormatGroup(), "RadioGroup2", 3, "Binary", "ASCII"},
      {BitsPerPixelGroup(), "rdxBPP", 5, "4 (16 Colors)", "32 (True Color)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.group.control, c.control);
    ASSERT_EQ(c.group.items.size(), c.items) << c.control;
    EXPECT_EQ(c.group.items.front(), c.first) << c.control;
    EXPECT_EQ(c.group.items.back(), c.last) << c.control;
  }
  // Items 0 to 5 of this group are DWG releases and 6 to 12 are DXF, which is where IsDxfRelease
  // switches from false to true.
  EXPECT_EQ(DwgDxfVersionGroup().items[5], "Autocad DWG 12");
  EXPECT_EQ(DwgDxfVersionGroup().items[6], "DXF 2007/2008/2009");
}

TEST(ConversionSettings, ImageSizeValues) {
  struct Case {
    std::string_view width, height;
    int32_t width_value, height_value;
  };
  // Text that is not a whole decimal number, such as "12px" or "1e3", gives 800 for the width and
  // 600 for the height, and so does empty text; blanks around the number and a plus sign are
  // accepted, and negative or zero values pass through.
  const Case cases[] = {
      {"abc", "", 800, 600},     {"-5", "0", -5, 0},          {"1024", "768", 1024, 768},
      {"12px", "1e3", 800, 600}, {" 640 ", "+480", 640, 480},
  };
  for (const Case& c : cases) {
    TConversionSettings s;
    s.ImageWidth = c.width;
    s.ImageHeight = c.height;
    EXPECT_EQ(ImageWidthValue(s), c.width_value) << c.width;
    EXPECT_EQ(ImageHeightValue(s), c.height_value) << c.height;
  }
}

TEST(ConversionSettings, SupportPathText) {
  EXPECT_EQ(SupportPathText({"C:\\A\\", "D:\\B\\"}), "C:\\A\\;D:\\B\\;");
  EXPECT_EQ(SupportPathText({"/fonts/a/", "/fonts/b/"}), "/fonts/a/;/fonts/b/;");
  EXPECT_EQ(SupportPathText({}), "");
}

TEST(ConversionSettings, InputFileMasks) {
  const std::pair<int32_t, std::string_view> cases[] = {
      {0, "*.DWG"}, {1, "*.DXF"}, {2, "*.DWG;*.DXF"}, {3, "*.DWF"}};
  for (const auto& [format, mask] : cases) EXPECT_EQ(InputFileMask(format), mask) << format;
  EXPECT_EQ(kInitialFileMask, "*.DWG;*.DXF");
}

TEST(ConversionSettings, ReleaseKind) {
  EXPECT_FALSE(IsDxfRelease(0));
  EXPECT_FALSE(IsDxfRelease(5));
  EXPECT_TRUE(IsDxfRelease(6));
  EXPECT_TRUE(IsDxfRelease(12));
}

TEST(ConversionSettings, ClampRules) {
  struct Case {
    int32_t stored;
    int32_t input_format, bits_per_pixel, paper_row, layout_number;
  };
  // Traced for a stored 7: the input group has 4 items so it gives 3, the bits group has 5 so it
  // gives 4, and 7 is both a valid paper row and layout number; below -1 the radio clamps give -1,
  // paper rows outside 0 to 95 give -1, and layout numbers are held to 1 to 100.
  const Case cases[] = {
      {-5, -1, -1, -1, 1}, {-1, -1, -1, -1, 1}, {0, 0, 0, 0, 1},
      {3, 3, 3, 3, 3},     {4, 3, 4, 4, 4},     {7, 3, 4, 7, 7},
      {95, 3, 4, 95, 95},  {96, 3, 4, -1, 96},  {101, 3, 4, -1, 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClampRadioItem(c.stored, InputFormatGroup()), c.input_format) << c.stored;
    EXPECT_EQ(ClampRadioItem(c.stored, BitsPerPixelGroup()), c.bits_per_pixel) << c.stored;
    EXPECT_EQ(ClampPaperRow(c.stored), c.paper_row) << c.stored;
    EXPECT_EQ(ClampLayoutNumber(c.stored), c.layout_number) << c.stored;
  }
}

TEST(ConversionSettings, LayoutNumberFromText) {
  // Empty or non-numeric text gives 1, and parsed numbers are held to 1 to 100, so "500" gives 100
  // and "-3" gives 1.
  const std::pair<std::string_view, int32_t> cases[] = {{"5", 5}, {"", 1},      {"x", 1},
                                                        {"0", 1}, {"500", 100}, {"-3", 1}};
  for (const auto& [text, number] : cases) EXPECT_EQ(LayoutNumberFromText(text), number) << text;
  EXPECT_TRUE(LayoutNumberVisible(2));
  EXPECT_FALSE(LayoutNumberVisible(1));
}

}  // namespace
}  // namespace vz::settings
