// The left panel of the files page: the file system from its root, showing folders and the
// files of the current input type, as a drag source of file URLs. Drops onto it are refused;
// its check boxes track three states and change nothing else.
#pragma once

#include <QAbstractFileIconProvider>
#include <QFileSystemModel>
#include <QHash>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <string>

namespace vz::gui {

// Folders always, ".zip" never, files when their extension passes the mask. The mask is read
// whenever a folder is listed; folders listed earlier keep what the earlier mask admitted.
class ExplorerFilterProxy : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  ExplorerFilterProxy(const std::string& mask, QObject* parent);

  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::DropActions supportedDragActions() const override;
  Qt::DropActions supportedDropActions() const override { return Qt::IgnoreAction; }

  QString FilePath(const QModelIndex& index) const;

 protected:
  bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;

 private:
  Qt::CheckState MarkOf(const QString& path) const;
  void Materialize(const QModelIndex& parent);
  void UpdateParentMark(const QModelIndex& parent);

  const std::string& mask_;
  // Marks set by the user; an item without one takes its nearest marked folder's.
  QHash<QString, Qt::CheckState> marks_;
};

// Icons of the desktop's icon theme: its folder icon, and each file type's icon by its MIME
// type, with Qt's own icons where the theme has none.
class ThemeFileIcons : public QAbstractFileIconProvider {
 public:
  QIcon icon(IconType type) const override;
  QIcon icon(const QFileInfo& info) const override;
};

class ExplorerTree : public QTreeView {
  Q_OBJECT

 public:
  ExplorerTree(const std::string& mask, QWidget* parent = nullptr);

  // Lists the file system afresh from its root and opens the home folder.
  void Reset();
  // Opens the path down to the folder, expands it, selects it and takes the focus. A path that
  // does not exist changes nothing.
  void BrowseTo(const QString& path);
  // The path of the focused item; empty when there is none.
  QString FocusedPath() const;
  bool IsListing() const { return proxy_ != nullptr; }
  QModelIndex IndexOf(const QString& path) const;
  ExplorerFilterProxy* Proxy() const { return proxy_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void ExpandDownTo(const QString& path);

  const std::string& mask_;
  ThemeFileIcons icons_;
  QFileSystemModel* files_ = nullptr;
  ExplorerFilterProxy* proxy_ = nullptr;
  QString scroll_target_;
};

}  // namespace vz::gui
