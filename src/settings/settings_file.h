// The program's settings file: the conversion settings, the paper-list rows, the folder last
// focused in the explorer tree and the main window's placement, kept in one INI file.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "settings/conversion_settings.h"
#include "settings/ini_file.h"

namespace vz::settings {

// Lives beside the program's executable.
inline constexpr std::string_view kSettingsFileName = "Vuzuzavarid.ini";

// Size of the primary screen in pixels; part of the window-position key names.
struct ScreenSize {
  int width = 0;
  int height = 0;
};

// The main window's placement as stored. show_cmd: 1 normal, 2 minimized, 3 maximized.
// min_max_pos: minimized x, y, maximized x, y. norm_pos: left, top, right, bottom.
struct StoredWindow {
  int show_cmd = 1;
  int flags = 0;
  int pixels_per_inch = 96;
  std::array<int, 4> min_max_pos{};
  std::array<int, 4> norm_pos{};

  bool operator==(const StoredWindow&) const = default;
};

struct StoredState {
  TConversionSettings settings;
  std::string focused_folder;  // the explorer tree's last focused folder
  // The window, when there is one: on restore it holds the present placement and the screen's
  // present pixels per inch, and takes what the file says.
  std::optional<StoredWindow> window;
};

// A value the restore cannot go past (a non-integer version, window value or paper row); what
// was restored before it stays.
class SettingsFileError : public std::runtime_error {
 public:
  explicit SettingsFileError(const std::string& what, std::string key = {}, std::string value = {});
  const std::string& key() const { return key_; }
  const std::string& value() const { return value_; }

 private:
  std::string key_;
  std::string value_;
};

// Writes every stored value into the file's sections, keeping whatever else the file holds. The
// DWG/DXF release is not stored; placement keys are written only when the state has a window.
void WriteSettingsFile(IniFile& ini, const StoredState& state, ScreenSize screen);

// Sets each stored value that the file holds. A stored property whose value cannot be read stays
// as it was; a bad version, window value or paper row throws SettingsFileError.
void RestoreSettingsFile(const IniFile& ini, StoredState& state, ScreenSize screen);

// The conversion settings stored in a file, over the defaults; a missing file gives the
// defaults. Throws SettingsFileError (naming the file) when the file cannot be read or restored.
TConversionSettings LoadSettingsFile(const std::filesystem::path& path);

// Loads the file, writes the state into it and saves it. False, silently, when the file cannot
// be read or written (read-only file, folder without write permission).
bool SaveSettingsFile(const std::filesystem::path& path, const StoredState& state,
                      ScreenSize screen) noexcept;

}  // namespace vz::settings
