/*
 * Builds each test's window so that every outside effect lands in a fixture member the test can
 * read. The constructor routes error boxes into errors_. Open wires the message, folder-choice and
 * link callbacks into messages_, chosen_folder_ and opened_urls_. The destructor destroys the
 * window before clearing the error presenter.
 */
#include "wizard_fixture.h"

#include <QCoreApplication>
#include <fstream>
#include <sstream>

#include "app/gui/error_box_application.h"

namespace vz::gui {

WizardTest::WizardTest() {
  // The presenter captures this, so the destructor has to clear it before the fixture goes away.
  ErrorBoxApplication::SetErrorPresenter([this](const QString& text) { errors_ << text; });
}

WizardTest::~WizardTest() {
  // The window goes before the presenter is cleared, so any error raised while it is destroyed
  // still lands in errors_.
  window_.reset();
  ErrorBoxApplication::SetErrorPresenter(nullptr);
}

MainWindow& WizardTest::Open() {
  // A second Open in the same test destroys the earlier window before the new one reads the
  // settings file.
  window_.reset();
  MainWindowOptions options;
  options.settings_file = SettingsPath();
  options.engine_factory = real_engine_ ? engine::EngineHostFactory(engine::CreateEngineHost)
                                        : engine_->Factory();
  options.show_message = [this](const QString& text) { messages_ << text; };
  options.choose_folder = [this]() -> std::optional<QString> {
    // An empty chosen_folder_ stands for a cancelled folder dialog.
    if (chosen_folder_.isEmpty()) return std::nullopt;
    return chosen_folder_;
  };
  options.open_url = [this](const QUrl& url) { opened_urls_ << url; };
  options.open_paths = open_paths_;
  window_ = std::make_unique<MainWindow>(std::move(options));
  window_->show();
  // Lets the events queued by showing run before the test inspects the window.
  QCoreApplication::processEvents();
  return *window_;
}

void WizardTest::QuitAndClose() {
  window_->Wizard()->QuitButton()->click();
  window_.reset();
}

std::string WizardTest::ReadSettings() const {
  std::ifstream in(SettingsPath(), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WizardTest::WriteSettings(const std::string& text) const {
  std::ofstream(SettingsPath(), std::ios::binary) << text;
}

}  // namespace vz::gui
