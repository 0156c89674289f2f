// Every choice the user makes before a conversion, as one plain value, with the value tables of
// each field. Item fields hold the 0-based item of their radio group, -1 for none.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vz::settings {

struct TConversionSettings {
  int32_t InputFormat = 0;   // 0 DWG, 1 DXF, 2 DWG and DXF, 3 DWF
  int32_t TargetFormat = 0;  // 0 DWG, 1 DXF, 2 DWF, 3 PDF, 4 JPEG, 5 BMP, 6 PNG, 7 TIFF
  std::string OutputDirectory;
  bool PreserveDirectoryStructure = false;
  bool PreserveFileDate = true;
  std::vector<std::string> SupportPaths;  // each ending in a separator
  int32_t BackgroundColor = 0;            // 0 white, 1 black
  int32_t ColorMode = 1;                  // stored and restored; no output reads it
  int32_t SourceLayout = 0;               // 0 current, 1 model, 2 paper layout number
  int32_t LayoutNumber = 1;               // 1..100
  int32_t DwgDxfVersion = 2;              // row of the release table; never stored
  int32_t DwfVersion = 2;                 // 0 "4.2", 1 "5.5", 2 "6.0"
  int32_t DwfFormat = 0;                  // 0 binary, 1 compressed, 2 ASCII
  int32_t DwfPaperSize = 0;               // row of PaperSizeNames, -1 for none
  int32_t PdfPaperSize = 0;               // row of PaperSizeNames, -1 for none
  int32_t BitsPerPixel = -1;              // 0..4 for 4, 8, 16, 24, 32 bits; -1 engine default
  std::string ImageWidth;                 // integer text; 800 when not an integer
  std::string ImageHeight;                // integer text; 600 when not an integer

  bool operator==(const TConversionSettings&) const = default;
};

// The items of TargetFormat.
inline constexpr int32_t kDwgTarget = 0;
inline constexpr int32_t kDxfTarget = 1;
inline constexpr int32_t kDwfTarget = 2;
inline constexpr int32_t kPdfTarget = 3;
inline constexpr int32_t kJpegTarget = 4;
inline constexpr int32_t kBmpTarget = 5;
inline constexpr int32_t kPngTarget = 6;
inline constexpr int32_t kTiffTarget = 7;

// A radio group of the wizard: its control name, caption and item captions.
struct RadioGroupSpec {
  std::string_view control;
  std::string_view caption;
  std::vector<std::string_view> items;
};

const RadioGroupSpec& InputFormatGroup();
const RadioGroupSpec& TargetFormatGroup();
const RadioGroupSpec& BackgroundColorGroup();
const RadioGroupSpec& ColorModeGroup();
const RadioGroupSpec& SourceLayoutGroup();
const RadioGroupSpec& DwgDxfVersionGroup();
const RadioGroupSpec& DwfVersionGroup();
const RadioGroupSpec& DwfFormatGroup();
const RadioGroupSpec& BitsPerPixelGroup();

// Captions of the other controls, as the wizard shows them.
namespace captions {
inline constexpr std::string_view kOutputDirectoryGroup = "Output Directory";
inline constexpr std::string_view kPreserveDirectoryStructure = "Preserve directory structure";
inline constexpr std::string_view kPreserveFileDate = "Preserve File Date";
inline constexpr std::string_view kSupportPath = "Supportt Path";
inline constexpr std::string_view kLayoutNumber = "Layout Number";
inline constexpr std::string_view kPaperSize = "Paper Size";
inline constexpr std::string_view kImageSizeGroup = "Outpu Image size";
inline constexpr std::string_view kImageWidth = "Width: ";
inline constexpr std::string_view kImageHeight = "Height";
}  // namespace captions

inline constexpr int kPaperSizeCount = 96;
// The paper (media) names of both paper lists, in list order. Some rows repeat a name on
// purpose: a stored choice is a row number.
extern const std::array<std::string_view, kPaperSizeCount> PaperSizeNames;

inline constexpr int32_t kMinLayoutNumber = 1;
inline constexpr int32_t kMaxLayoutNumber = 100;
inline constexpr int32_t kDefaultImageWidth = 800;
inline constexpr int32_t kDefaultImageHeight = 600;

// The input file mask of an input format ("*.DWG", "*.DXF", "*.DWG;*.DXF", "*.DWF").
std::string_view InputFileMask(int32_t input_format);
// The mask in force before the wizard first sets it from the input format.
inline constexpr std::string_view kInitialFileMask = "*.DWG;*.DXF";

// Reads a decimal integer text in full ("12", "-5", " 7 "); nullopt when it is not one.
std::optional<int32_t> ParseInteger(std::string_view text);
int32_t ImageWidthValue(const TConversionSettings& s);
int32_t ImageHeightValue(const TConversionSettings& s);

// Every support folder followed by ";", in list order; empty for no folders.
std::string SupportPathText(const std::vector<std::string>& folders);

// True when the release row is a DXF release (rows 6..12), false for DWG rows.
bool IsDxfRelease(int32_t dwg_dxf_version);

// The paper name of a paper row; nullopt for -1 or any row outside the table.
std::optional<std::string_view> PaperName(int32_t row);
// Finds a paper row by name (the first row carrying it); nullopt when none does.
std::optional<int32_t> PaperRowOf(std::string_view name);

// Brings a stored radio-group item into range: beyond the last item gives the last, below -1
// gives -1.
int32_t ClampRadioItem(int32_t item, const RadioGroupSpec& group);
// A stored paper row outside the table leaves the list without a selection (-1).
int32_t ClampPaperRow(int32_t row);
// Brings a layout number into 1..100.
int32_t ClampLayoutNumber(int32_t number);
// The layout number box's text as a number: not an integer reads as 1, then clamped.
int32_t LayoutNumberFromText(std::string_view text);
// Whether the layout number box is shown for a source layout item.
inline bool LayoutNumberVisible(int32_t source_layout) { return source_layout == 2; }

}  // namespace vz::settings
