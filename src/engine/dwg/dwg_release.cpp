/*
 * Maps the version string at the start of a DWG file to a release. Up to six printable bytes are
 * taken and compared with a fixed table, and AC1009 is checked before it. A string with no match
 * leaves the release empty.
 */
#include "engine/dwg/dwg_release.h"

#include <array>

namespace vz::engine::dwg {

namespace {

struct VersionName {
  std::string_view version;
  Release release;
};

constexpr std::array<VersionName, 23> kVersions{{
    {"AC1012", Release::R13},    {"AC1013", Release::R13},
    {"AC1014", Release::R14},    {"AC1015", Release::R2000},
    {"AC1016", Release::R2000},  {"AC1018", Release::R2004},
    {"AC1021", Release::R2007},  {"AC1024", Release::R2010},
    {"AC1027", Release::R2013},  {"AC1032", Release::R2018},
    {"MC0.0", Release::R1_4},   {"AC1.2", Release::R1_4},
    {"AC1.3", Release::R1_4},   {"AC1.40", Release::R1_4},
    {"AC1.50", Release::R1_4},  {"AC2.10", Release::R2_1},
    {"AC2.21", Release::R2_6},  {"AC2.22", Release::R2_6},
    {"AC1001", Release::R2_6},  {"AC1002", Release::R2_6},
    {"AC1003", Release::R2_6},  {"AC1004", Release::R9},
    {"AC1006", Release::R10},
}};

}  // namespace

DetectedRelease DetectRelease(std::span<const uint8_t> bytes) {
  DetectedRelease result;
  // Stops at the first byte outside printable ASCII, so a NUL after "AC1.2" ends the string. Bytes
  // "AC1015..." give "AC1015", and input shorter than six bytes gives what is there.
  for (size_t i = 0; i < 6 && i < bytes.size(); ++i) {
    const uint8_t c = bytes[i];
    if (c < 0x20 || c > 0x7e) break;
    result.version.push_back(static_cast<char>(c));
  }
  if (result.version == "AC1009") {
    result.release = Release::R12;
    return result;
  }
  for (const auto& v : kVersions) {
    // The shortest strings ("MC0.0", "AC1.2") are followed by a NUL in the file.
    if (result.version == v.version) {
      result.release = v.release;
      return result;
    }
  }
  // Reached when nothing matches, or the input is empty: the string found is returned with no
  // release.
  return result;
}

}  // namespace vz::engine::dwg
