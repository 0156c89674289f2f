/*
 * Holds the wizard's radio-group tables and the helpers that turn stored or typed values into
 * values the controls accept. Each group is a function-local static, built on its first call and
 * returned by reference for the rest of the run. The other functions are pure: they map input
 * formats to masks, parse integer text, join support folders, look up paper rows, and clamp items,
 * rows and layout numbers into range.
 */
#include "settings/conversion_settings.h"

#include <charconv>

namespace vz::settings {

const RadioGroupSpec& InputFormatGroup() {
  static const RadioGroupSpec g{"rxin", "Input File Format", {"DWG", "DXF", "DWG and DXF", "DWF"}};
  return g;
}
const RadioGroupSpec& TargetFormatGroup() {
  static const RadioGroupSpec g{
      "rxformat",
      "Target (Output) Format",
      {"AutoCAD DWG ", "AutoCAD DXF", "DWF", "PDF", "JPEG", "BMP", "PNG", "TIFF"}};
  return g;
}
const RadioGroupSpec& BackgroundColorGroup() {
  static const RadioGroupSpec g{"rxBackground", "Background Color", {"White", "Black"}};
  return g;
}
const RadioGroupSpec& ColorModeGroup() {
  static const RadioGroupSpec g{"rdxColor", "Color", {"B/W", "Color"}};
  return g;
}
const RadioGroupSpec& SourceLayoutGroup() {
  static const RadioGroupSpec g{
      "rxLayout", "Source Layout", {"Current Lyout", "Model", "Paper Layout"}};
  return g;
}
const RadioGroupSpec& DwgDxfVersionGroup() {
  static const RadioGroupSpec g{"RadioGroup1",
                                "Target (Output) Format",
                                {"AutoCAD DWG 2007/2008/2009", "AutoCAD DWG 2004/2005/2006",
                                 "Autocad DWG 2000/2002", "Autocad DWG 14", "Autocad DWG 13",
                                 "Autocad DWG 12", "DXF 2007/2008/2009", "DXF 2004/2005/2006",
                                 "DXF 2000/2002", "DXF 14", "DXF 12", "DXF 10", "DXF 9"}};
  return g;
}
const RadioGroupSpec& DwfVersionGroup() {
  static const RadioGroupSpec g{"rdxDWFVer", "DWF Version", {"4.2", "5.5", "6.0"}};
  return g;
}
const RadioGroupSpec& DwfFormatGroup() {
  static const RadioGroupSpec g{"RadioGroup2", "DWF Format", {"Binary", "Compressed", "ASCII"}};
  return g;
}
const RadioGroupSpec& BitsPerPixelGroup() {
  static const RadioGroupSpec g{"rdxBPP",
                                "Bit Per Picel (Color deptht)",
                                {"4 (16 Colors)", "8 (256 Colors)", "16 (High color)",
                                 "24 (True cilir)", "32 (True Color)"}};
  return g;
}

// Item 2 and any value outside 0..3 (such as -1 or 7) fall to the default, which is the combined
// DWG and DXF mask.
std::string_view InputFileMask(int32_t input_format) {
  switch (input_format) {
    case 0: return "*.DWG";
    case 1: return "*.DXF";
    case 3: return "*.DWF";
    default: return "*.DWG;*.DXF";
  }
}

// Only spaces and tabs are trimmed, and one leading '+' is dropped because from_chars does not
// accept it. So " +7 " gives 7, "+-5" and "12a" give nullopt, and a value beyond int32 also gives
// nullopt through the error code.
std::optional<int32_t> ParseInteger(std::string_view text) {
  auto is_blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  int32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// For example, an empty or "abc" width text reads as 800.
int32_t ImageWidthValue(const TConversionSettings& s) {
  return ParseInteger(s.ImageWidth).value_or(kDefaultImageWidth);
}
int32_t ImageHeightValue(const TConversionSettings& s) {
  return ParseInteger(s.ImageHeight).value_or(kDefaultImageHeight);
}

// For example, {"C:\a\", "D:\b\"} gives "C:\a\;D:\b\;", with a separator after the last folder
// too.
std::string SupportPathText(const std::vector<std::string>& folders) {
  std::string text;
  for (const auto& folder : folders) {
    text += folder;
    text += ';';
  }
  return text;
}

// Rows 0..5 are the DWG releases; any row above 5 counts as DXF.
bool IsDxfRelease(int32_t dwg_dxf_version) { return dwg_dxf_version > 5; }

std::optional<std::string_view> PaperName(int32_t row) {
  if (row < 0 || row >= kPaperSizeCount) return std::nullopt;
  return PaperSizeNames[static_cast<size_t>(row)];
}

// A name that appears on several rows resolves to its lowest row.
std::optional<int32_t> PaperRowOf(std::string_view name) {
  for (int32_t row = 0; row < kPaperSizeCount; ++row) {
    if (PaperSizeNames[static_cast<size_t>(row)] == name) return row;
  }
  return std::nullopt;
}

// For a 2-item group, 5 gives 1, -3 gives -1, and -1 stays -1. For an empty group, last is -1, so
// every item gives -1.
int32_t ClampRadioItem(int32_t item, const RadioGroupSpec& group) {
  const auto last = static_cast<int32_t>(group.items.size()) - 1;
  if (item > last) return last;
  if (item < -1) return -1;
  return item;
}

int32_t ClampPaperRow(int32_t row) { return row >= 0 && row < kPaperSizeCount ? row : -1; }

int32_t ClampLayoutNumber(int32_t number) {
  if (number < kMinLayoutNumber) return kMinLayoutNumber;
  if (number > kMaxLayoutNumber) return kMaxLayoutNumber;
  return number;
}

// For example, "0" gives 1, "250" gives 100, and "x" gives 1.
int32_t LayoutNumberFromText(std::string_view text) {
  return ClampLayoutNumber(ParseInteger(text).value_or(kMinLayoutNumber));
}

}  // namespace vz::settings
