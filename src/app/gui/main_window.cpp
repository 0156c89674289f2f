/*
 * Builds the wizard window and its five pages, the handlers that steer between them, and the
 * saving of settings on close and on destruction. Activating a page drives the work. Entering the
 * support page sets the file mask and picks the options notebook page. The first entry to the
 * files page sizes the splitter and lists the explorer. Entering the status page runs the
 * conversion. StartConversion, Quit and closeEvent share running_ and quit_requested_, so that a
 * quit asked for during a run is put off until the run returns.
 */
#include "app/gui/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPainter>
#include <QVBoxLayout>

#include "app/gui/error_box_application.h"
#include "app/gui/file_icons.h"
#include "app/gui/program_icon.h"
#include "paths/path_style.h"
#include "selection/extension_mask.h"

namespace vz::gui {

namespace {

// These are the icon numbers the panel model hands out: 0 for folders, and 1 to 3 for the drawing
// types by IconNumberOf.
constexpr int32_t kFolderIcon = 0;

int32_t IconNumberOf(std::string_view upper_extension) {
  // ".DXF" gives 2; any extension other than ".DWG" or ".DXF", including ".DWF", gives 3.
  return upper_extension == ".DWG" ? 1 : upper_extension == ".DXF" ? 2 : 3;
}

QString Text(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The header picture: a small drawing sheet with the program's initials.
QPixmap HeaderPicture(qreal pixel_ratio) {
  // Drawn at the screen's pixel ratio, so that a scaled desktop shows it sharp.
  QPixmap picture(QSize(160, 52) * pixel_ratio);
  // The painter then works in logical units; for example, ratio 2 gives a 320x104 pixel map that
  // is drawn as 160x52.
  picture.setDevicePixelRatio(pixel_ratio);
  picture.fill(Qt::white);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x1f, 0x5f, 0xa8), 1.5));
  p.drawRect(QRectF(6.5, 6.5, 54, 39));
  p.drawLine(QPointF(12, 38), QPointF(30, 14));
  p.drawLine(QPointF(30, 14), QPointF(54, 38));
  p.drawEllipse(QPointF(30, 30), 7, 7);
  p.setPen(QColor(0x1f, 0x5f, 0xa8));
  QFont font = p.font();
  font.setPixelSize(22);
  font.setBold(true);
  p.setFont(font);
  p.drawText(QRect(66, 4, 90, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("VZ"));
  font.setPixelSize(10);
  font.setBold(false);
  p.setFont(font);
  p.setPen(QColor(0x40, 0x40, 0x40));
  p.drawText(QRect(66, 30, 92, 18), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("DWG DXF DWF"));
  return picture;
}

}  // namespace

MainWindow::MainWindow(MainWindowOptions options, QWidget* parent)
    : QWidget(parent),
      options_(std::move(options)),
      extension_icons_(selection::MakeExtensionIcons(IconNumberOf)),
      file_mask_(settings::kInitialFileMask),
      panel_model_(selected_, extension_icons_, kFolderIcon),
      run_(options_.engine_factory) {
  setWindowTitle(QStringLiteral("VuzuZavarider"));
  setWindowIcon(ProgramIcon());
  resize(kClientWidth, kClientHeight);
  // The panel model gets the initial mask before any page is built.
  panel_model_.SetFileMask(file_mask_);

  wizard_ = new WizardWidget(this);
  wizard_->SetHeaderPicture(HeaderPicture(devicePixelRatioF()));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(wizard_);

  // The pages are built before ConnectHandlers, which reaches their widgets through c_.
  BuildFormatsPage();
  BuildSupportPage();
  BuildOptionsPage();
  BuildFilesPage();
  BuildStatusPage();
  ConnectHandlers();
  wizard_->SetActivePage(kFormatsPage);
}

// Settings are also saved when the window is destroyed without a close event.
MainWindow::~MainWindow() { SaveSettings(); }

QString MainWindow::NotebookPageName() const {
  // The result is the object name of the notebook's current page, one of those that
  // PrepareOptionsPage selects.
  return c_.notebook->currentWidget()->objectName();
}

void MainWindow::ShowMessage(const QString& text) {
  // An injected show_message replaces the message box.
  if (options_.show_message) {
    options_.show_message(text);
  } else {
    QMessageBox::information(this, windowTitle(), text);
  }
}

void MainWindow::ConnectHandlers() {
  connect(wizard_, &WizardWidget::ActivePageChanged, this,
          [this](int page) { OnActivePageChanged(page); });
  // DWG and DXF output have nothing to set on page 2: it is passed over both ways, after its
  // activation has prepared page 3.
  wizard_->SetNextHandler(kFormatsPage, [this](bool&) {
    if (c_.target_format->ItemIndex() <= 1) wizard_->SetActivePage(kSupportPage);
  });
  wizard_->SetBackHandler(kOptionsPage, [this](bool&) {
    if (c_.target_format->ItemIndex() <= 1) wizard_->SetActivePage(kFormatsPage);
  });
  // One run at a time: the status page is not entered again while a run goes on.
  wizard_->SetNextHandler(kFilesPage, [this](bool& stop) {
    // Setting stop keeps the wizard on the files page.
    if (running_) stop = true;
  });
  // The wizard's Back during a run asks the run to cancel.
  wizard_->SetWizardBackHandler([this] { run_.RequestCancel(); });
  wizard_->SetQuitHandler([this] { Quit(); });

  connect(c_.source_layout, &RadioGroup::ItemChanged, this, [this](int item) {
    const bool visible = settings::LayoutNumberVisible(item);
    c_.layout_number_label->setVisible(visible);
    c_.layout_number->setVisible(visible);
  });

  connect(c_.add_path, &QPushButton::clicked, this, [this] { RunGuarded([this] { AddSupportPath(); }); });
  connect(c_.delete_path, &QPushButton::clicked, this, [this] {
    QListWidget* list = c_.support_paths;
    const int row = list->currentRow();
    // Both a current row and a selection are needed; a current row whose selection was cleared is
    // ignored.
    if (row < 0 || list->selectedItems().isEmpty()) return;
    delete list->takeItem(row);
    // After a deletion nothing is current, so the next Delete or move does nothing until a row is
    // picked again.
    list->clearSelection();
    list->setCurrentRow(-1);
  });
  auto move = [this](int by) {
    QListWidget* list = c_.support_paths;
    const int row = list->currentRow();
    const int to = row + by;
    // Row 0 moved by -1 gives -1 and is ignored, and the last row moved by +1 is ignored as well.
    if (row < 0 || list->selectedItems().isEmpty() || to < 0 || to >= list->count()) return;
    QListWidgetItem* item = list->takeItem(row);
    list->insertItem(to, item);
    // Making the moved row current lets repeated clicks keep moving the same item.
    list->setCurrentRow(to);
  };
  connect(c_.move_up, &QPushButton::clicked, this, [move] { move(-1); });
  connect(c_.move_down, &QPushButton::clicked, this, [move] { move(1); });

  c_.status->set_status_line = [this](const QString& line) {
    wizard_->SetPageSubtitle(kStatusPage, line);
  };
  c_.status->show_message = [this](const QString& text) { ShowMessage(text); };
  c_.status->open_url = options_.open_url;
}

void MainWindow::AddSupportPath() {
  std::optional<QString> folder;
  if (options_.choose_folder) {
    folder = options_.choose_folder();
  } else {
    const QString chosen = QFileDialog::getExistingDirectory(this, tr("Support Path"));
    if (!chosen.isEmpty()) folder = chosen;
  }
  // A cancelled dialog, or a folder without a file-system path, adds nothing.
  if (!folder || folder->isEmpty()) return;
  QString path = *folder;
  // A trailing slash is appended, so "C:/libs" becomes "C:/libs/".
  if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
  c_.support_paths->addItem(path);
}

void MainWindow::OnActivePageChanged(int page) {
  // While a run goes on, the files page cannot lead to the status page again.
  wizard_->NextButton()->setEnabled(!(running_ && page == kFilesPage));
  switch (page) {
    case kSupportPage:
      // Activating the support page prepares the options page, which the DWG and DXF route depends
      // on when it skips page 2.
      PrepareOptionsPage();
      break;
    case kFilesPage:
      if (first_files_page_visit_) {
        // The left panel starts at its design width, or wider when this desktop's font needs
        // more room for the panel's caption; the right one takes the rest.
        const int left = std::max(kFilesPanelWidth,
                                  c_.files_splitter->widget(0)->minimumSizeHint().width());
        // The right side gets whatever is left, never less than zero; with a 900-pixel splitter, a
        // 5-pixel handle and a left width of 250, the right gets 645.
        const int total = c_.files_splitter->width() - c_.files_splitter->handleWidth();
        c_.files_splitter->setSizes({left, std::max(0, total - left)});
        // Later visits keep the explorer where the user left it.
        c_.explorer->Reset();
        c_.explorer->BrowseTo(QFile::decodeName(QByteArray::fromStdString(focused_folder_)));
        first_files_page_visit_ = false;
      }
      break;
    case kStatusPage:
      StartConversion();
      break;
    default:
      break;
  }
}

void MainWindow::PrepareOptionsPage() {
  const int input = c_.input_format->ItemIndex();
  // An input index outside 0 to 3 leaves the mask unchanged.
  if (input >= 0 && input <= 3) {
    file_mask_ = std::string(settings::InputFileMask(input));
    panel_model_.SetFileMask(file_mask_);
  }
  struct Route {
    const char* notebook;
    const char* title;
    const char* subtitle;
  };
  const int target = c_.target_format->ItemIndex();
  // Targets 0 and 1 share the DWG page, 2 uses DWF and 3 uses PDF; any other value uses IMG.
  const Route route = target == 0 || target == 1
                          ? Route{"DWG", "Output DWG/DXF version", "Select version from the list"}
                      : target == 2 ? Route{"DWF", "Output DWF properies", "Define properties"}
                      : target == 3 ? Route{"PDF", "Output PDF properies", "Define properties"}
                                    : Route{"IMG", "Output Raster Image properies",
                                            "Define properties"};
  // The notebook page is found by its object name, so each page must carry one of these names.
  c_.notebook->setCurrentWidget(c_.notebook->findChild<QWidget*>(route.notebook));
  wizard_->SetPageTitle(kOptionsPage, route.title);
  wizard_->SetPageSubtitle(kOptionsPage, route.subtitle);
}

void MainWindow::StartConversion() {
  // The subtitle is set on every entry, even while a run goes on.
  wizard_->SetPageSubtitle(kStatusPage, selected_.KeyCount() == 0
                                            ? QStringLiteral("Conversion Status: No Files to Convert")
                                            : Text(convert::kStatusPrefix));
  // Entering the page again during a run changes only the subtitle.
  if (running_) return;
  running_ = true;
  auto finish = [this] {
    running_ = false;
    // The output folder is shown only when the summary has rows.
    if (run_.Summary().rows > 0) c_.status->ShowOutputFolder(Text(run_.OutputDir()));
    wizard_->NextButton()->setEnabled(true);
    if (quit_requested_) {
      quit_requested_ = false;
      // A quit that Quit or closeEvent put off during the run is carried out here.
      Quit();
    }
  };
  try {
    run_.RunConversion(selected_, ReadConversionSettings(), *c_.status);
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void MainWindow::Quit() {
  // A run in progress converts its remaining files first; the program ends when it returns.
  if (running_) {
    quit_requested_ = true;
    return;
  }
  // Because running_ is false here, closeEvent saves the settings and accepts the close.
  close();
  QCoreApplication::quit();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (running_) {
    quit_requested_ = true;
    // The window stays open; finish calls Quit once the run returns.
    event->ignore();
    return;
  }
  SaveSettings();
  event->accept();
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!restored_) {
    RestoreSettings();
    // The paths are added only after the settings are restored, so the restored input format is
    // the first one tried.
    if (!options_.open_paths.empty()) RunGuarded([this] { OpenPaths(options_.open_paths); });
  }
}

void MainWindow::OpenPaths(const std::vector<std::string>& paths) {
  const paths::PathStyle& style = paths::PathStyle::Native();
  // The check is true when every drawing path's extension is in the format's mask; paths that are
  // not drawings are not counted, so "a.DXF" with "b.txt" passes any mask that admits ".dxf".
  auto takes_all = [&](int32_t input) {
    const std::string_view mask = settings::InputFileMask(input);
    for (const std::string& path : paths) {
      const std::string_view extension = style.Extension(path);
      const bool drawing = paths::EqualsIgnoringCase(extension, ".dwg") ||
                           paths::EqualsIgnoringCase(extension, ".dxf") ||
                           paths::EqualsIgnoringCase(extension, ".dwf");
      if (drawing && !selection::ExtensionInMask(extension, mask)) return false;
    }
    return true;
  };
  int32_t input = c_.input_format->ItemIndex();
  // The current format is kept when it takes all the paths; otherwise the first format from 0 to 3
  // that does is chosen, and if none does, the input stays as it was.
  if (input < 0 || input > 3 || !takes_all(input)) {
    for (int32_t other = 0; other <= 3; ++other) {
      if (takes_all(other)) {
        input = other;
        c_.input_format->SetItemIndex(other);
        break;
      }
    }
  }
  // The mask follows the input format now, as page 2 would set it.
  if (input >= 0 && input <= 3) {
    file_mask_ = std::string(settings::InputFileMask(input));
    panel_model_.SetFileMask(file_mask_);
  }
  // Adding through the panel goes through Change, so the view is reset and the count text is
  // refreshed.
  c_.files_panel->AddDroppedFiles(paths);
}

}  // namespace vz::gui
