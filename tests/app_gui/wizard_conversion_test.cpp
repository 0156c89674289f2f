/*
 * Drives the wizard from the first page to the status page against the fixture's engine and checks
 * the conversion run: its rows and their state texts, the status subtitle, and what Back, Next and
 * Quit do while files are still converting. AfterRowState hooks into the status list's itemChanged
 * signal, so a test can act at a chosen point in the middle of a run. The last test runs the real
 * engine on the bundled sample drawings.
 */
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>

#include "wizard_fixture.h"

namespace vz::gui {
namespace {

using P = MainWindow::PageIndex;

class ConversionPageTest : public WizardTest {
 protected:
  // A window with count drawings dropped on the files panel, DWG output into dir/out.
  MainWindow& OpenWithFiles(int count) {
    MainWindow& w = Open();
    // Each file is written under dir/in first, and the panel then receives the whole list in one
    // call.
    w.controls().output_directory->setText(QString::fromStdString(dir_ / "out"));
    std::vector<std::string> files;
    for (int i = 0; i < count; ++i) {
      files.push_back(dir_.WriteFile("in/f" + std::to_string(i) + ".dwg"));
    }
    w.controls().files_panel->AddDroppedFiles(files);
    return w;
  }
  // Page 1 to page 5 by Next; returns when the run is over.
  void RunToStatusPage() {
    Next();
    Next();
    ASSERT_EQ(Page(), P::kFilesPage);
    Next();
  }
  QTreeWidget* List() { return window_->controls().status->List(); }
  QStringList States() {
    QStringList states;
    for (int i = 0; i < List()->topLevelItemCount(); ++i) {
      states << List()->topLevelItem(i)->text(1);
    }
    return states;
  }
  // Runs action once, at the pending-message point after row's state is set.
  void AfterRowState(int row, std::function<void()> action) {
    // Shared, so the flag outlives this call and every copy of the lambda sees it. The connection
    // is never removed; the flag is what limits the action to a single run.
    auto done = std::make_shared<bool>(false);
    QObject::connect(List(), &QTreeWidget::itemChanged, List(),
                     [this, row, action, done](QTreeWidgetItem* item, int column) {
                       // Only a change to the state column of the given row counts. The action is
                       // queued on a zero timer so that it runs once control returns to the event
                       // loop, not inside the itemChanged emission.
                       if (*done || column != 1 || List()->indexOfTopLevelItem(item) != row) return;
                       *done = true;
                       QTimer::singleShot(0, List(), action);
                     });
  }
};

TEST_F(ConversionPageTest, NothingSelectedSaysSoAndStartsNoEngine) {
  Open();
  RunToStatusPage();
  EXPECT_EQ(Page(), P::kStatusPage);
  EXPECT_EQ(Subtitle(P::kStatusPage), "Conversion Status: No Files to Convert");
  EXPECT_EQ(List()->topLevelItemCount(), 0);
  // With no selected files, no engine host is created.
  EXPECT_TRUE(engine_->CallsNamed({"CreateEngineHost"}).empty());
}

TEST_F(ConversionPageTest, RowsStatesAndStatusLine) {
  MainWindow& w = OpenWithFiles(3);
  const std::string bad = dir_ / "in/f1.dwg";
  // Both the opening and the loading of f1 fail, so only that row shows the error.
  engine_->FailOn("OpenDrawing(" + bad + ",false,false)", "damaged");
  engine_->FailOn("LoadDrawing(" + bad + ",-)", "beyond repair");
  RunToStatusPage();
  ASSERT_EQ(List()->topLevelItemCount(), 3);
  EXPECT_EQ(List()->headerItem()->text(0), "File Names");
  EXPECT_EQ(List()->headerItem()->text(1), "State");
  for (int i = 0; i < 3; ++i) {
    const bool is_bad = List()->topLevelItem(i)->text(0).toStdString() == bad;
    EXPECT_EQ(List()->topLevelItem(i)->text(1),
              is_bad ? " ERROR: Problem with file opening" : " Done");
  }
  EXPECT_EQ(Subtitle(P::kStatusPage), "Conversion Status: Completed 2 Files from 3, 1 Wrong Files");
  // After the run, the progress bar sits one below its minimum.
  EXPECT_EQ(w.controls().status->Progress()->value(), w.controls().status->Progress()->minimum() - 1);
  // A failing file shows on its row and in the subtitle, not in an error box.
  EXPECT_TRUE(errors_.isEmpty());

  // A second run clears the first one's rows and converts the same files again.
  Back();
  // Cleared so that the count below covers only the second run.
  engine_->ClearCalls();
  Next();
  EXPECT_EQ(List()->topLevelItemCount(), 3);
  EXPECT_EQ(engine_->CallsNamed({"CreateEngineHost"}).size(), 1u);
}

TEST_F(ConversionPageTest, BackDuringARunStopsBeforeTheNextFile) {
  OpenWithFiles(5);
  int page_at_message = -1;
  // Records which page was showing when the message appeared.
  window_->controls().status->show_message = [&](const QString& text) {
    messages_ << text;
    page_at_message = Page();
  };
  // Back after row 1 is set stops the run before row 2, so rows 2 to 4 keep an empty state. The
  // subtitle then has no wrong-files part, because no file failed.
  AfterRowState(1, [this] { Back(); });
  RunToStatusPage();
  EXPECT_EQ(States(), (QStringList{" Done", " Done", "", "", ""}));
  EXPECT_EQ(messages_, QStringList{"Conversion interrupt by user"});
  EXPECT_EQ(page_at_message, P::kFilesPage);
  EXPECT_EQ(Page(), P::kFilesPage);
  EXPECT_EQ(Subtitle(P::kStatusPage), "Conversion Status: Completed 2 Files from 5");
}

TEST_F(ConversionPageTest, NextDuringARunStartsNoSecondRun) {
  OpenWithFiles(3);
  AfterRowState(0, [this] {
    Back();
    // Leaving the status page during a run disables Next. The test enables it by hand to check
    // that a forced Next still starts no second run.
    EXPECT_FALSE(window_->Wizard()->NextButton()->isEnabled());
    window_->Wizard()->NextButton()->setEnabled(true);  // a press that got through all the same
    Next();
    EXPECT_EQ(Page(), P::kFilesPage);
  });
  RunToStatusPage();
  EXPECT_EQ(engine_->CallsNamed({"CreateEngineHost"}).size(), 1u);
  EXPECT_EQ(States(), (QStringList{" Done", "", ""}));
  EXPECT_FALSE(window_->Running());
  EXPECT_TRUE(window_->Wizard()->NextButton()->isEnabled());
  Next();  // after the run, the status page starts a new one
  EXPECT_EQ(States(), (QStringList{" Done", " Done", " Done"}));
}

TEST_F(ConversionPageTest, QuitDuringARunEndsAfterTheLastFile) {
  OpenWithFiles(3);
  // Quit waits for the run to finish: every row is Done before the window hides and the settings
  // are written.
  AfterRowState(0, [this] { window_->Wizard()->QuitButton()->click(); });
  RunToStatusPage();
  EXPECT_EQ(States(), (QStringList{" Done", " Done", " Done"}));
  EXPECT_FALSE(window_->isVisible());
  EXPECT_NE(ReadSettings().find("rxformat_ItemIndex=0"), std::string::npos);
}

TEST_F(ConversionPageTest, ErrorEndingTheRunReachesTheErrorBoxOnTheStatusPage) {
  OpenWithFiles(2);
  // A failing engine host ends the run before any file is converted. Its message reaches the error
  // box, and the wizard stays on the status page.
  engine_->FailOn("CreateEngineHost", "the engine is not installed");
  RunToStatusPage();
  EXPECT_EQ(Page(), P::kStatusPage);
  ASSERT_EQ(errors_.size(), 1);
  EXPECT_TRUE(errors_[0].contains("the engine is not installed")) << errors_[0].toStdString();
  EXPECT_EQ(States(), (QStringList{"", ""}));
  EXPECT_FALSE(window_->Running());
}

}  // namespace
}  // namespace vz::gui

namespace vz::gui {
namespace {

// The bundled sample drawings through the wizard and the real engine, to DXF R12 and PDF.
TEST_F(WizardTest, RealEngineConvertsTheSampleDrawings) {
  real_engine_ = true;
  // Target 1 is expected to produce .dxf files and target 3 .pdf files. Each pass opens a new
  // window and closes it at the end.
  for (const int target : {1, 3}) {
    SCOPED_TRACE(target);
    MainWindow& w = Open();
    const std::string out = dir_ / ("out" + std::to_string(target));
    w.controls().output_directory->setText(QString::fromStdString(out));
    w.controls().input_format->SetItemIndex(1);
    w.controls().target_format->SetItemIndex(target);
    w.controls().dwg_dxf_version->SetItemIndex(10);  // DXF 12
    w.controls().files_panel->AddDroppedFiles({std::string(VZ_SOURCE_DIR) + "/samples"});
    while (Page() != MainWindow::PageIndex::kStatusPage) Next();
    EXPECT_EQ(Subtitle(MainWindow::PageIndex::kStatusPage),
              "Conversion Status: Completed 2 Files from 2");
    const char* extension = target == 1 ? ".dxf" : ".pdf";
    for (const char* name : {"/floor-plan-r12", "/floor-plan-2000"}) {
      EXPECT_TRUE(std::filesystem::is_regular_file(out + name + extension)) << name;
    }
    QuitAndClose();
  }
}

}  // namespace
}  // namespace vz::gui
