// The thirteen file type and release rows of DWG and DXF output, indexed by the release row.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vz::writers {

enum class FileType { kDwg, kDxf };

struct SaveAsVersion {
  std::string_view caption;
  FileType type;
  std::string_view release;
  int32_t save_as_code;  // the engine's code for this type and release
  std::string_view extension;
};

inline constexpr int kSaveAsVersionCount = 13;

// The engine's own code for DWG release 13: the releases' codes run 12 (2000), 8 (14), so 4
// is free between them and -3 (12); the engine maps it to R13 (AC1012).
inline constexpr int32_t kDwgR13SaveAsCode = 4;

extern const std::array<SaveAsVersion, kSaveAsVersionCount> SaveAsVersions;

}  // namespace vz::writers
