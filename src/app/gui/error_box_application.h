// The application object: an exception that leaves any event handler reaches one error box with
// its message, and the program goes on.
#pragma once

#include <QApplication>
#include <QString>
#include <functional>

namespace vz::gui {

class ErrorBoxApplication : public QApplication {
 public:
  ErrorBoxApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;

  // The one error box. Tests put a recorder in place of the modal box.
  static void ShowError(const QString& message);
  static void SetErrorPresenter(std::function<void(const QString&)> presenter);
};

// Runs a handler and shows whatever it throws in the error box; for handlers that Qt calls
// outside the event delivery that notify() watches.
void RunGuarded(const std::function<void()>& handler);

}  // namespace vz::gui
