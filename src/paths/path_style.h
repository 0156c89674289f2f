// The path rules that naming and file selection share, written once over a path style: which
// character separates folders, whether "X:" drive prefixes exist, and how network paths begin.
// The program uses the native style; the Windows style keeps the rules checkable on the
// path forms they were first written for.
#pragma once

#include <string>
#include <string_view>

namespace vz::paths {

struct PathStyle {
  char separator;                  // '\\' or '/'
  bool drive_letters;              // "C:" prefixes; ':' also ends a folder part
  std::string_view network_prefix;  // "\\\\" or "//"
  bool case_insensitive_files;     // whether the file system folds letter case

  static const PathStyle& Windows();
  static const PathStyle& Posix();
  static const PathStyle& Native() { return Posix(); }

  // Ends a folder part: the separator, and ':' where drive letters exist.
  bool IsDelimiter(char c) const { return c == separator || (drive_letters && c == ':'); }
  // Length of the folder part: up to and including the last delimiter; 0 when none.
  size_t FolderPartLength(std::string_view path) const;
  std::string_view FolderPart(std::string_view path) const {
    return path.substr(0, FolderPartLength(path));
  }
  std::string_view FileName(std::string_view path) const {
    return path.substr(FolderPartLength(path));
  }
  // From the last '.' to the end when that dot stands after the last delimiter; else empty.
  std::string_view Extension(std::string_view path) const;
};

// ASCII letters compared without regard to case; other bytes exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);
std::string UpperAscii(std::string_view text);

}  // namespace vz::paths
