/*
 * Shows the whole file system from the root as a read-only tree, filtered to folders and to files
 * whose extension fits a mask, with tri-state check marks and drags out but no drops in.
 * ExplorerFilterProxy sits between a QFileSystemModel and the view: it hides rows, adds tooltips
 * and keeps marks in marks_, where a path with no entry takes its mark from its nearest marked
 * ancestor. Setting a mark drops the marks stored beneath it and recomputes the marks of the
 * parents upward. Reset builds a fresh model and proxy each time; BrowseTo expands down to a path
 * and keeps it centred while folders load, until a mouse or key press.
 */
#include "app/gui/explorer_tree.h"

#include <QDir>
#include <QDragMoveEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QTimer>

#include "app/gui/file_icons.h"
#include "paths/path_style.h"
#include "selection/extension_mask.h"

namespace vz::gui {

namespace {
// "/a/b" gives "/a", "/a" gives "/", and "/", "" or a name without a slash give empty, which ends
// the upward walks.
QString ParentPath(const QString& path) {
  if (path == QStringLiteral("/") || path.isEmpty()) return {};
  const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
  if (cut < 0) return {};
  return cut == 0 ? QStringLiteral("/") : path.left(cut);
}
}  // namespace

ExplorerFilterProxy::ExplorerFilterProxy(const std::string& mask, QObject* parent)
    : QSortFilterProxyModel(parent), mask_(mask) {}

bool ExplorerFilterProxy::filterAcceptsRow(int source_row,
                                           const QModelIndex& source_parent) const {
  // The source model is the QFileSystemModel that Reset installs.
  const auto* files = static_cast<const QFileSystemModel*>(sourceModel());
  const QModelIndex index = files->index(source_row, 0, source_parent);
  // The name as file system bytes, the form that PathStyle and the mask take.
  const QByteArray name = QFile::encodeName(files->fileName(index));
  const std::string_view extension =
      paths::PathStyle::Native().Extension(std::string_view(name.constData(), name.size()));
  // Archives show as folders in some file managers; they are never drawings.
  if (paths::EqualsIgnoringCase(extension, ".zip")) return false;
  // Hidden folders (a leading dot) hold settings and caches, not drawings to pick.
  if (files->isDir(index)) return !name.startsWith('.');
  return selection::ExtensionInMask(extension, mask_);
}

QString ExplorerFilterProxy::FilePath(const QModelIndex& index) const {
  return static_cast<const QFileSystemModel*>(sourceModel())->filePath(mapToSource(index));
}

Qt::ItemFlags ExplorerFilterProxy::flags(const QModelIndex& index) const {
  // No item takes drops; column 0 gets a check box.
  Qt::ItemFlags f = QSortFilterProxyModel::flags(index) & ~Qt::ItemIsDropEnabled;
  if (index.column() == 0) f |= Qt::ItemIsUserCheckable;
  return f;
}

Qt::DropActions ExplorerFilterProxy::supportedDragActions() const {
  return Qt::CopyAction | Qt::LinkAction;
}

Qt::CheckState ExplorerFilterProxy::MarkOf(const QString& path) const {
  // A stored mark wins. Otherwise the nearest marked ancestor decides, and only Checked passes
  // down: with {"/home": Checked}, "/home/u/a.dwg" is Checked; with "/home" PartiallyChecked it is
  // Unchecked.
  if (auto it = marks_.find(path); it != marks_.end()) return *it;
  for (QString p = ParentPath(path); !p.isEmpty(); p = ParentPath(p)) {
    if (auto it = marks_.find(p); it != marks_.end()) {
      return *it == Qt::Checked ? Qt::Checked : Qt::Unchecked;
    }
  }
  return Qt::Unchecked;
}

QVariant ExplorerFilterProxy::data(const QModelIndex& index, int role) const {
  if (role == Qt::CheckStateRole && index.column() == 0) return MarkOf(FilePath(index));
  // A long name is elided in the middle; its tooltip shows the whole path.
  if (role == Qt::ToolTipRole && index.column() == 0) return FilePath(index);
  return QSortFilterProxyModel::data(index, role);
}

// Gives every listed child of parent its present mark, before parent's own mark changes.
void ExplorerFilterProxy::Materialize(const QModelIndex& parent) {
  // Only rows the proxy lists count, that is, loaded rows that pass the filter.
  for (int row = 0; row < rowCount(parent); ++row) {
    const QString path = FilePath(index(row, 0, parent));
    marks_[path] = MarkOf(path);
  }
}

void ExplorerFilterProxy::UpdateParentMark(const QModelIndex& parent) {
  if (!parent.isValid()) return;
  int checked = 0;
  int unchecked = 0;
  const int rows = rowCount(parent);
  for (int row = 0; row < rows; ++row) {
    const Qt::CheckState mark = MarkOf(FilePath(index(row, 0, parent)));
    checked += mark == Qt::Checked;
    unchecked += mark == Qt::Unchecked;
  }
  // With 3 rows: 3 checked gives Checked, 3 unchecked gives Unchecked, anything else gives
  // PartiallyChecked. A parent with no listed rows comes out Checked.
  const Qt::CheckState mark = checked == rows     ? Qt::Checked
                              : unchecked == rows ? Qt::Unchecked
                                                  : Qt::PartiallyChecked;
  const QString path = FilePath(parent);
  // Stops when this mark is already stored; a mark that is equal but only inherited is still
  // written out.
  if (MarkOf(path) == mark && marks_.contains(path)) return;
  // Pins parent and its siblings to their present marks before the recursive call below may change
  // the mark of their common parent, which they would otherwise inherit.
  Materialize(parent.parent());
  marks_[path] = mark;
  emit dataChanged(parent, parent, {Qt::CheckStateRole});
  UpdateParentMark(parent.parent());
}

bool ExplorerFilterProxy::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::CheckStateRole || index.column() != 0) {
    return QSortFilterProxyModel::setData(index, value, role);
  }
  const QString path = FilePath(index);
  // The changed item's siblings get stored marks, so that the parent's recomputed mark does not
  // flow into them.
  Materialize(index.parent());
  // The items below follow the new mark.
  const QString prefix = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
  for (auto it = marks_.begin(); it != marks_.end();) {
    // erase returns the next iterator, so the loop goes on from there.
    it = it.key().startsWith(prefix) ? marks_.erase(it) : std::next(it);
  }
  marks_[path] = static_cast<Qt::CheckState>(value.toInt());
  emit dataChanged(index, index, {Qt::CheckStateRole});
  UpdateParentMark(index.parent());
  return true;
}

ExplorerTree::ExplorerTree(const std::string& mask, QWidget* parent)
    : QTreeView(parent), mask_(mask) {
  setHeaderHidden(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Drag only: items can be dragged out as copies or links, and the view takes no drops.
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragOnly);
  setDefaultDropAction(Qt::CopyAction);
  setAcceptDrops(false);
  setUniformRowHeights(true);
  setTextElideMode(Qt::ElideMiddle);
}

QIcon ThemeFileIcons::icon(IconType type) const {
  // Folders, drives and network places share the folder icon.
  if (type == Folder || type == Drive || type == Network) return FolderIcon();
  return QAbstractFileIconProvider::icon(type);
}

QIcon ThemeFileIcons::icon(const QFileInfo& info) const {
  if (info.isDir()) return FolderIcon();
  // Drawing icons are keyed by the upper-case suffix with a dot: "a.dwg" gives ".DWG".
  return DrawingIcon(QStringLiteral(".") + info.suffix().toUpper());
}

void ExplorerTree::Reset() {
  // Paints are off while the models are swapped, so no half-built tree is drawn.
  setUpdatesEnabled(false);
  QFileSystemModel* old_files = files_;
  ExplorerFilterProxy* old_proxy = proxy_;
  files_ = new QFileSystemModel(this);
  files_->setIconProvider(&icons_);
  files_->setReadOnly(true);
  // Hidden and system entries reach the proxy, which hides dot folders but keeps hidden files that
  // fit the mask.
  files_->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System |
                    QDir::AllDirs);
  proxy_ = new ExplorerFilterProxy(mask_, this);
  proxy_->setSourceModel(files_);
  files_->setRootPath(QStringLiteral("/"));
  setModel(proxy_);
  for (int column = 1; column < proxy_->columnCount(); ++column) hideColumn(column);
  // Several items can be chosen together, among siblings only.
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    // Rows are kept only among siblings of the current item. The select call here emits
    // selectionChanged again, and that second pass finds nothing to deselect.
    const QModelIndex parent = currentIndex().parent();
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
      if (index.parent() != parent) {
        selectionModel()->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
      }
    }
  });
  // The old models are freed later, after setModel has moved the view off them.
  if (old_proxy != nullptr) old_proxy->deleteLater();
  if (old_files != nullptr) old_files->deleteLater();
  // Folders list in the background and sort after; the browsed-to folder is kept in view until
  // the user takes over.
  auto keep_in_view = [this] {
    // A zero-delay timer lets the model finish its sort or layout before the scroll.
    QTimer::singleShot(0, this, [this] {
      if (!scroll_target_.isEmpty()) scrollTo(IndexOf(scroll_target_), PositionAtCenter);
    });
  };
  connect(files_, &QFileSystemModel::directoryLoaded, this, keep_in_view);
  connect(proxy_, &QAbstractItemModel::layoutChanged, this, keep_in_view);
  connect(proxy_, &QAbstractItemModel::rowsInserted, this, keep_in_view);
  // Runs on each Reset; folders may not be listed yet, and ExpandDownTo stops at the first one
  // that is missing.
  expand(IndexOf(QStringLiteral("/")));
  ExpandDownTo(QDir::homePath());
  setUpdatesEnabled(true);
}

QModelIndex ExplorerTree::IndexOf(const QString& path) const {
  if (proxy_ == nullptr) return {};
  return proxy_->mapFromSource(files_->index(path));
}

void ExplorerTree::ExpandDownTo(const QString& path) {
  QStringList chain;
  // "/home/u" gives the chain "/", "/home", "/home/u", root first.
  for (QString p = path; !p.isEmpty(); p = ParentPath(p)) chain.prepend(p);
  for (const QString& p : chain) {
    const QModelIndex index = IndexOf(p);
    // Stops at the first level the model has not listed yet or the proxy hides.
    if (!index.isValid()) return;
    expand(index);
  }
}

void ExplorerTree::BrowseTo(const QString& path) {
  // Does nothing before the first Reset or for a path that does not exist.
  if (proxy_ == nullptr || path.isEmpty() || !QFileInfo::exists(path)) return;
  const QString clean = QDir::cleanPath(path);
  ExpandDownTo(clean);
  const QModelIndex index = IndexOf(clean);
  if (!index.isValid()) return;
  setCurrentIndex(index);
  // Kept centred by the keep_in_view callbacks until a mouse or key press clears it.
  scroll_target_ = clean;
  scrollTo(index, PositionAtCenter);
  setFocus();
}

QString ExplorerTree::FocusedPath() const {
  const QModelIndex index = currentIndex();
  // Empty when there is no current item.
  return index.isValid() && proxy_ != nullptr ? proxy_->FilePath(index) : QString();
}

void ExplorerTree::mousePressEvent(QMouseEvent* event) {
  // Any click hands scrolling back to the user.
  scroll_target_.clear();
  QTreeView::mousePressEvent(event);
}

void ExplorerTree::keyPressEvent(QKeyEvent* event) {
  scroll_target_.clear();
  QTreeView::keyPressEvent(event);
}

void ExplorerTree::dragEnterEvent(QDragEnterEvent* event) {
  // Only its own drags may pass over it; nothing is ever dropped here.
  if (event->source() == this) {
    QTreeView::dragEnterEvent(event);
  } else {
    event->ignore();
  }
}

void ExplorerTree::dragMoveEvent(QDragMoveEvent* event) { event->ignore(); }

void ExplorerTree::dropEvent(QDropEvent* event) {
  // IgnoreAction tells the drag source that no copy or link took place.
  event->setDropAction(Qt::IgnoreAction);
  event->ignore();
}

}  // namespace vz::gui
