/*
 * Maps the program's stored state onto entries of the "Form2" section of an IniFile and back. A
 * table of StoredProperty rows binds each key to a member of TConversionSettings through a member
 * pointer held in a variant, and WriteProperty and RestoreProperty dispatch on that variant's
 * alternative. The version, window placement, paper rows and focused folder are handled by hand
 * around the table, in a fixed order that decides what is already restored when an error is
 * thrown. LoadSettingsFile and SaveSettingsFile wrap this with file loading and saving, turning
 * file and value errors into SettingsFileError or a false result.
 */
#include "settings/settings_file.h"

#include <cstdint>
#include <variant>
#include <vector>

namespace vz::settings {

namespace {

constexpr std::string_view kSection = "Form2";
// Stored as FormVersion; a file whose version is lower is left unrestored.
constexpr int32_t kFormVersion = 0;

using TextField = std::string TConversionSettings::*;
using BoolField = bool TConversionSettings::*;
using ListField = std::vector<std::string> TConversionSettings::*;
struct IntField {
  int32_t TConversionSettings::*field;
  int32_t (*clamp)(int32_t);  // brings a stored value into the control's range
};

// A control property kept in the file, under "<control>_<property>". A list has a section of
// its own, "Form2\<name>".
struct StoredProperty {
  std::string_view name;
  std::variant<TextField, BoolField, IntField, ListField> field;
};

// In the order they are written and restored.
const std::vector<StoredProperty>& StoredProperties() {
  using S = TConversionSettings;
  // Built once on first use. The order decides which property is restored first, and a row that
  // fails to read does not stop the later rows.
  static const std::vector<StoredProperty> properties = {
      {"JamPathEdit1_Path", &S::OutputDirectory},
      {"cbxFD_Checked", &S::PreserveFileDate},
      {"cbxPDS_Checked", &S::PreserveDirectoryStructure},
      {"rxformat_ItemIndex",
       IntField{&S::TargetFormat,
                [](int32_t v) { return ClampRadioItem(v, TargetFormatGroup()); }}},
      {"rxin_ItemIndex",
       IntField{&S::InputFormat, [](int32_t v) { return ClampRadioItem(v, InputFormatGroup()); }}},
      {"rdxDWFVer_ItemIndex",
       IntField{&S::DwfVersion, [](int32_t v) { return ClampRadioItem(v, DwfVersionGroup()); }}},
      {"RadioGroup2_ItemIndex",
       IntField{&S::DwfFormat, [](int32_t v) { return ClampRadioItem(v, DwfFormatGroup()); }}},
      {"rdxColor_ItemIndex",
       IntField{&S::ColorMode, [](int32_t v) { return ClampRadioItem(v, ColorModeGroup()); }}},
      {"rxBackground_ItemIndex",
       IntField{&S::BackgroundColor,
                [](int32_t v) { return ClampRadioItem(v, BackgroundColorGroup()); }}},
      {"rxLayout_ItemIndex",
       IntField{&S::SourceLayout,
                [](int32_t v) { return ClampRadioItem(v, SourceLayoutGroup()); }}},
      {"SpinEdit1_Value", IntField{&S::LayoutNumber, ClampLayoutNumber}},
      {"lstFontPath_Items", &S::SupportPaths},
      {"imgWidth_Text", &S::ImageWidth},
      {"rdxBPP_ItemIndex",
       IntField{&S::BitsPerPixel,
                [](int32_t v) { return ClampRadioItem(v, BitsPerPixelGroup()); }}},
      {"imgHeight_Text", &S::ImageHeight},
  };
  return properties;
}

std::string ListSection(std::string_view name) {
  // A list lives in its own section, such as "Form2\lstFontPath_Items", so its Item<n> and Count
  // keys do not mix with the main section.
  return std::string(kSection) + "\\" + std::string(name);
}

std::string WithScreenSize(std::string_view key, ScreenSize screen) {
  // For a 1920 by 1080 screen, "NormPos" becomes "NormPos(1920x1080)"; a default ScreenSize gives
  // "NormPos(0x0)".
  return std::string(key) + "(" + std::to_string(screen.width) + "x" +
         std::to_string(screen.height) + ")";
}

std::string PositionText(const std::array<int, 4>& p) {
  // Inverse of ParsePosition: {10, 20, 800, 600} gives "10,20,800,600".
  return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," +
         std::to_string(p[3]);
}

// Four numbers separated by commas or blanks; a missing or bad one takes its fallback.
std::array<int, 4> ParsePosition(std::string_view text, const std::array<int, 4>& fallback) {
  std::array<int, 4> result = fallback;
  size_t index = 0;
  while (index < result.size()) {
    // Runs of separators collapse, so "10, 20,,30" gives 10, 20 and 30, and the fourth slot keeps
    // its fallback. Numbers past the fourth are ignored.
    const size_t start = text.find_first_not_of(", \t");
    if (start == std::string_view::npos) break;
    text.remove_prefix(start);
    const size_t end = text.find_first_of(", \t");
    // A token that ParseInteger rejects still uses up its slot, which keeps the fallback, so the
    // later numbers stay in their places.
    if (auto number = ParseInteger(text.substr(0, end))) result[index] = *number;
    ++index;
    text.remove_prefix(end == std::string_view::npos ? text.size() : end);
  }
  return result;
}

// The position value for this screen size when stored, else the plain one.
std::optional<std::string> ReadPosition(const IniFile& ini, std::string_view key,
                                        ScreenSize screen) {
  // Each screen size has its own position, so a placement saved on one screen is not applied on
  // another. The plain key is the fallback for a screen not seen before.
  if (auto text = ini.ReadText(kSection, WithScreenSize(key, screen))) return text;
  return ini.ReadText(kSection, key);
}

// An integer the restore cannot go past when it is unreadable.
std::optional<int32_t> ReadRequiredInteger(const IniFile& ini, std::string_view key) {
  try {
    return ini.ReadInteger(kSection, key);
  } catch (const IniValueError& e) {
    // The key and raw value are carried over so the caller can report them, and the message gains
    // a prefix naming the settings file.
    throw SettingsFileError("settings file: " + std::string(e.what()), e.key(), e.value());
  }
}

// Show commands of the window system: 1, 5, 9 normal; 2, 6, 7 minimized; 3 maximized.
std::optional<int> ShowStateOf(int32_t show_cmd) {
  switch (show_cmd) {
    case 1:
    case 5:
    case 9:
      return 1;
    case 2:
    case 6:
    case 7:
      return 2;
    case 3:
      return 3;
    default:
      return std::nullopt;
  }
}

void RestoreWindow(const IniFile& ini, std::optional<StoredWindow>& window, ScreenSize screen) {
  // All four values are read even without a window, so a non-integer Flags or PixelsPerInch throws
  // in every case.
  const auto flags = ReadRequiredInteger(ini, "Flags");
  const auto min_max = ReadPosition(ini, "MinMaxPos", screen);
  const auto norm = ReadPosition(ini, "NormPos", screen);
  const auto pixels_per_inch = ReadRequiredInteger(ini, "PixelsPerInch");
  if (window) {
    if (flags) window->flags = *flags;
    // Positions stored at another pixel density would put the window in the wrong place.
    if ((min_max || norm) &&
        pixels_per_inch.value_or(window->pixels_per_inch) == window->pixels_per_inch) {
      const auto rect = ParsePosition(norm.value_or(""), window->norm_pos);
      // The normal rectangle is kept only when left is below right, so "0,0,0,0" or a reversed one
      // leaves the present placement.
      if (rect[0] < rect[2]) window->norm_pos = rect;
      // Unlike the normal rectangle, a missing MinMaxPos is read as all zeros rather than keeping
      // the present value.
      window->min_max_pos = ParsePosition(min_max.value_or(""), {0, 0, 0, 0});
    }
  }
  // Read after the positions are applied, so a bad ShowCmd throws with the placement already
  // restored. A missing ShowCmd gives 0, which ShowStateOf rejects, leaving show_cmd as it is.
  const auto show_cmd = ReadRequiredInteger(ini, "ShowCmd").value_or(0);
  if (window) {
    if (auto state = ShowStateOf(show_cmd)) window->show_cmd = *state;
  }
}

void RestoreProperty(const IniFile& ini, const StoredProperty& p, TConversionSettings& s) {
  // Only one branch runs, chosen by the variant's alternative. The boolean, integer and list
  // readers may throw IniValueError, which the caller swallows.
  if (auto text_field = std::get_if<TextField>(&p.field)) {
    if (auto value = ini.ReadText(kSection, p.name)) s.*(*text_field) = *value;
  } else if (auto bool_field = std::get_if<BoolField>(&p.field)) {
    if (auto value = ini.ReadBoolean(kSection, p.name)) s.*(*bool_field) = *value;
  } else if (auto int_field = std::get_if<IntField>(&p.field)) {
    if (auto value = ini.ReadInteger(kSection, p.name)) {
      // The clamp keeps a stored radio index or layout number inside its control's range before it
      // reaches the settings.
      s.*(int_field->field) = int_field->clamp(*value);
    }
  } else if (auto list_field = std::get_if<ListField>(&p.field)) {
    // A list is replaced only when its section exists; a missing section keeps the present list.
    if (auto items = ini.ReadTextList(ListSection(p.name))) s.*(*list_field) = std::move(*items);
  }
}

void WriteProperty(IniFile& ini, const StoredProperty& p, const TConversionSettings& s) {
  if (auto text_field = std::get_if<TextField>(&p.field)) {
    ini.WriteText(kSection, p.name, s.*(*text_field));
  } else if (auto bool_field = std::get_if<BoolField>(&p.field)) {
    ini.WriteBoolean(kSection, p.name, s.*(*bool_field));
  } else if (auto int_field = std::get_if<IntField>(&p.field)) {
    ini.WriteInteger(kSection, p.name, s.*(int_field->field));
  } else if (auto list_field = std::get_if<ListField>(&p.field)) {
    ini.WriteTextList(ListSection(p.name), s.*(*list_field));
  }
}

}  // namespace

SettingsFileError::SettingsFileError(const std::string& what, std::string key, std::string value)
    : std::runtime_error(what), key_(std::move(key)), value_(std::move(value)) {}

void WriteSettingsFile(IniFile& ini, const StoredState& state, ScreenSize screen) {
  const TConversionSettings& s = state.settings;
  // Written first and on every save, whatever else the state holds.
  ini.WriteInteger(kSection, "FormVersion", kFormVersion);
  ini.WriteInteger(kSection, "DWFPage", s.DwfPaperSize);
  ini.WriteInteger(kSection, "PDFPage", s.PdfPaperSize);
  ini.WriteText(kSection, "VetFocused", state.focused_folder);
  if (const auto& w = state.window) {
    ini.WriteInteger(kSection, "ShowCmd", w->show_cmd);
    ini.WriteInteger(kSection, "Flags", w->flags);
    ini.WriteInteger(kSection, "PixelsPerInch", w->pixels_per_inch);
    // Both the screen-specific key and the plain key are written, so ReadPosition finds this
    // placement on this screen and a fallback on any other.
    ini.WriteText(kSection, WithScreenSize("MinMaxPos", screen), PositionText(w->min_max_pos));
    ini.WriteText(kSection, "MinMaxPos", PositionText(w->min_max_pos));
    ini.WriteText(kSection, WithScreenSize("NormPos", screen), PositionText(w->norm_pos));
    ini.WriteText(kSection, "NormPos", PositionText(w->norm_pos));
  }
  for (const StoredProperty& p : StoredProperties()) WriteProperty(ini, p, s);
}

void RestoreSettingsFile(const IniFile& ini, StoredState& state, ScreenSize screen) {
  // A negative stored version skips the whole restore, and a non-integer one throws before
  // anything is changed.
  if (ReadRequiredInteger(ini, "FormVersion").value_or(kFormVersion) < kFormVersion) return;
  // The window comes before the table, so a bad window value throws with no property restored.
  RestoreWindow(ini, state.window, screen);
  for (const StoredProperty& p : StoredProperties()) {
    try {
      RestoreProperty(ini, p, state.settings);
    } catch (const IniValueError&) {
      // An unreadable stored property keeps its present value.
    }
  }
  // Paper rows come after the table, so a bad one throws with the properties already restored. A
  // missing row is not kept but set to ClampPaperRow(0).
  state.settings.DwfPaperSize = ClampPaperRow(ReadRequiredInteger(ini, "DWFPage").value_or(0));
  state.settings.PdfPaperSize = ClampPaperRow(ReadRequiredInteger(ini, "PDFPage").value_or(0));
  // A missing VetFocused clears the folder rather than keeping it.
  state.focused_folder = ini.ReadText(kSection, "VetFocused").value_or(std::string());
}

TConversionSettings LoadSettingsFile(const std::filesystem::path& path) {
  IniFile ini;
  try {
    ini = IniFile::Load(path);
  } catch (const IniFileError& e) {
    // The file error becomes a SettingsFileError with no key or value.
    throw SettingsFileError(e.what());
  }
  // A fresh state has no window, so the placement keys are only checked for being integers. The
  // focused folder that is read is discarded, and only the settings are returned.
  StoredState state;
  try {
    RestoreSettingsFile(ini, state, ScreenSize{});
  } catch (const SettingsFileError& e) {
    // The file's path is put in front of the message, and the key and value pass through.
    throw SettingsFileError(path.string() + ": " + e.what(), e.key(), e.value());
  }
  return state.settings;
}

bool SaveSettingsFile(const std::filesystem::path& path, const StoredState& state,
                      ScreenSize screen) noexcept {
  try {
    // An existing file that cannot be read is not overwritten: its other content would be lost.
    IniFile ini = IniFile::Load(path);
    // Writing into the loaded file keeps every section and key that this code does not store.
    WriteSettingsFile(ini, state, screen);
    return ini.Save(path);
  } catch (...) {
    return false;
  }
}

}  // namespace vz::settings
