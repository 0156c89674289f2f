/*
 * Shows a conversion run as a two-column list of source paths and states, a progress bar and an
 * Open Output Folder button, and passes status lines and messages to callbacks its owner sets. The
 * run drives it through the view calls: ClearRows, then AddRow in source order, then SetRowState,
 * SetRowCause and MakeRowCurrent by row index, and progress calls. BeginUpdate and EndUpdate nest;
 * repainting stops at the outermost begin and the path column is refitted at the matching end. An
 * event filter on the list turns the Copy key into tab-separated text of the selected rows.
 */
#include "app/gui/status_page.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace vz::gui {

namespace {
// The full byte count is passed, so the text is not cut short at an embedded null byte.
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
  // Rows can be selected and copied; the run still makes one row current at a time.
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // A long path keeps its start and its file name.
  list_->setTextElideMode(Qt::ElideMiddle);
  // The user sizes both columns; the State column takes the rest of the row.
  list_->header()->setSectionResizeMode(QHeaderView::Interactive);
  list_->header()->setStretchLastSection(true);
  list_->setColumnWidth(0, 400);
  // Lets eventFilter see the list's key presses, so Copy yields the page's own row text.
  list_->installEventFilter(this);

  panel_ = new QWidget(this);
  panel_->setMinimumHeight(30);
  auto* caption = new QLabel(tr("Conversion Progress"), panel_);
  progress_ = new QProgressBar(panel_);
  progress_->setMaximumWidth(637);
  progress_->setTextVisible(false);
  progress_->setValue(progress_->minimum());
  open_folder_ = new QPushButton(tr("Open Output Folder"), panel_);
  open_folder_->setAutoDefault(false);
  open_folder_->hide();
  auto* panel_layout = new QHBoxLayout(panel_);
  panel_layout->setContentsMargins(8, 2, 8, 2);
  panel_layout->addWidget(caption);
  panel_layout->addWidget(progress_, 1);
  panel_layout->addWidget(open_folder_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 4);
  layout->setSpacing(4);
  layout->addWidget(list_, 1);
  layout->addWidget(panel_);

  // A caller-set open_url receives the folder URL in place of the desktop service.
  connect(open_folder_, &QPushButton::clicked, this, [this] {
    const QUrl url = QUrl::fromLocalFile(output_folder_);
    if (open_url) {
      open_url(url);
    } else {
      QDesktopServices::openUrl(url);
    }
  });
}

void StatusPage::ClearRows() {
  list_->clear();
  // Forgets the previous run's output folder and hides its button.
  ShowOutputFolder(QString());
  // Before the first layout the panel width can be 0, so the page's width is used. Example: a
  // width of 600 gives the paths 522 and the states 70; a narrow page still gives the paths at
  // least 100.
  const int panel_width = panel_->width() > 0 ? panel_->width() : width();
  list_->setColumnWidth(0, std::max(100, panel_width - 78));
  list_->setColumnWidth(1, 70);
}

// The paths take what they need, up to three fifths of the list; the states get the rest, so an
// error message is readable without its tooltip.
void StatusPage::FitFileNamesColumn() {
  // An empty list keeps the widths that ClearRows set.
  if (list_->topLevelItemCount() == 0) return;
  const QFontMetrics metrics(list_->font());
  // The header label is measured too, so the column is never narrower than its own title.
  int widest = metrics.horizontalAdvance(list_->headerItem()->text(0));
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    widest = std::max(widest, metrics.horizontalAdvance(list_->topLevelItem(i)->text(0)));
  }
  const int room = list_->viewport()->width() > 0 ? list_->viewport()->width() : width();
  // Example: widest 300 in an 800-wide viewport gives clamp(324, 100, 480) = 324; widest 700 gives
  // 480; a 120-wide viewport caps at max(100, 72) = 100.
  list_->setColumnWidth(0, std::clamp(widest + 24, 100, std::max(100, room * 3 / 5)));
}

void StatusPage::BeginUpdate() {
  // Only the outermost of nested BeginUpdate calls turns repainting off; inner ones just count.
  if (update_depth_++ == 0) list_->setUpdatesEnabled(false);
}

void StatusPage::EndUpdate() {
  // An EndUpdate with no open BeginUpdate is ignored; the fit and repaint happen once, when the
  // last pair closes.
  if (update_depth_ > 0 && --update_depth_ == 0) {
    FitFileNamesColumn();
    list_->setUpdatesEnabled(true);
  }
}

void StatusPage::SetBusyCursor(bool busy) {
  // Repeated calls with the same value do nothing, so each set override cursor is restored exactly
  // once.
  if (busy == busy_) return;
  busy_ = busy;
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

void StatusPage::AddRow(const std::string& source) {
  // Rows are appended, so a row's index is its AddRow order since the last ClearRows; the state
  // starts empty and the tooltip keeps the full path when the column elides it.
  auto* item = new QTreeWidgetItem(list_, {Text(source), QString()});
  item->setToolTip(0, Text(source));
}

void StatusPage::SetRowState(int row, const std::string& state) {
  // A row index outside the list is ignored.
  if (QTreeWidgetItem* item = list_->topLevelItem(row)) {
    item->setText(1, Text(state));
    item->setToolTip(1, Text(state));  // also when the user has narrowed the column
  }
}

void StatusPage::SetRowCause(int row, const std::string& cause) {
  // The state's tooltip shows the state and, below it, the cause behind an error.
  if (QTreeWidgetItem* item = list_->topLevelItem(row)) {
    // Built from the state text shown now, so call it after SetRowState. Example: state "Error"
    // and cause "file not found" give the tooltip "Error" over "file not found".
    item->setToolTip(1, item->text(1) + QStringLiteral("\n") + Text(cause));
  }
}

void StatusPage::MakeRowCurrent(int row) {
  QTreeWidgetItem* item = list_->topLevelItem(row);
  if (item == nullptr) return;
  // The user's selection is replaced by the current row.
  list_->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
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
    // reset() puts the bar before its minimum, which draws it empty.
    progress_->reset();
  } else {
    progress_->setValue(position);
  }
}

void StatusPage::SetStatusLine(const std::string& text) {
  // Does nothing when the owner has set no callback.
  if (set_status_line) set_status_line(Text(text));
}

void StatusPage::ShowMessage(const std::string& text) {
  if (show_message) show_message(Text(text));
}

// Lets the window repaint and take input while the run works on the GUI thread.
void StatusPage::ProcessPendingMessages() { QCoreApplication::processEvents(); }

QString StatusPage::SelectedRowsText() const {
  QString text;
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = list_->topLevelItem(i);
    if (!item->isSelected()) continue;
    // Example line: the path, a tab, then "Done" with surrounding spaces trimmed.
    text += item->text(0) + QLatin1Char('\t') + item->text(1).trimmed() + QLatin1Char('\n');
  }
  return text;
}

void StatusPage::ShowOutputFolder(const QString& folder) {
  // A relative folder is made absolute against the working directory; the button shows only if the
  // folder exists at this moment.
  output_folder_ = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
  open_folder_->setVisible(!output_folder_.isEmpty() && QDir(output_folder_).exists());
}

bool StatusPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
    const QString text = SelectedRowsText();
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
    // The Copy key is consumed even when nothing is selected, so the list's own copy never runs.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace vz::gui
