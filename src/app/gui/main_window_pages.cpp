// The five pages' controls and their layout.
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/gui/file_icons.h"
#include "app/gui/main_window.h"

namespace vz::gui {

namespace {

QString Text(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Converts by explicit length rather than relying on a terminating null, so any string_view,
// including one into a longer buffer, gives exactly its bytes as UTF-8; an empty view gives an
// empty QString.
QListWidget* PaperList(QWidget* parent) {
  auto* list = new QListWidget(parent);
  for (std::string_view name : settings::PaperSizeNames) list->addItem(Text(name));
  // Starts with no current row, which SelectedRow in the settings code reads as -1 until the user
  // or a restore picks one.
  list->setCurrentRow(-1);
  return list;
}

// The label only looks like a link (palette link colour, bold, hand cursor); the style sheet and
// cursor are all this helper sets.
QLabel* LinkLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  // The palette's link colour: blue on a light theme, a light blue on a dark one.
  label->setStyleSheet("color: palette(link); font-weight: bold;");
  label->setCursor(Qt::PointingHandCursor);
  return label;
}

}  // namespace

// Builds page 1: the two format groups side by side at a 2:3 width ratio, the output folder box
// below them, and the two contact lines pushed to the bottom by a stretch. It ends by adding the
// page to wizard_, so wizard_ must exist first.
void MainWindow::BuildFormatsPage() {
  auto* page = new QWidget;
  // Input formats take one column and target formats two. Both start on item 0, so a fresh window
  // has a choice in each before any settings are restored.
  c_.input_format = new RadioGroup(settings::InputFormatGroup(), 1, page);
  c_.target_format = new RadioGroup(settings::TargetFormatGroup(), 2, page);
  c_.input_format->SetItemIndex(0);
  c_.target_format->SetItemIndex(0);
  auto* formats = new QHBoxLayout;
  formats->addWidget(c_.input_format, 2);
  formats->addWidget(c_.target_format, 3);

  auto* output = new QGroupBox(Text(settings::captions::kOutputDirectoryGroup), page);
  c_.output_directory = new QLineEdit(output);
  c_.output_directory->setObjectName("JamPathEdit1");
  auto* browse = new QToolButton(output);
  browse->setIcon(FolderIcon());
  browse->setToolTip(tr("Browse for the output folder"));
  // The dialog opens at the folder currently typed. A cancelled dialog returns an empty string,
  // which leaves the field as it was.
  connect(browse, &QToolButton::clicked, this, [this] {
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Output Directory"),
                                                             c_.output_directory->text());
    if (!folder.isEmpty()) c_.output_directory->setText(folder);
  });
  // Folders dropped later are searched without the output folder (earlier runs' outputs).
  connect(c_.output_directory, &QLineEdit::textChanged, this, [this](const QString& text) {
    // Fires for every change: typing, Browse, and ApplySettings during a restore. The new text
    // goes to the files model as UTF-8, and a cleared field passes an empty path.
    panel_model_.SetSkippedFolder(text.toUtf8().toStdString());
  });
  c_.preserve_structure = new QCheckBox(Text(settings::captions::kPreserveDirectoryStructure), output);
  c_.preserve_date = new QCheckBox(Text(settings::captions::kPreserveFileDate), output);
  // Keeping file dates is on by default and keeping the folder structure is off; a restore
  // overwrites both.
  c_.preserve_date->setChecked(true);
  auto* path_row = new QHBoxLayout;
  path_row->addWidget(c_.output_directory, 1);
  path_row->addWidget(browse);
  auto* checks = new QHBoxLayout;
  checks->addWidget(c_.preserve_structure);
  checks->addStretch();
  checks->addWidget(c_.preserve_date);
  checks->addSpacing(40);
  auto* output_layout = new QVBoxLayout(output);
  output_layout->addLayout(path_row);
  output_layout->addLayout(checks);

  auto* links = new QVBoxLayout;
  links->setSpacing(2);
  links->addWidget(LinkLabel(QStringLiteral("URL:  https://vuzuzavarid.example"), page));
  links->addWidget(LinkLabel(QStringLiteral("Email: sales@vuzuzavarid.example"), page));

  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(12, 10, 12, 8);
  layout->addLayout(formats);
  layout->addWidget(output);
  layout->addStretch();
  layout->addLayout(links);

  // A title, a subtitle and three flags are handed to the wizard as they are; what the flags mean
  // is up to WizardWidget.
  wizard_->AddPage(page, {QStringLiteral("Vantor DWG/DXF/DWF Converter 2.1"),
                          QStringLiteral("Specify Input and Output File Format,  Output Location"),
                          true, true, true});
}

// Builds page 2: the source layout group with its layout-number row on the left, the background
// group on the right, the never-shown colour mode group, and the ordered support path list with
// its four buttons.
void MainWindow::BuildSupportPage() {
  auto* page = new QWidget;
  c_.source_layout = new RadioGroup(settings::SourceLayoutGroup(), 1, page);
  c_.source_layout->SetItemIndex(0);
  c_.layout_number_label = new QLabel(Text(settings::captions::kLayoutNumber), page);
  c_.layout_number = new QSpinBox(page);
  // QSpinBox clamps any setValue to these bounds. ApplySettings also passes restored numbers
  // through ClampLayoutNumber before setting them.
  c_.layout_number->setRange(settings::kMinLayoutNumber, settings::kMaxLayoutNumber);
  c_.layout_number->setValue(1);
  c_.layout_number->setMinimumWidth(70);
  // The number row starts hidden. ApplySettings shows it only when LayoutNumberVisible is true for
  // the restored source layout.
  c_.layout_number_label->hide();
  c_.layout_number->hide();
  c_.background = new RadioGroup(settings::BackgroundColorGroup(), 1, page);
  c_.background->SetItemIndex(0);
  c_.color_mode = new RadioGroup(settings::ColorModeGroup(), 1, page);
  // Colour mode defaults to item 1, not 0. Since the group is hidden, this default or a restored
  // value is exactly what ReadConversionSettings saves.
  c_.color_mode->SetItemIndex(1);
  c_.color_mode->hide();  // stored and restored, never shown

  auto* number_row = new QHBoxLayout;
  number_row->addWidget(c_.layout_number_label);
  number_row->addWidget(c_.layout_number);
  number_row->addStretch();
  auto* left = new QVBoxLayout;
  left->addWidget(c_.source_layout);
  left->addLayout(number_row);
  auto* top = new QHBoxLayout;
  top->addLayout(left, 1);
  top->addWidget(c_.background, 1, Qt::AlignTop);

  c_.support_paths = new QListWidget(page);
  c_.support_paths->setObjectName("lstFontPath");
  c_.add_path = new QPushButton(tr("&Add"), page);
  c_.delete_path = new QPushButton(tr("&Delete"), page);
  c_.move_up = new QPushButton(tr("Move&Up"), page);
  c_.move_down = new QPushButton(tr("Move&Down"), page);
  auto* buttons = new QVBoxLayout;
  // All four buttons share a minimum width so the column lines up. autoDefault is turned off so
  // none of them becomes a default button that Enter would press.
  for (QPushButton* b : {c_.add_path, c_.delete_path, c_.move_up, c_.move_down}) {
    b->setMinimumWidth(90);
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  buttons->addStretch();
  auto* paths = new QHBoxLayout;
  paths->addWidget(c_.support_paths, 1);
  paths->addLayout(buttons);

  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(12, 10, 12, 8);
  layout->addLayout(top);
  layout->addWidget(c_.color_mode);
  layout->addWidget(new QLabel(Text(settings::captions::kSupportPath), page));
  // The path list takes the page's spare height (stretch 1); the rows above keep their natural
  // size.
  layout->addLayout(paths, 1);

  wizard_->AddPage(page, {QStringLiteral("Vantor DWG/DXF/DWF Converter"),
                          QStringLiteral("Specify Search Path and Output file properties"), true,
                          true, true});
}

// Builds page 3 as a stack of four sub-pages, one per target format, whose object names are the
// four strings NotebookPageName documents. Each sub-page starts with its own defaults, and paper
// lists start with no row.
void MainWindow::BuildOptionsPage() {
  auto* page = new QWidget;
  c_.notebook = new QStackedWidget(page);

  auto* dwg = new QWidget;
  dwg->setObjectName("DWG");
  // DWG releases in the first column, DXF releases in the second.
  c_.dwg_dxf_version = new RadioGroup(settings::DwgDxfVersionGroup(), 2, dwg, 6);
  c_.dwg_dxf_version->SetItemIndex(2);
  auto* dwg_layout = new QVBoxLayout(dwg);
  dwg_layout->addWidget(c_.dwg_dxf_version);
  dwg_layout->addStretch();

  auto* dwf = new QWidget;
  dwf->setObjectName("DWF");
  c_.dwf_version = new RadioGroup(settings::DwfVersionGroup(), 1, dwf);
  // DWF defaults are version item 2 and format item 0.
  c_.dwf_version->SetItemIndex(2);
  c_.dwf_format = new RadioGroup(settings::DwfFormatGroup(), 1, dwf);
  c_.dwf_format->SetItemIndex(0);
  c_.dwf_paper = PaperList(dwf);
  c_.dwf_paper->setObjectName("lbxDWFsize");
  auto* dwf_groups = new QVBoxLayout;
  dwf_groups->addWidget(c_.dwf_version);
  dwf_groups->addWidget(c_.dwf_format);
  dwf_groups->addStretch();
  auto* dwf_paper = new QVBoxLayout;
  dwf_paper->addWidget(new QLabel(Text(settings::captions::kPaperSize), dwf));
  dwf_paper->addWidget(c_.dwf_paper, 1);
  auto* dwf_layout = new QHBoxLayout(dwf);
  dwf_layout->addLayout(dwf_groups, 1);
  dwf_layout->addLayout(dwf_paper, 2);

  auto* pdf = new QWidget;
  pdf->setObjectName("PDF");
  c_.pdf_paper = PaperList(pdf);
  c_.pdf_paper->setObjectName("ListBox1");
  auto* pdf_layout = new QVBoxLayout(pdf);
  pdf_layout->addWidget(new QLabel(Text(settings::captions::kPaperSize), pdf));
  pdf_layout->addWidget(c_.pdf_paper, 1);

  auto* img = new QWidget;
  img->setObjectName("IMG");
  c_.bits_per_pixel = new RadioGroup(settings::BitsPerPixelGroup(), 1, img);
  // SetItemIndex(-1) leaves every button unchecked and emits nothing, because nothing was chosen
  // before. ReadConversionSettings then stores -1 until the user or a restore picks a value.
  c_.bits_per_pixel->SetItemIndex(-1);
  auto* size = new QGroupBox(Text(settings::captions::kImageSizeGroup), img);
  c_.image_width = new QLineEdit(size);
  c_.image_height = new QLineEdit(size);
  auto* size_layout = new QGridLayout(size);
  size_layout->addWidget(new QLabel(Text(settings::captions::kImageWidth), size), 0, 0);
  size_layout->addWidget(c_.image_width, 0, 1);
  size_layout->addWidget(new QLabel(Text(settings::captions::kImageHeight), size), 1, 0);
  size_layout->addWidget(c_.image_height, 1, 1);
  // Row 2 is an empty stretch row that keeps the width and height rows at the top of the box.
  size_layout->setRowStretch(2, 1);
  auto* img_layout = new QHBoxLayout(img);
  img_layout->addWidget(c_.bits_per_pixel, 1, Qt::AlignTop);
  img_layout->addWidget(size, 1, Qt::AlignTop);

  // Adding in this order gives stack indices 0 DWG, 1 DWF, 2 PDF and 3 IMG.
  for (QWidget* w : {dwg, dwf, pdf, img}) c_.notebook->addWidget(w);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(6, 4, 6, 4);
  layout->addWidget(c_.notebook);

  // This page gives the wizard an empty title and subtitle, and flags different from pages 1 and
  // 2.
  wizard_->AddPage(page, {QString(), QString(), false, false, true});
}

// Builds page 4: a splitter with the folder tree and its hint strip on the left and the files
// panel on the right. The explorer is constructed with file_mask_ and the panel with panel_model_,
// so both members must already be initialised.
void MainWindow::BuildFilesPage() {
  auto* page = new QWidget;
  c_.files_splitter = new QSplitter(Qt::Horizontal, page);
  c_.files_splitter->setHandleWidth(7);
  c_.files_splitter->setChildrenCollapsible(false);

  auto* left = new QWidget;
  auto* left_strip = new QLabel(tr("Select Files/Folders, Drag & Drop them to Right panel"), left);
  left_strip->setMinimumHeight(24);
  left_strip->setAutoFillBackground(true);
  // The strip borrows the palette's tooltip colours so it stands out from the tree below it.
  left_strip->setBackgroundRole(QPalette::ToolTipBase);
  left_strip->setForegroundRole(QPalette::ToolTipText);
  left_strip->setContentsMargins(4, 0, 4, 0);
  c_.explorer = new ExplorerTree(file_mask_, left);
  auto* left_layout = new QVBoxLayout(left);
  left_layout->setContentsMargins(0, 0, 0, 0);
  left_layout->setSpacing(0);
  left_layout->addWidget(left_strip);
  left_layout->addWidget(c_.explorer, 1);

  // The icons are passed in this fixed order (folder, then DWG, DXF, DWF drawings); FilesPanel
  // decides what each position is used for.
  std::vector<QIcon> icons = {FolderIcon(), DrawingIcon(".DWG"), DrawingIcon(".DXF"),
                              DrawingIcon(".DWF")};
  // The panel is created without a parent; the splitter takes ownership when addWidget reparents
  // it below.
  c_.files_panel = new FilesPanel(panel_model_, std::move(icons));

  c_.files_splitter->addWidget(left);
  c_.files_splitter->addWidget(c_.files_panel);
  // The left panel keeps its width when the window grows; the right one takes the rest.
  c_.files_splitter->setStretchFactor(0, 0);
  c_.files_splitter->setStretchFactor(1, 1);
  // The initial sizes fill the client width: 289 for the tree and 774 - 289 - 7 = 478 for the
  // panel. The 7 is the handle width set above.
  c_.files_splitter->setSizes({kFilesPanelWidth, kClientWidth - kFilesPanelWidth - 7});

  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(c_.files_splitter);

  wizard_->AddPage(page, {QStringLiteral("Files to convert"),
                          QStringLiteral("Drag and Drop files to the right panel from left panel "
                                         "or from any Windows application. "),
                          false, false, true});
}

// The status page is a ready-made widget added directly, with the flags false, true, false.
void MainWindow::BuildStatusPage() {
  c_.status = new StatusPage;
  wizard_->AddPage(c_.status, {QStringLiteral("Vantor DWG/DXF/DWF Converter"),
                               QStringLiteral("Conversion Status"), false, true, false});
}

}  // namespace vz::gui
