/*
 * Writes three sample files under the given folder, then drives the window from a timer every 700
 * ms, one step per tick. The steps set choices and save a picture on each page, press Next, drop
 * the samples on the files page, and finally stop the timer, close the window and quit. A shared
 * counter carries the step from tick to tick. The timer is parented to the window.
 */
#include "app/gui/screenshot_walk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include "app/gui/main_window.h"

namespace vz::gui {

namespace {

// A small DXF drawing: one line and one circle in model space.
constexpr const char* kSampleDrawing =
    "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n8\n0\n10\n0.0\n20\n0.0\n30\n0.0\n11\n100.0\n21\n50.0\n31\n0.0\n"
    "0\nCIRCLE\n8\n0\n10\n50.0\n20\n25.0\n30\n0.0\n40\n20.0\n"
    "0\nENDSEC\n0\nEOF\n";

// The whole window is rendered into a picture named inside the folder. A failed save only prints a
// warning, and the walk carries on.
void Save(MainWindow& window, const QString& folder, const QString& name) {
  const QString path = QDir(folder).filePath(name);
  if (!window.grab().save(path)) qWarning("cannot save %s", qPrintable(path));
}

}  // namespace

void StartScreenshotWalk(MainWindow& window, const QString& folder) {
  // One mkpath call creates the folder, drawings and drawings/site if they are missing.
  QDir(folder).mkpath(QStringLiteral("drawings/site"));
  QStringList drawings = {QDir(folder).filePath(QStringLiteral("drawings/plan.dxf")),
                          QDir(folder).filePath(QStringLiteral("drawings/site/section.dxf")),
                          QDir(folder).filePath(QStringLiteral("drawings/site/damaged.dxf"))};
  for (const QString& path : drawings) {
    QFile file(path);
    // The last one is not a drawing: its row shows an error message.
    if (file.open(QIODevice::WriteOnly)) {
      // The damaged file gets only an opening section line, not a whole drawing. A file that can't
      // be opened is skipped without notice.
      file.write(path.endsWith(QStringLiteral("damaged.dxf")) ? "0\nSECTION\n" : kSampleDrawing);
    }
  }
  // The window at its smallest size, where nothing may overlap.
  if (qEnvironmentVariableIsSet("VZ_SCREENSHOT_SMALLEST")) window.resize(window.minimumSize());

  auto* walk = new QTimer(&window);
  walk->setInterval(700);
  // The counter lives in a shared_ptr so the stored lambda can change it between ticks without
  // being mutable.
  auto step = std::make_shared<int>(0);
  QObject::connect(walk, &QTimer::timeout, &window, [&window, folder, drawings, walk, step] {
    const auto& c = window.controls();
    WizardWidget* wizard = window.Wizard();
    // Post-increment: this tick runs the current step and the next tick runs the following one.
    switch ((*step)++) {
      case 0:
        c.input_format->SetItemIndex(2);
        c.target_format->SetItemIndex(3);
        c.output_directory->setText(QDir(folder).filePath(QStringLiteral("output")));
        Save(window, folder, QStringLiteral("page1-formats.png"));
        wizard->NextButton()->click();
        break;
      case 1:
        c.support_paths->addItem(QDir(folder).filePath(QStringLiteral("fonts/")));
        c.source_layout->SetItemIndex(2);
        Save(window, folder, QStringLiteral("page2-support.png"));
        wizard->NextButton()->click();
        break;
      case 2:
        Save(window, folder, QStringLiteral("page3-options.png"));
        wizard->NextButton()->click();
        break;
      // Step 3 saves no picture. It drops the samples and browses the tree, leaving one 700 ms
      // tick for both to fill before step 4 captures them.
      case 3: {
        std::vector<std::string> paths;
        for (const QString& d : drawings) paths.push_back(d.toStdString());
        c.files_panel->AddDroppedFiles(paths);
        c.explorer->BrowseTo(QDir(folder).filePath(QStringLiteral("drawings")));
        break;
      }
      case 4:
        Save(window, folder, QStringLiteral("page4-files.png"));
        wizard->NextButton()->click();  // returns when the run is over
        break;
      case 5:
        Save(window, folder, QStringLiteral("page5-status.png"));
        break;
      // Step 6 and later stop the timer before closing, so no further step runs once quit has been
      // requested.
      default:
        walk->stop();
        window.close();
        QCoreApplication::quit();
        break;
    }
  });
  walk->start();
}

}  // namespace vz::gui
