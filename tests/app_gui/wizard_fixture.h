// A wizard window over the fake engine, with its settings file in a fresh folder and message
// and error boxes recorded instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <QUrl>
#include <memory>
#include <string>

#include "app/gui/main_window.h"
#include "support/fake_engine.h"
#include "support/temp_dir.h"

namespace vz::gui {

class WizardTest : public ::testing::Test {
 protected:
  WizardTest();
  ~WizardTest() override;

  // A new window, shown (which reads the settings file).
  MainWindow& Open();
  // Presses Quit and lets the window go, as at the end of the program.
  void QuitAndClose();
  void Next() { window_->Wizard()->NextButton()->click(); }
  void Back() { window_->Wizard()->BackButton()->click(); }
  int Page() const { return window_->Wizard()->ActivePage(); }
  QString Subtitle(int page) const { return window_->Wizard()->PageSubtitle(page); }
  std::string SettingsPath() const { return dir_ / "Vuzuzavarid.ini"; }
  std::string ReadSettings() const;
  void WriteSettings(const std::string& text) const;

  test::TempDir dir_;
  std::shared_ptr<test::FakeEngine> engine_ = test::MakeFakeEngine();
  // The real drawing engine instead of the fake one, when set before Open.
  bool real_engine_ = false;
  QStringList messages_;
  QStringList errors_;
  QString chosen_folder_;
  // Folders the window asked the desktop to open.
  QList<QUrl> opened_urls_;
  // The desktop program's command-line paths, when set before Open.
  std::vector<std::string> open_paths_;
  std::unique_ptr<MainWindow> window_;
};

}  // namespace vz::gui
