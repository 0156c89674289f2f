/*
 * Drives the wizard with the fixture's Next and Back presses and checks which page each press
 * lands on and which buttons each page shows. It also checks the values of a first start, when the
 * layout number is shown, the support-path list buttons, the files-page splitter on resize, and
 * how an exception thrown from an event handler is reported. Each test works on a window it opens
 * itself over the fake engine.
 */
#include <QCoreApplication>
#include <QEvent>

#include "wizard_fixture.h"

namespace vz::gui {
namespace {

using P = MainWindow::PageIndex;

// For each target index 0 to 7 the table gives the pages Next visits from the formats page and the
// notebook tab and titles on the options page. It also gives where Back lands from options.
// Targets 0 and 1 go straight to options, and the rest pass through the support page first.
TEST_F(WizardTest, PageRouteAndOptionsPageByTargetFormat) {
  struct Case {
    int target;
    std::vector<int> next_route;  // pages shown by Next from page 1 up to page 4
    const char* notebook;
    const char* title;
    const char* subtitle;
    // The page just before the options page on this target's route.
    int back_from_options;
  };
  const Case cases[] = {
      {0, {P::kOptionsPage, P::kFilesPage}, "DWG", "Output DWG/DXF version",
       "Select version from the list", P::kFormatsPage},
      {1, {P::kOptionsPage, P::kFilesPage}, "DWG", "Output DWG/DXF version",
       "Select version from the list", P::kFormatsPage},
      {2, {P::kSupportPage, P::kOptionsPage, P::kFilesPage}, "DWF", "Output DWF properies",
       "Define properties", P::kSupportPage},
      {3, {P::kSupportPage, P::kOptionsPage, P::kFilesPage}, "PDF", "Output PDF properies",
       "Define properties", P::kSupportPage},
      {4, {P::kSupportPage, P::kOptionsPage, P::kFilesPage}, "IMG",
       "Output Raster Image properies", "Define properties", P::kSupportPage},
      {5, {P::kSupportPage, P::kOptionsPage, P::kFilesPage}, "IMG",
       "Output Raster Image properies", "Define properties", P::kSupportPage},
      {6, {P::kSupportPage, P::kOptionsPage, P::kFilesPage}, "IMG",
       "Output Raster Image properies", "Define properties", P::kSupportPage},
      {7, {P::kSupportPage, P::kOptionsPage, P::kFilesPage}, "IMG",
       "Output Raster Image properies", "Define properties", P::kSupportPage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    // Open replaces the previous case's window, so each case starts with a new window on the
    // formats page.
    MainWindow& w = Open();
    EXPECT_EQ(Page(), P::kFormatsPage);
    EXPECT_FALSE(w.Wizard()->BackButton()->isEnabled());
    // The target is set before the first Next because the route is chosen from the target at the
    // moment Next is pressed.
    w.controls().target_format->SetItemIndex(c.target);
    std::vector<int> route;
    for (size_t i = 0; i < c.next_route.size(); ++i) {
      Next();
      route.push_back(Page());
      // The options-page checks run only on the press that lands there, e.g. the second press for
      // target 2.
      if (Page() == P::kOptionsPage) {
        EXPECT_EQ(w.NotebookPageName(), c.notebook);
        EXPECT_EQ(w.Wizard()->PageTitle(P::kOptionsPage), c.title);
        EXPECT_EQ(Subtitle(P::kOptionsPage), c.subtitle);
        EXPECT_TRUE(w.Wizard()->BackButton()->isEnabled());
      }
    }
    EXPECT_EQ(route, c.next_route);
    // Back from the files page returns to options. A second Back goes to the page before options
    // on this route: formats for targets 0 and 1, support for the others.
    Back();
    EXPECT_EQ(Page(), P::kOptionsPage);
    Back();
    EXPECT_EQ(Page(), c.back_from_options);
  }
}

// After returning to the formats page, changed choices reroute the next press. Target 4 leads
// through support to the IMG tab, and target 1 goes straight to options with the DWG tab. The file
// mask follows the input index: 3 gives *.DWF and 1 gives *.DXF.
TEST_F(WizardTest, RouteFollowsTheTargetAtThePressAndTheMaskTheInput) {
  MainWindow& w = Open();
  // The default input covers both DWG and DXF extensions.
  EXPECT_EQ(w.FileMask(), "*.DWG;*.DXF");
  w.controls().input_format->SetItemIndex(3);
  w.controls().target_format->SetItemIndex(4);
  Next();
  EXPECT_EQ(Page(), P::kSupportPage);
  EXPECT_EQ(w.FileMask(), "*.DWF");
  Next();
  EXPECT_EQ(w.NotebookPageName(), "IMG");
  Back();
  Back();
  // ASSERT, so the second half never runs from a wrong page.
  ASSERT_EQ(Page(), P::kFormatsPage);
  w.controls().input_format->SetItemIndex(1);
  w.controls().target_format->SetItemIndex(1);
  Next();
  EXPECT_EQ(Page(), P::kOptionsPage);
  EXPECT_EQ(w.FileMask(), "*.DXF");
  EXPECT_EQ(w.NotebookPageName(), "DWG");
}

TEST_F(WizardTest, ButtonsShownPerPage) {
  MainWindow& w = Open();
  WizardWidget* wizard = w.Wizard();
  // SetActivePage jumps straight to each page without following the route, so every index from the
  // formats page to the status page is checked.
  for (int page = P::kFormatsPage; page <= P::kStatusPage; ++page) {
    wizard->SetActivePage(page);
    // isVisibleTo(&w) judges visibility relative to the window, so it holds whether or not the
    // window is on screen. Next is hidden only on the status page, and Back is checked for being
    // enabled, not for being visible.
    EXPECT_EQ(wizard->NextButton()->isVisibleTo(&w), page != P::kStatusPage) << page;
    EXPECT_TRUE(wizard->QuitButton()->isVisibleTo(&w)) << page;
    EXPECT_EQ(wizard->BackButton()->isEnabled(), page != P::kFormatsPage) << page;
  }
}

// Values shown on a first start, when the fixture's folder has no settings file yet. The trailing
// space in the target item text is part of the expected text.
TEST_F(WizardTest, FirstStartDefaults) {
  MainWindow& w = Open();
  const auto& c = w.controls();
  EXPECT_EQ(c.input_format->ItemText(c.input_format->ItemIndex()), "DWG");
  EXPECT_EQ(c.target_format->ItemText(c.target_format->ItemIndex()), "AutoCAD DWG ");
  EXPECT_EQ(c.output_directory->text(), "");
  EXPECT_TRUE(c.preserve_date->isChecked());
  EXPECT_FALSE(c.preserve_structure->isChecked());
  // ItemIndex -1 means no bits-per-pixel item is selected.
  EXPECT_EQ(c.bits_per_pixel->ItemIndex(), -1);
  EXPECT_EQ(c.dwg_dxf_version->ItemIndex(), 2);
  // The DWF paper list holds 96 rows, and the PDF list's row 95 is its ANSI A entry.
  EXPECT_EQ(c.dwf_paper->count(), 96);
  EXPECT_EQ(c.pdf_paper->item(95)->text(), "ANSI_A_(11.00_x_8.50_Inches)");
  EXPECT_EQ(w.ReadConversionSettings().DwfPaperSize, 0);  // selected by the restore
  EXPECT_EQ(w.size(), QSize(MainWindow::kClientWidth, MainWindow::kClientHeight));
}

// Item 2 is the only source_layout choice that shows the layout number and its label. The sequence
// 2, 1, 2, 0 checks both hiding and showing again.
TEST_F(WizardTest, LayoutNumberShownOnlyForPaperLayout) {
  MainWindow& w = Open();
  const auto& c = w.controls();
  for (int item : {2, 1, 2, 0}) {
    c.source_layout->SetItemIndex(item);
    EXPECT_EQ(!c.layout_number->isHidden(), item == 2) << item;
    EXPECT_EQ(!c.layout_number_label->isHidden(), item == 2) << item;
  }
}

TEST_F(WizardTest, SupportPathButtons) {
  MainWindow& w = Open();
  const auto& c = w.controls();
  // Reads the list texts anew on each call, so every check sees the current order.
  auto items = [&] {
    QStringList list;
    for (int i = 0; i < c.support_paths->count(); ++i) list << c.support_paths->item(i)->text();
    return list;
  };
  // A path without a trailing slash gains one and a path that has one keeps it, while the
  // cancelled dialog adds nothing.
  chosen_folder_ = "/data/A";
  c.add_path->click();
  chosen_folder_ = "/data/B/";
  c.add_path->click();
  chosen_folder_.clear();  // the dialog cancelled
  c.add_path->click();
  EXPECT_EQ(items(), (QStringList{"/data/A/", "/data/B/"}));

  c.support_paths->setCurrentRow(0);
  // Moving the first row up changes nothing. Moving it down swaps the two rows and the selection
  // follows to row 1, where a further move down changes nothing.
  c.move_up->click();
  EXPECT_EQ(items(), (QStringList{"/data/A/", "/data/B/"}));
  c.move_down->click();
  EXPECT_EQ(items(), (QStringList{"/data/B/", "/data/A/"}));
  EXPECT_EQ(c.support_paths->currentRow(), 1);
  c.move_down->click();
  EXPECT_EQ(items(), (QStringList{"/data/B/", "/data/A/"}));
  // Deleting a row leaves nothing selected, so the second Delete has no row to act on.
  c.delete_path->click();
  EXPECT_EQ(items(), QStringList{"/data/B/"});
  EXPECT_TRUE(c.support_paths->selectedItems().isEmpty());
  c.delete_path->click();  // nothing selected
  EXPECT_EQ(items(), QStringList{"/data/B/"});
  // The settings handed out by the window carry the list as it stands after the edits.
  EXPECT_EQ(w.ReadConversionSettings().SupportPaths, std::vector<std::string>{"/data/B/"});
}

// Two presses from the default target go formats, options, files. The left panel starts at no less
// than kFilesPanelWidth and below half the client width. When the window grows 200 wider, all of
// that width goes to the right panel.
TEST_F(WizardTest, FilesPageLeftPanelKeepsItsWidthWhenTheWindowGrows) {
  MainWindow& w = Open();
  Next();
  Next();
  ASSERT_EQ(Page(), P::kFilesPage);
  const int left = w.controls().files_splitter->sizes().value(0);
  EXPECT_GE(left, MainWindow::kFilesPanelWidth);
  EXPECT_LT(left, MainWindow::kClientWidth / 2);
  const int right = w.controls().files_splitter->sizes().value(1);
  w.resize(MainWindow::kClientWidth + 200, MainWindow::kClientHeight + 100);
  // Lets the resize and the splitter's relayout run before the sizes are read.
  QCoreApplication::processEvents();
  EXPECT_EQ(w.controls().files_splitter->sizes().value(0), left);
  EXPECT_EQ(w.controls().files_splitter->sizes().value(1), right + 200);
}

// Expects an exception escaping an event handler under sendEvent to become exactly one error box
// carrying its what() text. Later events must still be delivered.
TEST_F(WizardTest, ExceptionLeavingAHandlerReachesOneErrorBox) {
  class Throwing : public QObject {
   public:
    bool event(QEvent* e) override {
      // Only User events throw, and all other events get QObject's default handling.
      if (e->type() == QEvent::User) throw std::runtime_error("handler failed: x.dwg");
      return QObject::event(e);
    }
  } target;
  QEvent first(QEvent::User);
  QCoreApplication::sendEvent(&target, &first);
  EXPECT_EQ(errors_, QStringList{"handler failed: x.dwg"});
  // The program goes on: the next event is delivered and fails the same way, once.
  QEvent second(QEvent::User);
  QCoreApplication::sendEvent(&target, &second);
  // A count of 2 after two failures shows each failure is reported once.
  EXPECT_EQ(errors_.size(), 2);
}

}  // namespace
}  // namespace vz::gui
