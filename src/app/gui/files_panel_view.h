// The right panel of the files page: a header strip with the count text and "Remove", and a
// tree view over the files panel model that takes drops and pastes of file lists.
#pragma once

#include <QAbstractItemModel>
#include <QAction>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <functional>
#include <vector>

#include "selection/files_panel_model.h"

namespace vz::gui {

// The drop action a drop of files may take: copy or link, never move. IgnoreAction when the
// source allows neither.
Qt::DropAction ChooseDropAction(Qt::DropAction proposed, Qt::DropActions possible);

class FilesPanelItemModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  // icons: by the model's icon numbers.
  FilesPanelItemModel(const selection::FilesPanelModel& panel, std::vector<QIcon> icons,
                      QObject* parent);

  QModelIndex index(int row, int column, const QModelIndex& parent) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent) const override;
  int columnCount(const QModelIndex&) const override { return 1; }
  QVariant data(const QModelIndex& index, int role) const override;

  const selection::PanelNode* NodeAt(const QModelIndex& index) const;
  QModelIndex IndexOf(const selection::PanelNode* node) const;

  // Brackets a change of the node tree: the view reads it anew at the end.
  void BeginChange() { beginResetModel(); }
  void EndChange() { endResetModel(); }

 private:
  const selection::FilesPanelModel& panel_;
  std::vector<QIcon> icons_;
};

class FilesPanelTree : public QTreeView {
  Q_OBJECT

 public:
  explicit FilesPanelTree(QWidget* parent = nullptr);

  std::function<void(const QMimeData*)> on_drop;
  std::function<void()> on_delete_key;
  std::function<void()> on_paste_key;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

class FilesPanel : public QWidget {
  Q_OBJECT

 public:
  FilesPanel(selection::FilesPanelModel& panel, std::vector<QIcon> icons,
             QWidget* parent = nullptr);

  void AddDroppedFiles(const std::vector<std::string>& paths);
  // "Paste From Clipboard": the clipboard's file list, then every node expanded.
  void PasteFromClipboard();
  // "Remove" and "Remove Selected".
  void RemoveSelected();
  // Sets which context menu items show and which can be chosen; false when none shows.
  // "Paste From Clipboard" always shows (so an empty panel offers it too), greyed out while the
  // clipboard holds no file list; "Remove Selected" shows while something is selected.
  bool PrepareContextMenu();

  FilesPanelTree* View() const { return view_; }
  FilesPanelItemModel* ItemModel() const { return items_; }
  QLabel* CountLabel() const { return count_; }
  QPushButton* RemoveButton() const { return remove_button_; }
  QAction* PasteAction() const { return paste_; }
  QAction* RemoveAction() const { return remove_selected_; }
  QMenu* ContextMenu() const { return menu_; }
  std::vector<const selection::PanelNode*> SelectedNodes() const;

 private:
  void Change(const std::function<void()>& change, bool keep_selection);
  void ApplyExpansion();

  selection::FilesPanelModel& panel_;
  FilesPanelItemModel* items_;
  FilesPanelTree* view_;
  QLabel* count_;
  QPushButton* remove_button_;
  QMenu* menu_;
  QAction* paste_;
  QAction* remove_selected_;
};

}  // namespace vz::gui
