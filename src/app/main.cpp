// The desktop program: the wizard window over the real drawing engine. Files and folders on the
// command line go onto the files panel; --help and --version answer without a display.
#include <QDir>
#include <QIcon>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "app/gui/desktop_command_line.h"
#include "app/gui/error_box_application.h"
#include "app/gui/main_window.h"
#include "app/gui/program_icon.h"
#include "app/gui/screenshot_walk.h"
#include "app/gui/settings_location.h"
#include "engine/api/engine.h"
#include "engine/io/heap_reuse.h"

namespace {

// --help and --version need no window system: answered before the application object exists.
bool AnswerWithoutWindow(int argc, char** argv) {
  QStringList args;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) break;
    args << QString::fromLocal8Bit(argv[i]);
  }
  QStringList asked;
  for (const QString& arg : args) {
    if (arg == QStringLiteral("-h") || arg == QStringLiteral("--help") ||
        arg == QStringLiteral("-v") || arg == QStringLiteral("--version")) {
      asked << arg;
    }
  }
  const vz::gui::DesktopCommandLine line = vz::gui::ParseDesktopCommandLine(asked);
  if (line.help) {
    std::fputs(vz::gui::DesktopHelpText().toLocal8Bit().constData(), stdout);
    return true;
  }
  if (line.version) {
    std::printf("vuzuzavarid %s\n", VZ_VERSION);
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (AnswerWithoutWindow(argc, argv)) return 0;
  vz::engine::io::KeepFreedMemoryForReuse();
  vz::gui::ErrorBoxApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("vuzuzavarid"));
  QCoreApplication::setApplicationVersion(QStringLiteral(VZ_VERSION));
  QGuiApplication::setDesktopFileName(QStringLiteral("vuzuzavarid"));
  QApplication::setWindowIcon(vz::gui::ProgramIcon());
  // Under a bare window manager no icon theme is named and the explorer tree would show Qt's
  // own icons: fall back to Adwaita's (which the package recommends) where it is installed.
  if (!QIcon::hasThemeIcon(QStringLiteral("folder"))) {
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
  }

  // Qt has taken its own options out of argv by now.
  const vz::gui::DesktopCommandLine line =
      vz::gui::ParseDesktopCommandLine(QCoreApplication::arguments().mid(1));
  if (!line.error.isEmpty()) {
    std::fprintf(stderr, "vuzuzavarid: %s\nTry 'vuzuzavarid --help'.\n",
                 line.error.toLocal8Bit().constData());
    return 2;
  }

  vz::gui::MainWindowOptions options;
  const QString settings_file =
      line.screenshot_dir.isEmpty()
          ? vz::gui::SettingsFilePath(QCoreApplication::applicationDirPath())
          : QDir(line.screenshot_dir).filePath(QStringLiteral("Vuzuzavarid.ini"));
  options.settings_file = QFile::encodeName(settings_file).toStdString();
  options.engine_factory = vz::engine::CreateEngineHost;
  for (const QString& path : line.paths) {
    options.open_paths.push_back(QFile::encodeName(path).toStdString());
  }
  vz::gui::MainWindow window(std::move(options));

  if (line.startup_time) {
    // Time from the process's event loop start to the first page on screen, then quit.
    QTimer::singleShot(0, &window, [&window] {
      std::printf("first page shown\n");
      std::fflush(stdout);
      window.close();
      QCoreApplication::quit();
    });
  }
  if (!line.screenshot_dir.isEmpty()) vz::gui::StartScreenshotWalk(window, line.screenshot_dir);
  window.show();
  return QApplication::exec();
}
