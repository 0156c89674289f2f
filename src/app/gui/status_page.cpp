#include "app/gui/status_page.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

namespace vz::gui {

namespace {
QString Text(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
}  // namespace

StatusPage::StatusPage(QWidget* parent) : QWidget(parent) {
  list_ = new QTreeWidget(this);
  list_->setObjectName("conversionList");
  list_->setColumnCount(2);
  list_->setHeaderLabels({tr("File Names"), tr("State")});
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setColumnWidth(0, 400);

  panel_ = new QWidget(this);
  panel_->setFixedHeight(30);
  auto* caption = new QLabel(tr("Conversion Progress"), panel_);
  progress_ = new QProgressBar(panel_);
  progress_->setMaximumWidth(637);
  progress_->setTextVisible(false);
  progress_->setValue(progress_->minimum());
  auto* panel_layout = new QHBoxLayout(panel_);
  panel_layout->setContentsMargins(8, 2, 8, 2);
  panel_layout->addWidget(caption);
  panel_layout->addWidget(progress_, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 4);
  layout->setSpacing(4);
  layout->addWidget(list_, 1);
  layout->addWidget(panel_);
}

void StatusPage::ClearRows() {
  list_->clear();
  const int panel_width = panel_->width() > 0 ? panel_->width() : width();
  list_->setColumnWidth(0, std::max(100, panel_width - 78));
  list_->setColumnWidth(1, 70);
}

void StatusPage::BeginUpdate() {
  if (update_depth_++ == 0) list_->setUpdatesEnabled(false);
}

void StatusPage::EndUpdate() {
  if (update_depth_ > 0 && --update_depth_ == 0) list_->setUpdatesEnabled(true);
}

void StatusPage::SetBusyCursor(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

void StatusPage::AddRow(const std::string& source) {
  new QTreeWidgetItem(list_, {Text(source), QString()});
}

void StatusPage::SetRowState(int row, const std::string& state) {
  if (QTreeWidgetItem* item = list_->topLevelItem(row)) {
    item->setText(1, Text(state));
    item->setToolTip(1, Text(state));  // the narrow column cuts an error message short
  }
}

void StatusPage::SetRowCause(int row, const std::string& cause) {
  // The state's tooltip shows the state and, below it, the cause behind an error.
  if (QTreeWidgetItem* item = list_->topLevelItem(row)) {
    item->setToolTip(1, item->text(1) + QStringLiteral("\n") + Text(cause));
  }
}

void StatusPage::MakeRowCurrent(int row) {
  QTreeWidgetItem* item = list_->topLevelItem(row);
  if (item == nullptr) return;
  list_->setCurrentItem(item);
  list_->scrollToItem(item);
  list_->setFocus();
}

void StatusPage::SetProgressRange(int minimum, int maximum) {
  progress_->setRange(minimum, maximum);
  progress_->setValue(minimum);
}

void StatusPage::StepProgress() { progress_->setValue(progress_->value() + 1); }

void StatusPage::SetProgressPosition(int position) {
  // Below the range the bar shows empty, as at position 0 of a range starting at 1.
  if (position < progress_->minimum()) {
    progress_->reset();
  } else {
    progress_->setValue(position);
  }
}

void StatusPage::SetStatusLine(const std::string& text) {
  if (set_status_line) set_status_line(Text(text));
}

void StatusPage::ShowMessage(const std::string& text) {
  if (show_message) show_message(Text(text));
}

void StatusPage::ProcessPendingMessages() { QCoreApplication::processEvents(); }

}  // namespace vz::gui
