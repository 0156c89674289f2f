// File lists carried by drops and the clipboard: text/uri-list, and the file managers'
// copied-files format (an action line, then one URI a line).
#pragma once

#include <QMimeData>
#include <string>
#include <vector>

namespace vz::gui {

inline constexpr const char* kCopiedFilesFormat = "x-special/gnome-copied-files";

// The local file paths the data lists, in its order, as the file system's bytes. URLs that are
// not local files are left out.
std::vector<std::string> DroppedPaths(const QMimeData* data);
// Whether the data offers a file list at all.
bool HasFileList(const QMimeData* data);

}  // namespace vz::gui
