// The 12-byte version header in front of a package's ZIP archive: "(DWF V06.00)".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vz::engine::dwf::detail {

// The version in a "(DWF Vmm.nn)" header as mm * 100 + nn, or nullopt.
std::optional<int> HeaderVersion(std::string_view bytes);

// The version of a package's header; a DwfError that says what the file is instead (a
// single-stream DWF, a DWFx or other ZIP file, something else) when it is no DWF 6 package.
int PackageVersion(std::string_view bytes, const std::string& file);

std::string FormatHeader(int version);

}  // namespace vz::engine::dwf::detail
