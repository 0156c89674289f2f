// DWG releases as named by the 6-byte version string at the start of every file, in the
// engine's one release type.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/model/release.h"

namespace vz::engine::dwg {

using model::Release;

struct DetectedRelease {
  // None for a version string that names no DWG release. Releases before R13 (MC0.0, AC1.x,
  // AC2.x, AC1001 .. AC1009) are recognized but not read by the sectioned container.
  std::optional<Release> release;
  std::string version;  // the version string as found ("AC1015"), printable characters only
};

// Looks at the first bytes only; never throws.
DetectedRelease DetectRelease(std::span<const uint8_t> bytes);

// Release families as the container reads them.
inline bool IsR13Family(Release r) {
  return r == Release::R13 || r == Release::R14 || r == Release::R2000;
}
inline bool AtLeast(Release r, Release min) {
  return static_cast<int>(r) >= static_cast<int>(min);
}

}  // namespace vz::engine::dwg
