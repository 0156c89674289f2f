// Copying a source file's modification time to its output, at the two-second resolution of
// packed local date-and-time stamps.
#pragma once

#include <ctime>
#include <optional>
#include <string>

namespace vz::convert {

// The file's last-modification time, as a local time rounded down to an even second; nullopt
// when the file cannot be read or its time lies outside 1980..2107, which a packed stamp
// cannot hold.
std::optional<std::time_t> ReadPackedModificationTime(const std::string& path);

// Sets the file's last-modification time; false when the file cannot be changed.
bool SetModificationTime(const std::string& path, std::time_t time);

}  // namespace vz::convert
