/*
 * Reads and writes the "(DWF Vmm.nn)" header in front of a package. HeaderVersion parses the
 * digits, LooksLikeDwfPackage and PackageVersion judge the result, and FormatHeader builds the
 * text back from a version number.
 */
#include "engine/dwf/package/detail/package_header.h"

#include "engine/dwf/dwf_error.h"
#include "engine/dwf/package/detail/package_schema.h"
#include "engine/dwf/package/dwf_package.h"

namespace vz::engine::dwf {

bool LooksLikeDwfPackage(std::string_view bytes) {
  const auto version = detail::HeaderVersion(bytes);
  // Any version of 600 or more counts; a classic 55 gives 0 here and is not a package.
  return version && *version / 100 >= 6;
}

namespace detail {
namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<int> HeaderVersion(std::string_view bytes) {
  // Requiring all 12 header bytes first makes the six-character substr below safe to index.
  if (bytes.size() < kHeaderSize || bytes.substr(0, kHeaderStart.size()) != kHeaderStart) {
    return std::nullopt;
  }
  const std::string_view v = bytes.substr(kHeaderStart.size(), 6);  // "06.00)"
  if (!Digit(v[0]) || !Digit(v[1]) || v[2] != '.' || !Digit(v[3]) || !Digit(v[4]) || v[5] != ')') {
    return std::nullopt;
  }
  // "(DWF V00.55)" yields 55 and "(DWF V06.01)" yields 601.
  return ((v[0] - '0') * 10 + (v[1] - '0')) * 100 + (v[3] - '0') * 10 + (v[4] - '0');
}

int PackageVersion(std::string_view bytes, const std::string& file) {
  const auto version = HeaderVersion(bytes);
  if (!version) {
    if (bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4)) {
      throw DwfError(file, "", 0,
                     "a ZIP archive without the (DWF V06.xx) header: DWFx (XPS-based) documents "
                     "are not supported");
    }
    throw DwfError(file, "", 0, "not a DWF package: the file does not start with (DWF V06.xx)");
  }
  const std::string text(bytes.substr(0, kHeaderSize));
  // Only versions 600 through 699 get past both checks.
  if (*version / 100 < 6) {
    throw DwfError(file, "", 0, text + " is a single-stream DWF, not a DWF 6 package");
  }
  if (*version / 100 > 6) {
    throw DwfError(file, "", 0, text + ": DWF packages newer than version 6 are not supported");
  }
  return *version;
}

std::string FormatHeader(int version) {
  // Writes only the four low decimal digits, so 600 becomes "(DWF V06.00)"; the array has no
  // terminating zero, so sizeof gives exactly 12 characters.
  const char text[] = {'(', 'D', 'W', 'F', ' ', 'V',
                       static_cast<char>('0' + version / 1000 % 10),
                       static_cast<char>('0' + version / 100 % 10), '.',
                       static_cast<char>('0' + version / 10 % 10),
                       static_cast<char>('0' + version % 10), ')'};
  return std::string(text, sizeof text);
}

}  // namespace detail
}  // namespace vz::engine::dwf
