/*
 * Tests the files page of the wizard and the pieces under it: the explorer's filter proxy over a
 * QFileSystemModel, the choice of drop action, the decoding of dropped or copied file lists, and
 * the files panel filled by drops, paste and Delete. The free tests build their models over a
 * temporary directory and poll until the asynchronous listing is done. FilesPageTest uses the
 * WizardTest fixture's window, moves it to the files page with Next where a test needs that, and
 * reads results back from the window's selected-file set and the panel's count label.
 */
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <filesystem>

#include "app/gui/dropped_paths.h"
#include "app/gui/explorer_tree.h"
#include "app/gui/files_panel_view.h"
#include "wizard_fixture.h"

namespace vz::gui {
namespace {

using P = MainWindow::PageIndex;

// Waits until the file system model has listed folder.
bool WaitForListing(QFileSystemModel& files, const QString& folder, int rows) {
  QElapsedTimer timer;
  timer.start();
  // QFileSystemModel lists folders on a worker thread and delivers the rows through events, so the
  // loop processes events in 50 ms slices for at most five seconds. fetchMore starts the listing
  // of a folder the model has not fetched yet. The result is true once the folder has at least
  // rows children, and false on timeout.
  while (timer.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QModelIndex index = files.index(folder);
    if (files.canFetchMore(index)) files.fetchMore(index);
    if (files.rowCount(index) >= rows) return true;
  }
  return false;
}

// Sorted so that a comparison does not depend on the order in which the model listed the entries.
QStringList ShownNames(const ExplorerFilterProxy& proxy, const QModelIndex& folder) {
  QStringList names;
  for (int row = 0; row < proxy.rowCount(folder); ++row) {
    names << proxy.index(row, 0, folder).data().toString();
  }
  names.sort();
  return names;
}

TEST(ExplorerFilter, ShowsFoldersAndFilesOfTheMaskNeverZip) {
  test::TempDir dir;
  for (const char* name : {"a.dwg", "b.DXF", "c.dwf", "d.txt", "x.dw", "noext", "pack.ZIP"}) {
    dir.WriteFile(name);
  }
  // The directory ends up with eleven entries: seven files, the folders sub and drawings.zip, and
  // the hidden .cache and .config. The filter below includes Hidden, so WaitForListing waits for
  // all eleven, and it is the proxy, not the source model, that leaves the hidden ones out.
  std::filesystem::create_directories(dir / "sub");
  std::filesystem::create_directories(dir / "drawings.zip");
  std::filesystem::create_directories(dir / ".cache");  // hidden folders are not listed
  dir.WriteFile(".config/plan.dwg");
  const QString folder = QString::fromStdString(dir.path());

  struct Case {
    std::string mask;
    QStringList shown;
  };
  // Every case expects sub and x.dw and never shows d.txt, noext, pack.ZIP, drawings.zip or the
  // hidden folders. Matching ignores letter case, as b.DXF under "*.DWG;*.DXF" shows.
  const Case cases[] = {
      {"*.DWG;*.DXF", {"a.dwg", "b.DXF", "sub", "x.dw"}},
      {"*.DWF", {"c.dwf", "sub", "x.dw"}},  // ".DW" occurs in the mask
      {"*.DWG", {"a.dwg", "sub", "x.dw"}},
  };
  for (const auto& c : cases) {
    // A new model and proxy for each case, because the mask is given only to the proxy's
    // constructor.
    QFileSystemModel files;
    files.setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::AllDirs);
    files.setRootPath(folder);
    ExplorerFilterProxy proxy(c.mask, nullptr);
    proxy.setSourceModel(&files);
    ASSERT_TRUE(WaitForListing(files, folder, 11));
    const QModelIndex index = proxy.mapFromSource(files.index(folder));
    EXPECT_EQ(ShownNames(proxy, index), c.shown) << c.mask;
    // The proxy accepts no drops, either as a supported action or as an item flag on the folder.
    EXPECT_EQ(proxy.supportedDropActions(), Qt::IgnoreAction);
    EXPECT_FALSE(proxy.flags(index) & Qt::ItemIsDropEnabled);
  }
}

TEST(ExplorerFilter, DragCarriesFileUrlsAndChecksChangeOnlyMarks) {
  test::TempDir dir;
  dir.WriteFile("sub/a.dwg");
  dir.WriteFile("sub/b.dwg");
  dir.WriteFile("c.dwg");
  const QString folder = QString::fromStdString(dir.path());
  std::string mask = "*.DWG";
  QFileSystemModel files;
  files.setRootPath(folder);
  ExplorerFilterProxy proxy(mask, nullptr);
  proxy.setSourceModel(&files);
  // Both levels must be listed before any marks are set, or checking sub would have no children to
  // pass the mark on to.
  ASSERT_TRUE(WaitForListing(files, folder, 2));
  ASSERT_TRUE(WaitForListing(files, folder + "/sub", 2));

  const QModelIndex c = proxy.mapFromSource(files.index(folder + "/c.dwg"));
  // mimeData hands back a new object, which the unique_ptr frees when the test ends.
  std::unique_ptr<QMimeData> data(proxy.mimeData({c}));
  ASSERT_NE(data, nullptr);
  // The drag payload holds file URLs, and DroppedPaths turns them back into the local path.
  EXPECT_EQ(DroppedPaths(data.get()), std::vector<std::string>{dir / "c.dwg"});
  EXPECT_EQ(proxy.supportedDragActions(), Qt::CopyAction | Qt::LinkAction);

  const QModelIndex sub = proxy.mapFromSource(files.index(folder + "/sub"));
  const QModelIndex a = proxy.mapFromSource(files.index(folder + "/sub/a.dwg"));
  const QModelIndex top = proxy.mapFromSource(files.index(folder));
  // Marks spread both ways: checking sub checks a and b below it, and top becomes partially
  // checked because c is still unchecked.
  proxy.setData(sub, Qt::Checked, Qt::CheckStateRole);
  EXPECT_EQ(a.data(Qt::CheckStateRole).toInt(), Qt::Checked);  // marks follow into the folder
  EXPECT_EQ(top.data(Qt::CheckStateRole).toInt(), Qt::PartiallyChecked);
  proxy.setData(a, Qt::Unchecked, Qt::CheckStateRole);
  EXPECT_EQ(sub.data(Qt::CheckStateRole).toInt(), Qt::PartiallyChecked);
  // With c, a and b all checked, sub is Checked again, and so is top, whose shown children are sub
  // and c.
  proxy.setData(c, Qt::Checked, Qt::CheckStateRole);
  proxy.setData(a, Qt::Checked, Qt::CheckStateRole);
  EXPECT_EQ(sub.data(Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_EQ(top.data(Qt::CheckStateRole).toInt(), Qt::Checked);
}

TEST(FilesPanelDrops, CopyOrLinkNeverMove) {
  struct Case {
    Qt::DropAction proposed;
    Qt::DropActions possible;
    Qt::DropAction chosen;
  };
  // A proposed move becomes a copy when copying is possible, otherwise a link, and otherwise the
  // drop is ignored. A proposed copy or link stands when it is allowed.
  const Case cases[] = {
      {Qt::MoveAction, Qt::CopyAction | Qt::MoveAction, Qt::CopyAction},
      {Qt::MoveAction, Qt::MoveAction | Qt::LinkAction, Qt::LinkAction},
      {Qt::MoveAction, Qt::MoveAction, Qt::IgnoreAction},
      {Qt::LinkAction, Qt::CopyAction | Qt::LinkAction, Qt::LinkAction},
      {Qt::CopyAction, Qt::CopyAction | Qt::MoveAction, Qt::CopyAction},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChooseDropAction(c.proposed, c.possible), c.chosen)
        << int(c.proposed) << " " << int(c.possible);
  }
}

TEST(DroppedPaths, UriListAndCopiedFilesFormat) {
  QMimeData uri_list;
  // The https URL is not a local file, so only the two local paths come back, one of them a
  // folder.
  uri_list.setUrls({QUrl::fromLocalFile("/d/a b.dwg"), QUrl("https://host/x.dwg"),
                    QUrl::fromLocalFile("/d/sub")});
  EXPECT_EQ(DroppedPaths(&uri_list), (std::vector<std::string>{"/d/a b.dwg", "/d/sub"}));

  QMimeData copied;
  // In this format the first line names the operation and each further line is a percent-encoded
  // file URL. DroppedPaths skips the first line and decodes the rest.
  copied.setData(kCopiedFilesFormat, "cut\nfile:///d/%C3%BC.dxf\nfile:///d/x.dwg");
  EXPECT_TRUE(HasFileList(&copied));
  EXPECT_EQ(DroppedPaths(&copied), (std::vector<std::string>{"/d/ü.dxf", "/d/x.dwg"}));

  QMimeData text;
  // Plain text that looks like a path is not treated as a file list.
  text.setText("/d/x.dwg");
  EXPECT_FALSE(HasFileList(&text));
  EXPECT_TRUE(DroppedPaths(&text).empty());
}

class FilesPageTest : public WizardTest {
 protected:
  FilesPanel& Panel() { return *window_->controls().files_panel; }
  std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    // Restart and then Next walk the window's selected-file set; the keys are sorted so tests can
    // compare them against a fixed order.
    auto& set = window_->SelectedFiles();
    set.Restart();
    while (set.Next()) keys.push_back(set.CurrentKey());
    std::sort(keys.begin(), keys.end());
    return keys;
  }
  void Drop(const QStringList& paths, Qt::DropActions possible, Qt::DropAction proposed) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
    data.setUrls(urls);
    // As a real drag does: the drop goes to the widget that accepted the drag's entry.
    QDragEnterEvent enter(QPoint(10, 10), possible, &data, Qt::LeftButton, Qt::NoModifier);
    // The entry's outcome is recorded first, so a refused entry leaves last_drop_accepted_ false
    // and last_drop_action_ as the panel set it. The drop itself is sent only after an accepted
    // entry.
    enter.setDropAction(proposed);
    QCoreApplication::sendEvent(Panel().View()->viewport(), &enter);
    last_drop_accepted_ = enter.isAccepted();
    last_drop_action_ = enter.dropAction();
    if (!enter.isAccepted()) return;
    // Same data and proposed action as the entry; the recorded values are then overwritten with
    // the drop's own outcome.
    QDropEvent event(QPointF(10, 10), possible, &data, Qt::LeftButton, Qt::NoModifier);
    event.setDropAction(proposed);
    QCoreApplication::sendEvent(Panel().View()->viewport(), &event);
    last_drop_accepted_ = event.isAccepted();
    last_drop_action_ = event.dropAction();
  }
  // The outcome of the last Drop: whether the panel accepted it, and the action it settled on.
  bool last_drop_accepted_ = false;
  Qt::DropAction last_drop_action_ = Qt::IgnoreAction;
};

TEST_F(FilesPageTest, DropsAddFilesAndFoldersWithCopyNeverMove) {
  // Open and then Next twice reaches the files page.
  Open();
  Next();
  Next();
  ASSERT_EQ(Page(), P::kFilesPage);
  const QString a = QString::fromStdString(dir_.WriteFile("in/a.dwg"));
  dir_.WriteFile("in/deep/b.dwg");
  dir_.WriteFile("in/deep/c.dxf");  // the mask is "*.DWG" once page 2 has been active
  // With only Move possible the panel refuses the entry, so nothing reaches the selection.
  Drop({a}, Qt::MoveAction, Qt::MoveAction);
  EXPECT_FALSE(last_drop_accepted_);
  EXPECT_TRUE(Keys().empty());

  // a is dropped both by itself and inside in, yet it is counted once. deep/b.dwg comes in through
  // the folder's recursion, and deep/c.dxf is left out by the mask.
  Drop({a, QString::fromStdString(dir_ / "in")}, Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
  EXPECT_TRUE(last_drop_accepted_);
  EXPECT_EQ(last_drop_action_, Qt::CopyAction);
  EXPECT_EQ(Keys(), (std::vector<std::string>{dir_ / "in/a.dwg", dir_ / "in/deep/b.dwg"}));
  EXPECT_EQ(Panel().CountLabel()->text(), "2 Files Selected");
}

TEST_F(FilesPageTest, PasteContextMenuAndDelete) {
  Open();
  QApplication::clipboard()->clear();
  Panel().View()->clearSelection();
  // An empty panel with nothing to paste still offers the menu, its Paste greyed out.
  EXPECT_TRUE(Panel().PrepareContextMenu());
  EXPECT_TRUE(Panel().PasteAction()->isVisible());
  EXPECT_FALSE(Panel().PasteAction()->isEnabled());
  EXPECT_FALSE(Panel().RemoveAction()->isVisible());
  // Before any file has been added, the count label is empty rather than "0 Files Selected".
  EXPECT_EQ(Panel().CountLabel()->text(), "");

  dir_.WriteFile("p/x.dwg");
  dir_.WriteFile("p/q/r/y.dwg");
  auto* copied = new QMimeData;
  // The clipboard payload holds the operation line and the encoded URL of the folder p only; the
  // clipboard takes ownership of copied.
  copied->setData(kCopiedFilesFormat, QByteArray("copy\n") +
                                          QUrl::fromLocalFile(QString::fromStdString(dir_ / "p"))
                                              .toEncoded());
  QApplication::clipboard()->setMimeData(copied);
  EXPECT_TRUE(Panel().PrepareContextMenu());
  EXPECT_TRUE(Panel().PasteAction()->isEnabled());
  EXPECT_FALSE(Panel().RemoveAction()->isVisible());
  // Paste adds every matching file below p, however deep it lies.
  Panel().PasteAction()->trigger();
  EXPECT_EQ(Keys(), (std::vector<std::string>{dir_ / "p/q/r/y.dwg", dir_ / "p/x.dwg"}));
  // After a paste every folder of the panel is open.
  FilesPanelItemModel* items = Panel().ItemModel();
  int folders = 0;
  // Recursively visits every node that has children, which counts as a folder here, and requires
  // each one to be expanded.
  std::function<void(const QModelIndex&)> visit = [&](const QModelIndex& parent) {
    for (int row = 0; row < items->rowCount(parent); ++row) {
      const QModelIndex index = items->index(row, 0, parent);
      if (items->rowCount(index) > 0) {
        ++folders;
        EXPECT_TRUE(Panel().View()->isExpanded(index)) << index.data().toString().toStdString();
        visit(index);
      }
    }
  };
  visit(QModelIndex());
  // Four covers p, q and r plus at least one folder node of the temp directory's own path above p.
  EXPECT_GE(folders, 4);

  // Select the file x.dwg and press Del.
  const selection::PanelNode* x = nullptr;
  // A recursive search by display text; x.dwg occurs once in the panel, so the only match is kept.
  std::function<void(const QModelIndex&)> find = [&](const QModelIndex& parent) {
    for (int row = 0; row < items->rowCount(parent); ++row) {
      const QModelIndex index = items->index(row, 0, parent);
      if (index.data().toString() == "x.dwg") x = items->NodeAt(index);
      find(index);
    }
  };
  find(QModelIndex());
  ASSERT_NE(x, nullptr);
  Panel().View()->selectionModel()->select(items->IndexOf(x), QItemSelectionModel::Select);
  // Clearing the clipboard greys Paste out again, while the selected node makes Remove visible.
  QApplication::clipboard()->clear();
  EXPECT_TRUE(Panel().PrepareContextMenu());
  EXPECT_FALSE(Panel().PasteAction()->isEnabled());
  EXPECT_TRUE(Panel().RemoveAction()->isVisible());
  // Del removes the selected file from the set; y.dwg and its folders stay.
  QTest::keyClick(Panel().View(), Qt::Key_Delete);
  EXPECT_EQ(Keys(), std::vector<std::string>{dir_ / "p/q/r/y.dwg"});
  EXPECT_EQ(Panel().CountLabel()->text(), "1 Files Selected");
}

TEST_F(FilesPageTest, ExplorerBroughtToTheStoredFolderOnlyOnTheFirstShowing) {
  const std::string stored = dir_ / "drawings";
  std::filesystem::create_directories(stored + "/inner");
  // The settings text uses CRLF line endings; VetFocused under [Form2] holds the explorer's
  // focused folder.
  WriteSettings("[Form2]\r\nVetFocused=" + stored + "\r\n");
  MainWindow& w = Open();
  ExplorerTree* tree = w.controls().explorer;
  EXPECT_FALSE(tree->IsListing());  // nothing is listed before the files page shows
  Next();
  Next();
  ASSERT_EQ(Page(), P::kFilesPage);
  // On the first showing, the explorer moves to the stored folder and expands it.
  EXPECT_EQ(tree->FocusedPath().toStdString(), stored);
  EXPECT_TRUE(tree->isExpanded(tree->currentIndex()));
  // A child of the focused folder cannot join a selection of its parent's level.
  tree->selectionModel()->select(tree->IndexOf(QString::fromStdString(stored + "/inner")),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
  EXPECT_EQ(tree->selectionModel()->selectedRows().size(), 1);

  // The user moves the explorer elsewhere, and leaving and re-entering the page must not bring the
  // stored folder back.
  tree->setCurrentIndex(tree->IndexOf(QString::fromStdString(dir_.path())));
  Back();
  Next();
  EXPECT_EQ(tree->FocusedPath().toStdString(), dir_.path());
  // On quitting, this session's focused folder replaces the stored one in the settings.
  QuitAndClose();
  EXPECT_NE(ReadSettings().find("VetFocused=" + dir_.path() + "\r\n"), std::string::npos);
}

TEST_F(FilesPageTest, FocusedFolderWrittenBackWhenTheFilesPageWasNotShown) {
  // The stored folder does not exist, and the window never shows the files page, so the explorer
  // never lists anything.
  WriteSettings("[Form2]\r\nVetFocused=/no/such/folder\r\n");
  Open();
  QuitAndClose();
  // The value is written back unchanged rather than dropped or replaced.
  EXPECT_NE(ReadSettings().find("VetFocused=/no/such/folder\r\n"), std::string::npos);
}

}  // namespace
}  // namespace vz::gui
