/*
 * Catches exceptions that leave Qt's event delivery or a handler run through RunGuarded, and turns
 * each into one message. The message goes to the presenter a test installed, or else to a critical
 * message box over the active window.
 */
#include "app/gui/error_box_application.h"

#include <QMessageBox>
#include <exception>

namespace vz::gui {

namespace {
std::function<void(const QString&)>& Presenter() {
  // A function-local static, built on first use; it stays empty until SetErrorPresenter fills it.
  static std::function<void(const QString&)> presenter;
  return presenter;
}

// The message of the exception in flight.
QString CurrentExceptionMessage() {
  try {
    // Rethrows the exception in flight to read its message, so this works only inside a catch
    // block, as in both of its callers.
    throw;
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("Unknown error");
  }
}
}  // namespace

ErrorBoxApplication::ErrorBoxApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool ErrorBoxApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ShowError(CurrentExceptionMessage());
    // The event counts as not handled and the event loop goes on.
    return false;
  }
}

void ErrorBoxApplication::ShowError(const QString& message) {
  if (Presenter()) {
    Presenter()(message);
    return;
  }
  QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("VuzuZavarider"), message);
}

void ErrorBoxApplication::SetErrorPresenter(std::function<void(const QString&)> presenter) {
  Presenter() = std::move(presenter);
}

void RunGuarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (...) {
    ErrorBoxApplication::ShowError(CurrentExceptionMessage());
  }
}

}  // namespace vz::gui
