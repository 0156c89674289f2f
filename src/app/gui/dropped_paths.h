// File lists carried by drops and the clipboard, as the applications of a Linux desktop offer
// them: text/uri-list (file managers, browsers' download lists), the file managers' copied-files
// format (an action line, then one URI a line), the browsers' text/x-moz-url (UTF-16, a URL and
// a title a pair of lines), and plain text whose lines are file URLs or existing absolute paths.
#pragma once

#include <QMimeData>
#include <string>
#include <vector>

namespace vz::gui {

inline constexpr const char* kCopiedFilesFormat = "x-special/gnome-copied-files";
inline constexpr const char* kMozUrlFormat = "text/x-moz-url";

// The local file paths the data lists, in its order, as the file system's bytes, from the first
// of the formats above that it offers with a file in it. URLs that are not local files are left
// out.
std::vector<std::string> DroppedPaths(const QMimeData* data);
// Whether the data offers a file list at all.
bool HasFileList(const QMimeData* data);

}  // namespace vz::gui
