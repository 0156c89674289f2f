// The choices as one value, and the settings file: read once at the first showing, written once
// when the window goes away.
#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>

#include "app/gui/error_box_application.h"
#include "app/gui/main_window.h"

namespace vz::gui {

namespace {

// Both helpers convert as UTF-8 between QString and the std::string form in which settings values
// and paths are held.
std::string Bytes(const QString& text) { return text.toUtf8().toStdString(); }
QString Text(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The selected row of a paper list; -1 when none.
int32_t SelectedRow(const QListWidget* list) {
  // A list can have a current row without a selected item, for instance after clearSelection. A
  // row therefore counts only when something is selected; otherwise the result is -1.
  return list->selectedItems().isEmpty() ? -1 : list->currentRow();
}

void SelectRow(QListWidget* list, int32_t row) {
  // An out-of-range row, such as -1 or a stored index past the end of the list, clears both the
  // selection and the current row. SelectedRow then reads -1 back.
  if (row >= 0 && row < list->count()) {
    list->setCurrentRow(row);
  } else {
    list->clearSelection();
    list->setCurrentRow(-1);
  }
}

}  // namespace

// Collects every control into one settings value. Radio groups give their item index or -1, paper
// lists their selected row or -1, and the layout number is parsed from the spin box's text by
// LayoutNumberFromText.
settings::TConversionSettings MainWindow::ReadConversionSettings() const {
  settings::TConversionSettings s;
  s.InputFormat = c_.input_format->ItemIndex();
  s.TargetFormat = c_.target_format->ItemIndex();
  s.OutputDirectory = Bytes(c_.output_directory->text());
  s.PreserveDirectoryStructure = c_.preserve_structure->isChecked();
  s.PreserveFileDate = c_.preserve_date->isChecked();
  s.SupportPaths.clear();
  for (int i = 0; i < c_.support_paths->count(); ++i) {
    s.SupportPaths.push_back(Bytes(c_.support_paths->item(i)->text()));
  }
  s.BackgroundColor = c_.background->ItemIndex();
  s.ColorMode = c_.color_mode->ItemIndex();
  s.SourceLayout = c_.source_layout->ItemIndex();
  s.LayoutNumber = settings::LayoutNumberFromText(Bytes(c_.layout_number->cleanText()));
  s.DwgDxfVersion = c_.dwg_dxf_version->ItemIndex();
  s.DwfVersion = c_.dwf_version->ItemIndex();
  s.DwfFormat = c_.dwf_format->ItemIndex();
  s.DwfPaperSize = SelectedRow(c_.dwf_paper);
  s.PdfPaperSize = SelectedRow(c_.pdf_paper);
  s.BitsPerPixel = c_.bits_per_pixel->ItemIndex();
  s.ImageWidth = Bytes(c_.image_width->text());
  s.ImageHeight = Bytes(c_.image_height->text());
  return s;
}

// The inverse of ReadConversionSettings, field by field. An out-of-range index leaves a radio
// group or paper list with nothing chosen, and the support path list is rebuilt from scratch.
void MainWindow::ApplySettings(const settings::TConversionSettings& s) {
  c_.input_format->SetItemIndex(s.InputFormat);
  c_.target_format->SetItemIndex(s.TargetFormat);
  c_.output_directory->setText(Text(s.OutputDirectory));
  c_.preserve_structure->setChecked(s.PreserveDirectoryStructure);
  c_.preserve_date->setChecked(s.PreserveFileDate);
  c_.support_paths->clear();
  for (const std::string& path : s.SupportPaths) c_.support_paths->addItem(Text(path));
  c_.background->SetItemIndex(s.BackgroundColor);
  c_.color_mode->SetItemIndex(s.ColorMode);
  c_.source_layout->SetItemIndex(s.SourceLayout);
  // The number row is shown only when LayoutNumberVisible allows it for the restored layout. Its
  // value is restored even while it is hidden.
  const bool number_visible = settings::LayoutNumberVisible(s.SourceLayout);
  c_.layout_number_label->setVisible(number_visible);
  c_.layout_number->setVisible(number_visible);
  c_.layout_number->setValue(settings::ClampLayoutNumber(s.LayoutNumber));
  c_.dwg_dxf_version->SetItemIndex(s.DwgDxfVersion);
  c_.dwf_version->SetItemIndex(s.DwfVersion);
  c_.dwf_format->SetItemIndex(s.DwfFormat);
  SelectRow(c_.dwf_paper, s.DwfPaperSize);
  SelectRow(c_.pdf_paper, s.PdfPaperSize);
  c_.bits_per_pixel->SetItemIndex(s.BitsPerPixel);
  c_.image_width->setText(Text(s.ImageWidth));
  c_.image_height->setText(Text(s.ImageHeight));
}

// With no primary screen, a default-constructed size is returned.
settings::ScreenSize MainWindow::PrimaryScreenSize() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {};
  return {screen->size().width(), screen->size().height()};
}

settings::StoredWindow MainWindow::CurrentPlacement() const {
  settings::StoredWindow w = stored_window_;
  // Stores the show state as 2 for minimized, 3 for maximized and 1 otherwise; ApplyPlacement
  // reads the same codes.
  w.show_cmd = isMinimized() ? 2 : isMaximized() ? 3 : 1;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    w.pixels_per_inch = qRound(screen->logicalDotsPerInch());
  }
  // For a minimized or maximized window the normal geometry is saved instead, so the size to
  // return to is kept. The rectangle is stored as left, top, right, bottom: a 774x516 window at
  // 100,50 becomes 100,50,874,566.
  const QRect r = (isMinimized() || isMaximized()) ? normalGeometry() : geometry();
  w.norm_pos = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  return w;
}

void MainWindow::ApplyPlacement(const settings::StoredWindow& w) {
  stored_window_ = w;
  const auto& r = w.norm_pos;
  // Only a rectangle with positive width and height is applied; an empty or inverted one keeps the
  // current geometry. Minimize and maximize are added to the window state after the geometry is
  // set.
  if (r[0] < r[2] && r[1] < r[3]) setGeometry(r[0], r[1], r[2] - r[0], r[3] - r[1]);
  if (w.show_cmd == 2) setWindowState(windowState() | Qt::WindowMinimized);
  if (w.show_cmd == 3) setWindowState(windowState() | Qt::WindowMaximized);
}

// Sets restored_ before any early return, so SaveSettings will still write even when the file
// can't be read. State is seeded from the current controls, so fields the file lacks keep their
// present values.
void MainWindow::RestoreSettings() {
  restored_ = true;
  settings::StoredState state;
  state.settings = ReadConversionSettings();
  state.focused_folder = focused_folder_;
  state.window = CurrentPlacement();
  // A copy of the starting placement, used below to tell whether the file changed it.
  const settings::StoredWindow before = *state.window;
  settings::IniFile ini;
  try {
    ini = settings::IniFile::Load(options_.settings_file);
  } catch (const settings::IniFileError&) {
    return;  // an unreadable file is as good as none; the save then leaves it alone too
  }
  QString error;
  try {
    settings::RestoreSettingsFile(ini, state, PrimaryScreenSize());
  } catch (const settings::SettingsFileError& e) {
    // What was restored before the bad value stays; the rest keeps its value.
    error = QString::fromUtf8(e.what());
  }
  ApplySettings(state.settings);
  focused_folder_ = state.focused_folder;
  // Placement is applied only when the file changed it, so a file without window values leaves the
  // window where it is.
  if (state.window && !(*state.window == before)) ApplyPlacement(*state.window);
  if (!error.isEmpty()) {
    // Shown once the window is up, as an error of the showing.
    QMetaObject::invokeMethod(
        this, [error] { ErrorBoxApplication::ShowError(error); }, Qt::QueuedConnection);
  }
}

void MainWindow::SaveSettings() {
  // Nothing is written before RestoreSettings has run, and at most one write happens however many
  // times this is called.
  if (!restored_ || saved_) return;
  saved_ = true;
  // The explorer's focused folder replaces the stored one only while it is listing and has a
  // non-empty focus. Otherwise the folder read at restore is written back.
  if (c_.explorer->IsListing()) {
    const QString focused = c_.explorer->FocusedPath();
    if (!focused.isEmpty()) focused_folder_ = Bytes(focused);
  }
  settings::StoredState state;
  state.settings = ReadConversionSettings();
  state.focused_folder = focused_folder_;
  state.window = CurrentPlacement();
  // A read-only or unwritable file is left as it is, silently.
  settings::SaveSettingsFile(options_.settings_file, state, PrimaryScreenSize());
}

}  // namespace vz::gui
