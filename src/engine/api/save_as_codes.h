// The save-as codes of Drawing::SaveDrawingAs: each names a file type and a release. The run
// picks the code of the settings' release row; the engine writes what the code names.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vz::engine {

enum class FileType { kDwg, kDxf };

struct SaveAsCode {
  int32_t code;
  FileType type;
  std::string_view release;  // as the release rows name it: "2007" .. "9"
  std::string_view acadver;  // the release's $ACADVER
};

// The engine's own code for DWG release 13: the releases' codes run 12 (2000), 8 (14), so 4
// is free between them and -3 (12); the engine maps it to R13 (AC1012).
inline constexpr int32_t kDwgR13SaveAsCode = 4;
// What SaveDrawingAs writes when no code is given: DXF of the newest release it writes.
inline constexpr int32_t kDxf2007SaveAsCode = 37;

inline constexpr int kSaveAsCodeCount = 13;

// Indexed by the release row of the settings (DwgDxfVersion): six DWG rows, then seven DXF.
inline constexpr std::array<SaveAsCode, kSaveAsCodeCount> kSaveAsCodes = {{
    {36, FileType::kDwg, "2007", "AC1021"},
    {24, FileType::kDwg, "2004", "AC1018"},
    {12, FileType::kDwg, "2000", "AC1015"},
    {8, FileType::kDwg, "14", "AC1014"},
    {kDwgR13SaveAsCode, FileType::kDwg, "13", "AC1012"},
    {-3, FileType::kDwg, "12", "AC1009"},
    {kDxf2007SaveAsCode, FileType::kDxf, "2007", "AC1021"},
    {25, FileType::kDxf, "2004", "AC1018"},
    {13, FileType::kDxf, "2000", "AC1015"},
    {9, FileType::kDxf, "14", "AC1014"},
    {1, FileType::kDxf, "12", "AC1009"},
    {-4, FileType::kDxf, "10", "AC1006"},
    {-5, FileType::kDxf, "9", "AC1004"},
}};

constexpr std::optional<SaveAsCode> FindSaveAsCode(int32_t code) {
  for (const SaveAsCode& c : kSaveAsCodes)
    if (c.code == code) return c;
  return std::nullopt;
}

}  // namespace vz::engine
