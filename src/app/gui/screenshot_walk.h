// A scripted walk through the five pages that saves one picture per page, for checking the
// layout by eye: two drawings dropped on the files page and a finished run on the status page.
#pragma once

#include <QString>

namespace vz::gui {

class MainWindow;

// Starts the walk once the event loop runs; the program quits after the last picture. The
// pictures, the sample drawings and the outputs go into folder.
void StartScreenshotWalk(MainWindow& window, const QString& folder);

}  // namespace vz::gui
