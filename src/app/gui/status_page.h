// The status page: the conversion list ("File Names", "State"), the progress bar, and through
// the wizard header the status line. It is the run's view.
#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QTreeWidget>
#include <QWidget>
#include <functional>

#include "convert/conversion_view.h"

namespace vz::gui {

class StatusPage : public QWidget, public convert::ConversionView {
  Q_OBJECT

 public:
  explicit StatusPage(QWidget* parent = nullptr);

  // Where the status line and message boxes go (the wizard header, a modal box).
  std::function<void(const QString&)> set_status_line;
  std::function<void(const QString&)> show_message;

  // Opens a folder in the desktop's file manager (QDesktopServices by default).
  std::function<void(const QUrl&)> open_url;

  QTreeWidget* List() const { return list_; }
  QPushButton* OpenFolderButton() const { return open_folder_; }
  // "path<TAB>state" of every selected row, in row order, one a line.
  QString SelectedRowsText() const;
  // After a run: offers the output folder when it exists; before one, hides the offer.
  void ShowOutputFolder(const QString& folder);
  QProgressBar* Progress() const { return progress_; }
  QWidget* ProgressPanel() const { return panel_; }

  void ClearRows() override;
  void BeginUpdate() override;
  void EndUpdate() override;
  void SetBusyCursor(bool busy) override;
  void AddRow(const std::string& source) override;
  void SetRowState(int row, const std::string& state) override;
  void SetRowCause(int row, const std::string& cause) override;
  void MakeRowCurrent(int row) override;
  void SetProgressRange(int minimum, int maximum) override;
  void StepProgress() override;
  void SetProgressPosition(int position) override;
  void SetStatusLine(const std::string& text) override;
  void ShowMessage(const std::string& text) override;
  void ProcessPendingMessages() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FitFileNamesColumn();

  QTreeWidget* list_;
  QWidget* panel_;
  QProgressBar* progress_;
  QPushButton* open_folder_;
  QString output_folder_;
  int update_depth_ = 0;
  bool busy_ = false;
};

}  // namespace vz::gui
