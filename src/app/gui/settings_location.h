// Where the settings file lives: beside the executable when its folder is writable (a portable
// copy), else in the user's configuration folder ($XDG_CONFIG_HOME/VuzuZavarid).
#pragma once

#include <QString>

namespace vz::gui {

// Whether a file can be created in folder, tried by creating (and removing) one.
bool FolderIsWritable(const QString& folder);

// The settings file's path for an executable in program_folder. Folders below /usr/ hold an
// installed program and never the user's settings, even when the user (root) may write there.
// The configuration folder is created when it is chosen.
QString SettingsFilePath(const QString& program_folder);

}  // namespace vz::gui
