#include "engine/dwg/dwg_release.h"

#include <array>

namespace vz::engine::dwg {

namespace {

struct VersionName {
  std::string_view version;
  DwgRelease release;
};

constexpr std::array<VersionName, 23> kVersions{{
    {"AC1012", DwgRelease::kR13},    {"AC1013", DwgRelease::kR13},
    {"AC1014", DwgRelease::kR14},    {"AC1015", DwgRelease::kR2000},
    {"AC1016", DwgRelease::kR2000},  {"AC1018", DwgRelease::kR2004},
    {"AC1021", DwgRelease::kR2007},  {"AC1024", DwgRelease::kR2010},
    {"AC1027", DwgRelease::kR2013},  {"AC1032", DwgRelease::kR2018},
    {"MC0.0", DwgRelease::kPreR13},  {"AC1.2", DwgRelease::kPreR13},
    {"AC1.3", DwgRelease::kPreR13},  {"AC1.40", DwgRelease::kPreR13},
    {"AC1.50", DwgRelease::kPreR13}, {"AC2.10", DwgRelease::kPreR13},
    {"AC2.21", DwgRelease::kPreR13}, {"AC2.22", DwgRelease::kPreR13},
    {"AC1001", DwgRelease::kPreR13}, {"AC1002", DwgRelease::kPreR13},
    {"AC1003", DwgRelease::kPreR13}, {"AC1004", DwgRelease::kPreR13},
    {"AC1006", DwgRelease::kPreR13},
}};

}  // namespace

DetectedRelease DetectRelease(std::span<const uint8_t> bytes) {
  DetectedRelease result;
  for (size_t i = 0; i < 6 && i < bytes.size(); ++i) {
    const uint8_t c = bytes[i];
    if (c < 0x20 || c > 0x7e) break;
    result.version.push_back(static_cast<char>(c));
  }
  if (result.version == "AC1009") {
    result.release = DwgRelease::kPreR13;
    return result;
  }
  for (const auto& v : kVersions) {
    // The shortest strings ("MC0.0", "AC1.2") are followed by a NUL in the file.
    if (result.version == v.version) {
      result.release = v.release;
      return result;
    }
  }
  return result;
}

std::string_view ReleaseName(DwgRelease release) {
  switch (release) {
    case DwgRelease::kUnknown: return "unknown";
    case DwgRelease::kPreR13: return "R12 or older";
    case DwgRelease::kR13: return "R13";
    case DwgRelease::kR14: return "R14";
    case DwgRelease::kR2000: return "R2000";
    case DwgRelease::kR2004: return "R2004";
    case DwgRelease::kR2007: return "R2007";
    case DwgRelease::kR2010: return "R2010";
    case DwgRelease::kR2013: return "R2013";
    case DwgRelease::kR2018: return "R2018";
  }
  return "unknown";
}

}  // namespace vz::engine::dwg
