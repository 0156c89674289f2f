// The desktop program: the wizard window over the real drawing engine. The settings file lives
// beside the executable.
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "app/gui/error_box_application.h"
#include "app/gui/main_window.h"
#include "app/gui/screenshot_walk.h"
#include "app/settings_file.h"
#include "engine/api/engine.h"

int main(int argc, char** argv) {
  vz::gui::ErrorBoxApplication app(argc, argv);
  QString screenshot_dir;
  bool report_startup = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--screenshot-walk") == 0 && i + 1 < argc) {
      screenshot_dir = QString::fromLocal8Bit(argv[++i]);
    } else if (std::strcmp(argv[i], "--startup-time") == 0) {
      report_startup = true;
    }
  }

  vz::gui::MainWindowOptions options;
  const QString folder = screenshot_dir.isEmpty() ? QCoreApplication::applicationDirPath()
                                                  : screenshot_dir;
  options.settings_file =
      QDir(folder).filePath(QString::fromUtf8(vz::app::kSettingsFileName.data(),
                                              static_cast<qsizetype>(vz::app::kSettingsFileName.size())))
          .toStdString();
  options.engine_factory = vz::engine::CreateEngineHost;
  vz::gui::MainWindow window(std::move(options));

  if (report_startup) {
    // Time from the process's event loop start to the first page on screen, then quit.
    QTimer::singleShot(0, &window, [&window] {
      std::printf("first page shown\n");
      std::fflush(stdout);
      window.close();
      QCoreApplication::quit();
    });
  }
  if (!screenshot_dir.isEmpty()) vz::gui::StartScreenshotWalk(window, screenshot_dir);
  window.show();
  return QApplication::exec();
}
