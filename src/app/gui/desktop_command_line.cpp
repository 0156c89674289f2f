/*
 * Turns the desktop program's arguments into a DesktopCommandLine. Each argument that is not an
 * option becomes an absolute, cleaned path; known options set flags; the first unknown option
 * becomes the usage error. DesktopHelpText holds the usage shown for --help.
 */
#include "app/gui/desktop_command_line.h"

#include <QDir>
#include <QUrl>

namespace vz::gui {

namespace {
QString CleanPath(const QString& arg) {
  QString path = arg;
  if (arg.startsWith(QStringLiteral("file:"))) {
    const QUrl url(arg);
    if (url.isLocalFile()) path = url.toLocalFile();
  }
  // Absolute paths stay as they are and relative ones go under the working folder; cleanPath then
  // drops "." and ".." and doubled slashes, so "a/../b.dxf" from /home/u gives /home/u/b.dxf.
  return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}
}  // namespace

DesktopCommandLine ParseDesktopCommandLine(const QStringList& args) {
  DesktopCommandLine line;
  bool only_paths = false;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    // A lone "-" and every argument after "--" count as paths; empty arguments are dropped.
    if (only_paths || !arg.startsWith(QLatin1Char('-')) || arg == QStringLiteral("-")) {
      if (!arg.isEmpty()) line.paths << CleanPath(arg);
    } else if (arg == QStringLiteral("--")) {
      only_paths = true;
    } else if (arg == QStringLiteral("-h") || arg == QStringLiteral("--help")) {
      line.help = true;
    } else if (arg == QStringLiteral("-v") || arg == QStringLiteral("--version")) {
      line.version = true;
    } else if (arg == QStringLiteral("--startup-time")) {
      line.startup_time = true;
    } else if (arg == QStringLiteral("--screenshot-walk")) {
      // The next argument is taken as the folder whatever it looks like, even one starting with
      // "-"; without one, this error replaces any earlier one.
      if (i + 1 >= args.size()) {
        line.error = QStringLiteral("--screenshot-walk needs a folder");
      } else {
        line.screenshot_dir = args[++i];
      }
    } else if (line.error.isEmpty()) {
      line.error = QStringLiteral("unknown option '%1'").arg(arg);
    }
  }
  return line;
}

QString DesktopHelpText() {
  return QStringLiteral(
      "Usage: vuzuzavarid [OPTIONS] [FILE|FOLDER...]\n"
      "\n"
      "The desktop converter for CAD drawings (DWG, DXF, DWF): a wizard that converts them to\n"
      "DWG, DXF, DWF, PDF, JPEG, BMP, PNG or TIFF. Files and folders given here (paths or\n"
      "file:// URLs) are put on the files-to-convert panel, as if dropped there; the input\n"
      "format follows them when the chosen one takes none of them.\n"
      "\n"
      "  -h, --help      this text\n"
      "  -v, --version   the program's version\n"
      "\n"
      "Qt's own options (-style NAME, -platform NAME, ...) are taken as well.\n"
      "The settings are kept in Vuzuzavarid.ini beside the program when its folder is\n"
      "writable, else in $XDG_CONFIG_HOME/VuzuZavarid (~/.config/VuzuZavarid).\n"
      "For scripts and large batches, use vuzuzavarid-cli.\n");
}

}  // namespace vz::gui
