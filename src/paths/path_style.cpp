/*
 * Builds the two path styles and the ASCII case helpers. Windows() and Posix() each return a
 * function-local static built on the first call, so a reference to either stays valid for the rest
 * of the run.
 */
#include "paths/path_style.h"

namespace vz::paths {

const PathStyle& PathStyle::Windows() {
  static const PathStyle style{'\\', true, "\\\\", true};
  return style;
}

const PathStyle& PathStyle::Posix() {
  static const PathStyle style{'/', false, "//", false};
  return style;
}

// Scans back from the end for the last delimiter and returns the length up to and including it. In
// the Windows style "C:\a\b.dwg" gives 5 and "C:b.dwg" gives 2; in the Posix style "b.dwg" gives
// 0.
size_t PathStyle::FolderPartLength(std::string_view path) const {
  for (size_t i = path.size(); i > 0; --i) {
    if (IsDelimiter(path[i - 1])) return i;
  }
  return 0;
}

std::string_view PathStyle::Extension(std::string_view path) const {
  const size_t dot = path.rfind('.');
  // A dot inside a folder name does not count. In the Posix style "a.b/c" has no extension, while
  // "d/.cfg" gives ".cfg".
  if (dot == std::string_view::npos || dot < FolderPartLength(path)) return {};
  return path.substr(dot);
}

namespace {
// Only a-z change; every other byte, including those above 127, is returned as it is.
char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = FoldAscii(c);
  return out;
}

}  // namespace vz::paths
