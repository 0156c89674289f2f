// The desktop program as a Linux user meets it: where its settings go, its command line, the
// status page's list and output folder, pasting with Ctrl+V, drops from other applications,
// dark palettes and the smallest window.
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHeaderView>
#include <QMimeData>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>

#include "app/gui/desktop_command_line.h"
#include "app/gui/dropped_paths.h"
#include "app/gui/settings_location.h"
#include "wizard_fixture.h"

namespace vz::gui {
namespace {

using P = MainWindow::PageIndex;

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  // Remembers whether the variable existed and what its old value was before overwriting it, so
  // the destructor can restore the environment exactly.
  ScopedEnv(const char* name, const QByteArray& value)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    qputenv(name, value);
  }
  ~ScopedEnv() {
    // A variable that was absent is removed again rather than left set to an empty value.
    if (had_) {
      qputenv(name_, old_);
    } else {
      qunsetenv(name_);
    }
  }

 private:
  // Holds the caller's pointer without copying it, so the name must outlive the object, as string
  // literals do.
  const char* name_;
  bool had_;
  QByteArray old_;
};

// The settings file goes beside the program only when that folder exists and accepts a new file;
// otherwise it goes under $XDG_CONFIG_HOME/VuzuZavarid.
TEST(SettingsLocation, BesideAWritableProgramElseInTheConfigurationFolder) {
  test::TempDir program;
  test::TempDir config;
  // Pointing XDG_CONFIG_HOME at a scratch folder keeps the test away from the real configuration
  // and makes the expected path known.
  ScopedEnv xdg("XDG_CONFIG_HOME", QByteArray::fromStdString(config.path()));
  const QString in_config = QString::fromStdString(config / "VuzuZavarid/Vuzuzavarid.ini");
  struct Case {
    QString program_folder;
    QString settings_file;
  };
  const Case cases[] = {
      {QString::fromStdString(program.path()),
       QString::fromStdString(program / "Vuzuzavarid.ini")},
      {QStringLiteral("/usr/bin"), in_config},           // installed: never beside it
      {QStringLiteral("/usr/local/bin"), in_config},
      {QString::fromStdString(program / "gone"), in_config},  // a folder that is not there
      {QStringLiteral("/proc/self"), in_config},              // no file can be made there
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SettingsFilePath(c.program_folder), c.settings_file)
        << c.program_folder.toStdString();
  }
  // Choosing the configuration folder also creates it, even though no settings file has been
  // written yet.
  EXPECT_TRUE(QDir(QString::fromStdString(config / "VuzuZavarid")).exists());
}

TEST_F(WizardTest, SettingsOfAnInstalledProgramSurviveInTheConfigurationFolder) {
  test::TempDir config;
  ScopedEnv xdg("XDG_CONFIG_HOME", QByteArray::fromStdString(config.path()));
  const QString file = SettingsFilePath(QStringLiteral("/usr/bin"));
  // The first pass is the first start, which changes the output folder and target. The empty
  // string marks the second start, which reads them back.
  for (const char* output : {"/data/out", ""}) {
    MainWindowOptions options;
    options.settings_file = file.toStdString();
    options.engine_factory = engine_->Factory();
    MainWindow first(std::move(options));
    first.show();
    QCoreApplication::processEvents();
    if (*output != '\0') {
      first.controls().output_directory->setText(QString::fromUtf8(output));
      first.controls().target_format->SetItemIndex(3);
    } else {
      // The second start finds what the first one kept.
      EXPECT_EQ(first.controls().output_directory->text(), "/data/out");
      EXPECT_EQ(first.controls().target_format->ItemIndex(), 3);
    }
    // Closing must save the settings, because the second pass opens a new window on the same file.
    first.close();
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(config / "VuzuZavarid/Vuzuzavarid.ini"));
}

TEST(DesktopCommandLine, PathsUrlsHelpVersionAndMistakes) {
  struct Case {
    QStringList args;
    QStringList paths;
    bool help;
    bool version;
    QString error;
  };
  const QString here = QDir::currentPath();
  // File URLs are decoded (%20 becomes a space) and relative paths are made absolute from the
  // current folder. "--" ends the options, so "-odd.dwg" is a path, and ".." is collapsed. An
  // unknown option reports an error but keeps the paths.
  const Case cases[] = {
      {{"/d/a.dwg", "file:///d/b%20c.dxf", "rel/x.dwf"},
       {"/d/a.dwg", "/d/b c.dxf", here + "/rel/x.dwf"}, false, false, ""},
      {{"--help"}, {}, true, false, ""},
      {{"-h", "/d/a.dwg"}, {"/d/a.dwg"}, true, false, ""},
      {{"--version"}, {}, false, true, ""},
      {{"-v"}, {}, false, true, ""},
      {{"--", "-odd.dwg", "/d/../e/f.dwg"}, {here + "/-odd.dwg", "/e/f.dwg"}, false, false, ""},
      {{"--frob", "/d/a.dwg"}, {"/d/a.dwg"}, false, false, "unknown option '--frob'"},
      {{"--screenshot-walk"}, {}, false, false, "--screenshot-walk needs a folder"},
  };
  for (const auto& c : cases) {
    const DesktopCommandLine line = ParseDesktopCommandLine(c.args);
    const std::string where = c.args.join(' ').toStdString();
    EXPECT_EQ(line.paths, c.paths) << where;
    EXPECT_EQ(line.help, c.help) << where;
    EXPECT_EQ(line.version, c.version) << where;
    EXPECT_EQ(line.error, c.error) << where;
  }
}

// The built program answers --help and --version without a window system.
TEST(DesktopProgram, HelpAndVersionNeedNoDisplay) {
  for (const char* option : {"--help", "--version"}) {
    // Removing DISPLAY and WAYLAND_DISPLAY and emptying QT_QPA_PLATFORM leaves no window system to
    // connect to. 2>&1 puts error output into the failure message.
    const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= ") +
                                VZ_GUI_PATH + " " + option + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    // pclose returns the wait status, so 0 means the program exited normally with code 0.
    const int status = pclose(pipe);
    EXPECT_EQ(status, 0) << option << ": " << out;
    // Help must print the usage line, and version must print the program name followed by a
    // version starting with 0.
    EXPECT_NE(out.find(std::string(option) == "--help" ? "Usage: vuzuzavarid" : "vuzuzavarid 0."),
              std::string::npos)
        << out;
  }
}

TEST_F(WizardTest, CommandLinePathsGoOntoTheFilesPanel) {
  struct Case {
    std::vector<std::string> files;  // below dir_/in
    int input_before;
    int input_after;
    std::vector<std::string> keys;
  };
  // The expected items imply the mapping: 0 takes .dwg, 2 takes both .dxf and .dwg, and 3 takes
  // .dwf.
  const Case cases[] = {
      // "Open with" on DWF files while DWG input is chosen: the input follows the files.
      {{"a.dwf"}, 0, 3, {"a.dwf"}},
      {{"a.dwg", "b.dwg"}, 0, 0, {"a.dwg", "b.dwg"}},
      {{"a.dxf", "b.dwg"}, 0, 2, {"a.dxf", "b.dwg"}},
      {{"a.dxf"}, 2, 2, {"a.dxf"}},
      // No one format takes DWF and DWG together: the chosen one stays and takes its files.
      {{"a.dwg", "c.dwf"}, 0, 0, {"a.dwg"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.files[0]);
    // Each case starts with an empty input folder and no leftover paths, so files from earlier
    // cases cannot be selected.
    std::filesystem::remove_all(dir_ / "in");
    open_paths_.clear();
    for (const auto& name : c.files) open_paths_.push_back(dir_.WriteFile("in/" + name));
    // The settings are written before Open, so the window starts with the case's input item.
    WriteSettings("[Form2]\r\nrxin_ItemIndex=" + std::to_string(c.input_before) + "\r\n");
    MainWindow& w = Open();
    EXPECT_EQ(w.controls().input_format->ItemIndex(), c.input_after);
    // Keys are made relative by dropping the folder and "/in/" (4 characters), so "<dir>/in/a.dwg"
    // becomes "a.dwg".
    std::vector<std::string> keys;
    auto& set = w.SelectedFiles();
    set.Restart();
    while (set.Next()) keys.push_back(set.CurrentKey().substr(dir_.path().size() + 4));
    // Sorting keeps the comparison independent of the selection set's order.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, c.keys);
    // Destroying the window lets Open build a fresh one for the next case, which reads the new
    // settings and paths.
    window_.reset();
  }
  // A folder is searched with the chosen format's mask.
  std::filesystem::remove_all(dir_ / "in");
  dir_.WriteFile("in/deep/x.dxf");
  dir_.WriteFile("in/y.dwg");
  open_paths_ = {dir_ / "in"};
  // With input item 1 only the nested .dxf is taken: the search reaches into subfolders, and the
  // top-level .dwg does not match item 1's mask.
  WriteSettings("[Form2]\r\nrxin_ItemIndex=1\r\n");
  MainWindow& w = Open();
  EXPECT_EQ(w.SelectedFiles().KeyCount(), 1);
  EXPECT_TRUE(w.SelectedFiles().HasKey(dir_ / "in/deep/x.dxf"));
  EXPECT_EQ(w.controls().files_panel->CountLabel()->text(), "1 Files Selected");
}

class StatusListTest : public WizardTest {
 protected:
  // Three drawings, the second failing to open, converted into dir/out.
  void RunThree() {
    MainWindow& w = Open();
    w.controls().output_directory->setText(QString::fromStdString(dir_ / "out"));
    std::vector<std::string> files;
    for (const char* name : {"in/a-long-folder-name/first.dwg", "in/second.dwg", "in/third.dwg"}) {
      files.push_back(dir_.WriteFile(name));
    }
    // Both the open call and the load call fail for the second file, so it fails whichever of the
    // two the conversion uses.
    engine_->FailOn("OpenDrawing(" + files[1] + "*", "damaged");
    engine_->FailOn("LoadDrawing(" + files[1] + "*", "damaged");
    w.controls().files_panel->AddDroppedFiles(files);
    // Three Next clicks lead from the first page to the status page.
    Next();
    Next();
    Next();
    ASSERT_EQ(Page(), P::kStatusPage);
  }
  QTreeWidget* List() { return window_->controls().status->List(); }
};

TEST_F(StatusListTest, StateColumnTakesTheRestAndRowsCopyAsLines) {
  RunThree();
  QTreeWidget* list = List();
  ASSERT_EQ(list->topLevelItemCount(), 3);
  // Rows follow the selection set's order: find the failed one.
  int failed = -1;
  // The error row is found by the leading blank and the "ERROR: " prefix of its state text.
  for (int i = 0; i < 3; ++i) {
    if (list->topLevelItem(i)->text(1).startsWith(" ERROR: ")) failed = i;
  }
  ASSERT_GE(failed, 0);
  const QString error = list->topLevelItem(failed)->text(1);

  // Both columns can be resized by the user; the state column reaches the right edge and is
  // wide enough for the error message.
  QHeaderView* header = list->header();
  EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::Interactive);
  EXPECT_TRUE(header->stretchLastSection());
  // The two widths add up to the viewport width, which shows that the last section stretches to
  // the right edge.
  EXPECT_EQ(header->sectionSize(0) + header->sectionSize(1), list->viewport()->width());
  EXPECT_GE(header->sectionSize(1), list->fontMetrics().horizontalAdvance(error))
      << "state column " << header->sectionSize(1) << " of " << list->viewport()->width();

  // Select the last row, then the first, and copy: lines in row order, each "path<TAB>state"
  // with the state's leading blank dropped.
  auto line = [list](int row) {
    return list->topLevelItem(row)->text(0) + "\t" + list->topLevelItem(row)->text(1).trimmed() +
           "\n";
  };
  // Row 2 is selected before row 0, which checks that copying follows row order rather than the
  // order of selection.
  list->clearSelection();
  list->topLevelItem(2)->setSelected(true);
  list->topLevelItem(0)->setSelected(true);
  QApplication::clipboard()->clear();
  list->setFocus();
  QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), line(0) + line(2));
  EXPECT_TRUE(QApplication::clipboard()->text().contains("\tDone\n"));
  EXPECT_TRUE(line(failed).contains("\tERROR: ")) << line(failed).toStdString();
  list->topLevelItem(1)->setSelected(true);
  // SelectedRowsText returns the same text that Ctrl+C puts on the clipboard, here for all three
  // rows.
  EXPECT_EQ(window_->controls().status->SelectedRowsText(), line(0) + line(1) + line(2));
}

// The open-folder button stays hidden after a run with no files and appears after a run that wrote
// output. Clicking it opens the output folder through the recorded URL list.
TEST_F(StatusListTest, OpenOutputFolderOnceARunEnds) {
  MainWindow& w = Open();
  QPushButton* button = w.controls().status->OpenFolderButton();
  // A run with nothing to convert offers nothing.
  w.controls().output_directory->setText(QString::fromStdString(dir_ / "out"));
  // The folder exists, so only the empty file list can be keeping the button hidden.
  std::filesystem::create_directories(dir_ / "out");
  Next();
  Next();
  Next();
  ASSERT_EQ(Page(), P::kStatusPage);
  EXPECT_TRUE(button->isHidden());

  window_.reset();
  RunThree();
  button = window_->controls().status->OpenFolderButton();
  EXPECT_FALSE(button->isHidden());
  button->click();
  ASSERT_EQ(opened_urls_.size(), 1);
  EXPECT_EQ(opened_urls_[0], QUrl::fromLocalFile(QString::fromStdString(dir_ / "out")));

  // The next run hides it until it ends; an output folder that never came to be is not offered.
  window_->controls().output_directory->setText(QString::fromStdString(dir_ / "elsewhere"));
  // The engine cannot start, so the rerun ends without creating the new folder and the button is
  // not shown again.
  engine_->FailOn("CreateEngineHost", "the engine is not installed");
  // Back then Next starts the run again from the page before the status page.
  Back();
  Next();
  EXPECT_TRUE(button->isHidden());
}

TEST_F(WizardTest, EmptyOutputFolderNamesTheOutputInTheError) {
  MainWindow& w = Open();
  w.controls().output_directory->clear();
  const std::string file = dir_.WriteFile("in/plan.dwg");
  w.controls().files_panel->AddDroppedFiles({file});
  Next();
  Next();
  Next();
  ASSERT_EQ(Page(), P::kStatusPage);
  // The empty folder is reported once, for the one file, with the reason and the page where it can
  // be fixed.
  ASSERT_EQ(errors_.size(), 1);
  EXPECT_EQ(errors_[0].toStdString(),
            "Unable to create directory \"\" for plan.dwg: the Output Directory is empty; choose "
            "an output folder on the first page");
}

TEST_F(WizardTest, CtrlVPastesAsTheMenuDoes) {
  MainWindow& w = Open();
  const std::string x = dir_.WriteFile("p/x.dwg");
  // The clipboard takes ownership of this object, so it is not deleted here.
  auto* copied = new QMimeData;
  // The copied-files data is the word "copy", a newline, then the encoded file URL.
  copied->setData(kCopiedFilesFormat,
                  "copy\n" + QUrl::fromLocalFile(QString::fromStdString(x)).toEncoded());
  QApplication::clipboard()->setMimeData(copied);
  FilesPanelTree* view = w.controls().files_panel->View();
  QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
  EXPECT_TRUE(w.SelectedFiles().HasKey(x));
  EXPECT_EQ(w.controls().files_panel->CountLabel()->text(), "1 Files Selected");

  // Text that names no file pastes nothing and reports nothing.
  QApplication::clipboard()->setText("just words");
  QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
  // The count is still 1: the earlier paste stays and nothing is added.
  EXPECT_EQ(w.SelectedFiles().KeyCount(), 1);
  EXPECT_TRUE(errors_.isEmpty());
}

TEST(DroppedPaths, TheFormatsOfLinuxApplications) {
  test::TempDir dir;
  const std::string real = dir.WriteFile("d/plan one.dwg");
  const QString real_q = QString::fromStdString(real);
  // The data is the text's UTF-16 code units as raw bytes, two per unit, so the byte count is
  // size() * 2.
  auto moz_url = [](const QString& text) {
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  };
  struct Case {
    const char* what;
    const char* format;
    QByteArray data;
    std::vector<std::string> paths;
  };
  // The https line in the URI list and the web link are ignored because they are not local files;
  // a path in plain text counts only if the file exists.
  const Case cases[] = {
      {"file manager", "text/uri-list",
       QUrl::fromLocalFile(real_q).toEncoded() + "\r\nhttps://host/x.dwg\r\n", {real}},
      {"copied files", kCopiedFilesFormat, "copy\n" + QUrl::fromLocalFile(real_q).toEncoded(),
       {real}},
      {"browser download", kMozUrlFormat,
       moz_url(QUrl::fromLocalFile(real_q).toString() + "\nplan one.dwg\n"), {real}},
      {"web link", kMozUrlFormat, moz_url("https://host/x.dwg\nx\n"), {}},
      {"text with a file URL", "text/plain",
       QUrl::fromLocalFile(real_q).toEncoded() + "\n", {real}},
      {"text with an existing path", "text/plain", real_q.toUtf8() + "\n", {real}},
      {"text with a missing path", "text/plain", "/no/such/plan.dwg", {}},
      {"prose", "text/plain", "a plan to convert", {}},
  };
  for (const auto& c : cases) {
    QMimeData data;
    data.setData(c.format, c.data);
    EXPECT_EQ(DroppedPaths(&data), c.paths) << c.what;
    // HasFileList must agree with DroppedPaths: it is true exactly when some path comes out.
    EXPECT_EQ(HasFileList(&data), !c.paths.empty()) << c.what;
  }
}

TEST_F(WizardTest, DropFromABrowsersDownloadList) {
  MainWindow& w = Open();
  const std::string file = dir_.WriteFile("Downloads/site.dwg");
  const QString url = QUrl::fromLocalFile(QString::fromStdString(file)).toString();
  QMimeData data;
  data.setData(kMozUrlFormat,
               QByteArray(reinterpret_cast<const char*>((url + "\nsite.dwg").utf16()),
                          (url.size() + 9) * 2));
  QWidget* target = w.controls().files_panel->View()->viewport();
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  // The drag must be accepted on enter for a drop to follow; the drop then adds the file.
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_TRUE(w.SelectedFiles().HasKey(file));
}

TEST_F(WizardTest, HeaderTextsFollowTheHeadersOwnColours) {
  MainWindow& w = Open();
  WizardWidget* wizard = w.Wizard();
  struct Case {
    const char* name;
    QColor window, base, text;
  };
  // Light and dark application palettes, each setting the Window, Base and text colours a theme
  // would.
  const Case cases[] = {
      {"light", QColor(0xef, 0xef, 0xef), Qt::white, Qt::black},
      {"dark", QColor(0x35, 0x35, 0x35), QColor(0x2a, 0x2a, 0x2a), QColor(0xf0, 0xf0, 0xf0)},
  };
  const QPalette before = QApplication::palette();
  for (const auto& c : cases) {
    // As a dark theme does: the application's palette.
    QPalette palette = before;
    palette.setColor(QPalette::Window, c.window);
    palette.setColor(QPalette::Base, c.base);
    palette.setColor(QPalette::Text, c.text);
    palette.setColor(QPalette::WindowText, c.text);
    QApplication::setPalette(palette);
    QCoreApplication::processEvents();
    for (int page : {P::kFormatsPage, P::kFilesPage}) {
      wizard->SetActivePage(page);
      // The band's colour behind the subtitle, grabbed, against the subtitle's text colour.
      QLabel* subtitle = wizard->SubtitleLabel();
      const QImage band = wizard->Header()->grab().toImage();
      // Samples the grabbed header 2 pixels inside the subtitle's right edge, on its middle row,
      // and takes that as the band's colour behind the text.
      const QColor behind = band.pixelColor(subtitle->geometry().right() - 2,
                                            subtitle->geometry().center().y());
      const QColor ink = subtitle->palette().color(subtitle->foregroundRole());
      // Lightness runs from 0 to 1, so the ink and the band must differ by more than half the
      // scale.
      const double contrast = std::abs(behind.lightnessF() - ink.lightnessF());
      EXPECT_GT(contrast, 0.5) << c.name << " page " << page << ": " << ink.name().toStdString()
                               << " on " << behind.name().toStdString();
    }
  }
  // Restores the palette so later tests start with the application's own colours. A failed EXPECT
  // does not skip this line.
  QApplication::setPalette(before);
}

// Every visible control of every page at the window's smallest size, and at its usual one: no
// two of them overlap, and none is squeezed below the size its text needs.
TEST_F(WizardTest, NothingOverlapsAtTheSmallestWindow) {
  MainWindow& w = Open();
  EXPECT_FALSE(w.windowIcon().isNull());
  w.controls().source_layout->SetItemIndex(2);  // shows the layout number too
  const QSize smallest = w.minimumSize();
  EXPECT_GT(smallest.width(), 0);
  auto check = [&w](const std::string& where) {
    // Leaves are scroll areas, spin boxes (whose inner parts are not descended into) and childless
    // widgets, each with a rectangle mapped to window coordinates.
    std::vector<std::pair<QWidget*, QRect>> leaves;
    std::function<void(QWidget*)> collect = [&](QWidget* widget) {
      const bool leaf = qobject_cast<QAbstractScrollArea*>(widget) != nullptr ||
                        qobject_cast<QAbstractSpinBox*>(widget) != nullptr ||
                        widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty();
      if (leaf) {
        leaves.emplace_back(widget, QRect(widget->mapTo(&w, QPoint(0, 0)), widget->size()));
        return;
      }
      for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Hidden widgets and their subtrees are left out, so controls of other pages do not count.
        if (child->isVisible()) collect(child);
      }
    };
    collect(&w);
    ASSERT_GT(leaves.size(), 3u) << where;
    for (size_t i = 0; i < leaves.size(); ++i) {
      QWidget* a = leaves[i].first;
      const auto* label = qobject_cast<QLabel*>(a);
      // Only buttons and non-wrapping labels are checked for width, since a wrapping label can fit
      // its text onto more lines.
      if (qobject_cast<QAbstractButton*>(a) != nullptr || (label && !label->wordWrap())) {
        EXPECT_GE(a->width(), a->minimumSizeHint().width())
            << where << ": " << a->metaObject()->className() << " squeezed: " << a->width() << " < " << a->minimumSizeHint().width();
      }
      for (size_t j = i + 1; j < leaves.size(); ++j) {
        QWidget* b = leaves[j].first;
        // Every pair of leaves is compared once, and any overlap reports the class and object
        // names of both.
        EXPECT_TRUE(leaves[i].second.intersected(leaves[j].second).isEmpty())
            << where << ": " << a->metaObject()->className() << " '"
            << a->objectName().toStdString() << "' and " << b->metaObject()->className() << " '"
            << b->objectName().toStdString() << "'";
      }
    }
  };
  // Both the minimum size and the designed client size are checked.
  for (const QSize size : {smallest, QSize(MainWindow::kClientWidth, MainWindow::kClientHeight)}) {
    w.resize(size);
    const std::string at = std::to_string(size.width()) + "x" + std::to_string(size.height());
    for (int page : {P::kFormatsPage, P::kSupportPage, P::kFilesPage, P::kStatusPage}) {
      w.Wizard()->SetActivePage(page);
      QCoreApplication::processEvents();
      check(at + " page " + std::to_string(page + 1));
    }
    // The options page is checked once per target. The support page is visited first, so the
    // options page is entered again after each change.
    for (int target : {0, 2, 3, 4}) {
      w.controls().target_format->SetItemIndex(target);
      w.Wizard()->SetActivePage(P::kSupportPage);
      w.Wizard()->SetActivePage(P::kOptionsPage);
      QCoreApplication::processEvents();
      check(at + " page 3, target " + std::to_string(target));
    }
  }
}

}  // namespace
}  // namespace vz::gui
