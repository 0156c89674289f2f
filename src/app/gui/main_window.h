// The program's one window: a five-page wizard over the selection set, the conversion settings
// and the settings file. Page 1 formats and output folder, 2 support paths, background and
// layout, 3 the target format's options, 4 the files, 5 the conversion status.
#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QUrl>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "settings/conversion_settings.h"
#include "app/gui/explorer_tree.h"
#include "app/gui/files_panel_view.h"
#include "app/gui/radio_group.h"
#include "app/gui/status_page.h"
#include "app/gui/wizard_widget.h"
#include "settings/settings_file.h"
#include "convert/conversion_run.h"
#include "selection/files_panel_model.h"
#include "selection/hashes.h"

namespace vz::gui {

struct MainWindowOptions {
  std::filesystem::path settings_file;
  engine::EngineHostFactory engine_factory;
  // A message box with an OK button; a modal box when not given.
  std::function<void(const QString&)> show_message;
  // The folder dialog of "&Add"; nullopt when the user cancels.
  std::function<std::optional<QString>()> choose_folder;
  // Files and folders to put on the files panel once the settings are read (the command line).
  std::vector<std::string> open_paths;
  // Opens a folder in the desktop's file manager; QDesktopServices when not given.
  std::function<void(const QUrl&)> open_url;
};

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  enum PageIndex { kFormatsPage, kSupportPage, kOptionsPage, kFilesPage, kStatusPage };
  static constexpr int kClientWidth = 774;
  static constexpr int kClientHeight = 516;
  static constexpr int kFilesPanelWidth = 289;  // the files page's left panel

  explicit MainWindow(MainWindowOptions options, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Every choice as the controls hold it now.
  settings::TConversionSettings ReadConversionSettings() const;
  void ApplySettings(const settings::TConversionSettings& settings);

  // The controls, named after the choice they edit.
  struct Controls {
    RadioGroup* input_format;
    RadioGroup* target_format;
    QLineEdit* output_directory;
    QCheckBox* preserve_structure;
    QCheckBox* preserve_date;
    RadioGroup* source_layout;
    QWidget* layout_number_label;
    QSpinBox* layout_number;
    RadioGroup* background;
    RadioGroup* color_mode;
    QListWidget* support_paths;
    QPushButton* add_path;
    QPushButton* delete_path;
    QPushButton* move_up;
    QPushButton* move_down;
    QStackedWidget* notebook;
    RadioGroup* dwg_dxf_version;
    RadioGroup* dwf_version;
    RadioGroup* dwf_format;
    QListWidget* dwf_paper;
    QListWidget* pdf_paper;
    RadioGroup* bits_per_pixel;
    QLineEdit* image_width;
    QLineEdit* image_height;
    QSplitter* files_splitter;
    ExplorerTree* explorer;
    FilesPanel* files_panel;
    StatusPage* status;
  };
  const Controls& controls() const { return c_; }
  WizardWidget* Wizard() const { return wizard_; }
  // "DWG", "DWF", "PDF" or "IMG".
  QString NotebookPageName() const;
  const std::string& FileMask() const { return file_mask_; }
  selection::TIntegerHash& SelectedFiles() { return selected_; }
  convert::ConversionRun& Run() { return run_; }
  bool Running() const { return running_; }
  const std::string& FocusedFolder() const { return focused_folder_; }

  // Writes the settings file once; later calls do nothing. Only after a restore.
  void SaveSettings();

  // Puts files and folders on the files panel as a drop does. When the input format takes
  // none of the named drawing files but one other format takes them all, that format is chosen
  // first (a file manager's "Open with" on a DWF file).
  void OpenPaths(const std::vector<std::string>& paths);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildFormatsPage();
  void BuildSupportPage();
  void BuildOptionsPage();
  void BuildFilesPage();
  void BuildStatusPage();
  void ConnectHandlers();

  void OnActivePageChanged(int page);
  void PrepareOptionsPage();
  void StartConversion();
  void Quit();
  void AddSupportPath();

  void RestoreSettings();
  settings::StoredWindow CurrentPlacement() const;
  void ApplyPlacement(const settings::StoredWindow& window);
  settings::ScreenSize PrimaryScreenSize() const;
  void ShowMessage(const QString& text);

  MainWindowOptions options_;
  Controls c_{};
  WizardWidget* wizard_;
  selection::TIntegerHash selected_;
  selection::TIntegerHash extension_icons_;
  std::string file_mask_;
  selection::FilesPanelModel panel_model_;
  convert::ConversionRun run_;
  std::string focused_folder_;
  bool first_files_page_visit_ = true;
  bool running_ = false;
  bool quit_requested_ = false;
  bool restored_ = false;
  bool saved_ = false;
  // Placement values this platform has no use for, written back as they were read.
  settings::StoredWindow stored_window_;
};

}  // namespace vz::gui
