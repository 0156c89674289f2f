// The desktop program's command line: drawings and folders to put on the files panel (as a file
// manager's "Open with" passes them, paths or file URLs), --help and --version.
#pragma once

#include <QString>
#include <QStringList>

namespace vz::gui {

struct DesktopCommandLine {
  QStringList paths;  // absolute and clean, in the order given
  bool help = false;
  bool version = false;
  QString screenshot_dir;     // --screenshot-walk DIR: the page walk of the screenshot script
  bool startup_time = false;  // --startup-time: quit as soon as the first page is shown
  QString error;              // a usage error, empty when none
};

// args without the program's name, once Qt has taken its own options (-style, -platform...).
DesktopCommandLine ParseDesktopCommandLine(const QStringList& args);

QString DesktopHelpText();

}  // namespace vz::gui
