/*
 * Shows the selection model's node tree in a Qt tree view and turns drops, pastes, the Delete key,
 * the Remove button and the context menu into changes of that model. FilesPanelItemModel exposes
 * PanelNode pointers as model indexes, with the root as the invalid index. FilesPanelTree turns
 * drag, drop and key events into callbacks. FilesPanel wires those callbacks and passes every
 * change through Change, which resets the model and then restores expansion, selection and the
 * count text. Every user action runs inside RunGuarded.
 */
#include "app/gui/files_panel_view.h"

#include <QApplication>
#include <QClipboard>
#include <QDragMoveEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QVBoxLayout>

#include "app/gui/dropped_paths.h"
#include "app/gui/error_box_application.h"

namespace vz::gui {

using selection::PanelNode;

// Proposed Move with Copy|Move possible gives Copy; proposed Link with Link allowed gives Link;
// only Move possible gives IgnoreAction.
Qt::DropAction ChooseDropAction(Qt::DropAction proposed, Qt::DropActions possible) {
  if ((proposed == Qt::CopyAction || proposed == Qt::LinkAction) && (possible & proposed)) {
    return proposed;
  }
  if (possible & Qt::CopyAction) return Qt::CopyAction;
  if (possible & Qt::LinkAction) return Qt::LinkAction;
  return Qt::IgnoreAction;
}

FilesPanelItemModel::FilesPanelItemModel(const selection::FilesPanelModel& panel,
                                         std::vector<QIcon> icons, QObject* parent)
    : QAbstractItemModel(parent), panel_(panel), icons_(std::move(icons)) {}

// An index's internal pointer is the node itself; the invalid index stands for the root, which the
// view never shows as a row.
const PanelNode* FilesPanelItemModel::NodeAt(const QModelIndex& index) const {
  return index.isValid() ? static_cast<const PanelNode*>(index.internalPointer()) : &panel_.Root();
}

QModelIndex FilesPanelItemModel::IndexOf(const PanelNode* node) const {
  // Mapping the root to the invalid index makes it the parent of the top-level rows.
  if (node == nullptr || node == &panel_.Root()) return {};
  return createIndex(node->Row(), 0, const_cast<PanelNode*>(node));
}

QModelIndex FilesPanelItemModel::index(int row, int column, const QModelIndex& parent) const {
  const PanelNode* node = NodeAt(parent);
  // Any column but 0 and any row out of range gives an invalid index; for example, row 3 of a node
  // with 3 children.
  if (column != 0 || row < 0 || row >= static_cast<int>(node->children.size())) return {};
  return createIndex(row, 0, node->children[row].get());
}

QModelIndex FilesPanelItemModel::parent(const QModelIndex& child) const {
  if (!child.isValid()) return {};
  return IndexOf(NodeAt(child)->parent);
}

int FilesPanelItemModel::rowCount(const QModelIndex& parent) const {
  // Only column 0 carries the tree, so an item in another column has no children.
  if (parent.column() > 0) return 0;
  return static_cast<int>(NodeAt(parent)->children.size());
}

QVariant FilesPanelItemModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const PanelNode* node = NodeAt(index);
  switch (role) {
    case Qt::DisplayRole:
      // The text is UTF-8 with an explicit size, so it need not be null-terminated.
      return QString::fromUtf8(node->text.data(), static_cast<qsizetype>(node->text.size()));
    case Qt::DecorationRole:
      // An icon number outside the icon list, such as -1, shows no icon.
      if (node->icon >= 0 && node->icon < static_cast<int>(icons_.size())) return icons_[node->icon];
      return {};
    case Qt::ToolTipRole:
      // Folders get no tooltip.
      if (node->IsFile()) return QString::fromUtf8(node->key.data(), static_cast<qsizetype>(node->key.size()));
      return {};
    default:
      return {};
  }
}

FilesPanelTree::FilesPanelTree(QWidget* parent) : QTreeView(parent) {
  setHeaderHidden(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setIndentation(19);
  setAcceptDrops(true);
  // The view never starts a drag itself; drops are judged by the overrides below.
  setDragDropMode(QAbstractItemView::DropOnly);
  setUniformRowHeights(true);
  // A long folder or file name keeps its start and its end; a file's tooltip has its path.
  setTextElideMode(Qt::ElideMiddle);
}

namespace {
// Takes a file list with the copy or link action, never move; anything else is refused.
bool AcceptFileDrop(QDropEvent* event) {
  const Qt::DropAction action = ChooseDropAction(event->proposedAction(), event->possibleActions());
  // Ignoring the event at drag-enter refuses the whole drag, both when the data is not a file list
  // and when neither copy nor link is allowed.
  if (!HasFileList(event->mimeData()) || action == Qt::IgnoreAction) {
    event->ignore();
    return false;
  }
  event->setDropAction(action);
  event->accept();
  return true;
}
}  // namespace

void FilesPanelTree::dragEnterEvent(QDragEnterEvent* event) { AcceptFileDrop(event); }

void FilesPanelTree::dragMoveEvent(QDragMoveEvent* event) { AcceptFileDrop(event); }

void FilesPanelTree::dropEvent(QDropEvent* event) {
  // The callback runs only after the drop is accepted; with no callback set, the drop is still
  // accepted and does nothing.
  if (AcceptFileDrop(event) && on_drop) on_drop(event->mimeData());
}

void FilesPanelTree::keyPressEvent(QKeyEvent* event) {
  // Delete and Paste are taken only when a callback is set; otherwise the tree view's default key
  // handling runs.
  if (event->key() == Qt::Key_Delete && on_delete_key) {
    on_delete_key();
    return;
  }
  if (event->matches(QKeySequence::Paste) && on_paste_key) {
    on_paste_key();
    return;
  }
  QTreeView::keyPressEvent(event);
}

FilesPanel::FilesPanel(selection::FilesPanelModel& panel, std::vector<QIcon> icons,
                       QWidget* parent)
    : QWidget(parent), panel_(panel) {
  auto* strip = new QWidget(this);
  strip->setObjectName("countStrip");
  strip->setMinimumHeight(24);  // grows with the font and the Remove button
  strip->setAutoFillBackground(true);
  strip->setBackgroundRole(QPalette::ToolTipBase);
  count_ = new QLabel(strip);
  count_->setForegroundRole(QPalette::ToolTipText);
  remove_button_ = new QPushButton(tr("Remove"), strip);
  remove_button_->setMinimumSize(107, 22);
  remove_button_->setIcon(QIcon::fromTheme(QStringLiteral("list-remove")));
  remove_button_->setToolTip(tr("Remove selected file(s) from list  - Del"));
  remove_button_->setAutoDefault(false);
  auto* strip_layout = new QHBoxLayout(strip);
  strip_layout->setContentsMargins(4, 1, 1, 1);
  strip_layout->addWidget(count_, 1);
  strip_layout->addWidget(remove_button_);

  // The item model reads panel_ by reference and holds node pointers, so every change of the node
  // tree must go through Change.
  items_ = new FilesPanelItemModel(panel_, std::move(icons), this);
  view_ = new FilesPanelTree(this);
  view_->setModel(items_);
  view_->setContextMenuPolicy(Qt::CustomContextMenu);

  menu_ = new QMenu(this);
  paste_ = menu_->addAction(tr("Paste From Clipboard"));
  remove_selected_ = menu_->addAction(tr("Remove Selected"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(strip);
  layout->addWidget(view_, 1);

  view_->on_drop = [this](const QMimeData* data) {
    RunGuarded([&] { AddDroppedFiles(DroppedPaths(data)); });
  };
  view_->on_delete_key = [this] { RunGuarded([this] { RemoveSelected(); }); };
  // Ctrl+V pastes as the menu's "Paste From Clipboard" does, when the clipboard has files.
  view_->on_paste_key = [this] {
    // Without a file list on the clipboard, Ctrl+V still goes no further than here, because the
    // callback is set.
    if (HasFileList(QApplication::clipboard()->mimeData())) {
      RunGuarded([this] { PasteFromClipboard(); });
    }
  };
  connect(remove_button_, &QPushButton::clicked, this,
          [this] { RunGuarded([this] { RemoveSelected(); }); });
  connect(remove_selected_, &QAction::triggered, this,
          [this] { RunGuarded([this] { RemoveSelected(); }); });
  connect(paste_, &QAction::triggered, this,
          [this] { RunGuarded([this] { PasteFromClipboard(); }); });
  connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // The click point is in viewport coordinates and is mapped to the screen before the menu pops
    // up.
    if (PrepareContextMenu()) menu_->popup(view_->viewport()->mapToGlobal(at));
  });
  connect(view_, &QTreeView::expanded, this, [this](const QModelIndex& index) {
    // The expansion state is written back to the model so that ApplyExpansion can restore it after
    // a reset.
    panel_.SetExpanded(*items_->NodeAt(index), true);
  });
  connect(view_, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
    panel_.SetExpanded(*items_->NodeAt(index), false);
  });
}

std::vector<const PanelNode*> FilesPanel::SelectedNodes() const {
  std::vector<const PanelNode*> nodes;
  for (const QModelIndex& index : view_->selectionModel()->selectedRows()) {
    nodes.push_back(items_->NodeAt(index));
  }
  return nodes;
}

void FilesPanel::ApplyExpansion() {
  for (const PanelNode* node : panel_.AllNodes()) {
    // A model reset leaves every item collapsed in the view, so each node with children gets its
    // stored state back.
    if (node->HasChildren()) view_->setExpanded(items_->IndexOf(node), node->expanded);
  }
}

void FilesPanel::Change(const std::function<void()>& change, bool keep_selection) {
  // The selection is captured as node pointers because the reset invalidates every model index.
  const std::vector<const PanelNode*> selected =
      keep_selection ? SelectedNodes() : std::vector<const PanelNode*>();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  items_->BeginChange();
  // The view and the cursor come back also when the change ends on an error.
  struct Done {
    FilesPanel& panel;
    const std::vector<const PanelNode*>& selected;
    ~Done() {
      // EndChange must come first, because expansion and selection need indexes into the new
      // model.
      panel.items_->EndChange();
      panel.ApplyExpansion();
      for (const PanelNode* node : selected) {
        panel.view_->selectionModel()->select(panel.items_->IndexOf(node),
                                              QItemSelectionModel::Select);
      }
      // The count text is refreshed after every change, including one that failed.
      panel.count_->setText(QString::fromUtf8(panel.panel_.CountText().c_str()));
      QApplication::restoreOverrideCursor();
    }
  } done{*this, selected};
  change();
}

void FilesPanel::AddDroppedFiles(const std::vector<std::string>& paths) {
  Change([&] { panel_.AddDroppedFiles(paths); }, true);
}

void FilesPanel::PasteFromClipboard() {
  // The clipboard is read before the reset begins.
  const std::vector<std::string> paths = DroppedPaths(QApplication::clipboard()->mimeData());
  Change([&] { panel_.PasteFiles(paths); }, true);
}

void FilesPanel::RemoveSelected() {
  const std::vector<const PanelNode*> selected = SelectedNodes();
  // With nothing selected there is no reset and no wait cursor.
  if (selected.empty()) return;
  // The selection is not restored here: the selected nodes are the ones being removed.
  Change([&] { panel_.RemoveNodes(selected); }, false);
}

bool FilesPanel::PrepareContextMenu() {
  paste_->setVisible(true);
  // Paste is always made visible, so the result is always true.
  paste_->setEnabled(HasFileList(QApplication::clipboard()->mimeData()));
  remove_selected_->setVisible(!view_->selectionModel()->selectedRows().isEmpty());
  return paste_->isVisible() || remove_selected_->isVisible();
}

}  // namespace vz::gui
