// DWG releases as named by the 6-byte version string at the start of every file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vz::engine::dwg {

enum class DwgRelease {
  kUnknown,
  kPreR13,  // MC0.0, AC1.x, AC2.x, AC1001 .. AC1009: recognized, not read by this container
  kR13,     // AC1012
  kR14,     // AC1014
  kR2000,   // AC1015
  kR2004,   // AC1018
  kR2007,   // AC1021
  kR2010,   // AC1024
  kR2013,   // AC1027
  kR2018,   // AC1032
};

struct DetectedRelease {
  DwgRelease release = DwgRelease::kUnknown;
  std::string version;  // the version string as found ("AC1015"), printable characters only
};

// Looks at the first bytes only; never throws.
DetectedRelease DetectRelease(std::span<const uint8_t> bytes);

// "R2000", "R2004", ... for messages and reports.
std::string_view ReleaseName(DwgRelease release);

// Release families as the container reads them.
inline bool IsR13Family(DwgRelease r) {
  return r == DwgRelease::kR13 || r == DwgRelease::kR14 || r == DwgRelease::kR2000;
}
inline bool AtLeast(DwgRelease r, DwgRelease min) {
  return static_cast<int>(r) >= static_cast<int>(min);
}

}  // namespace vz::engine::dwg
