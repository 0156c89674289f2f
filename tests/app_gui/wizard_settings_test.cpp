/*
 * Checks what the wizard window reads from and writes to its settings file. It covers the lines a
 * first start writes, how stored values are read back, clamped or rejected, which choices survive
 * a restart, and that a read-only file or a never-shown window leaves the disk alone. The file has
 * CRLF lines grouped under bracketed section headers. Section cuts out one section's body so the
 * tests can search it for exact lines.
 */
#include <sys/stat.h>

#include <QGuiApplication>
#include <QScreen>

#include "wizard_fixture.h"

namespace vz::gui {
namespace {

// Returns the lines between a section's header and the next blank line, keeping the last line's
// CRLF, or "(missing)" if the header is absent. Example: for "[A]\r\nx=1\r\n\r\n" and name A,
// start is 0, the header is 5 long and end is 8, so the length is 8-0-5+2=5, giving "x=1\r\n".
// With no blank line after it, end is npos and the length becomes so large that substr takes the
// rest of the text.
std::string Section(const std::string& text, const std::string& name) {
  const std::string head = "[" + name + "]\r\n";
  const size_t start = text.find(head);
  if (start == std::string::npos) return "(missing)";
  const size_t end = text.find("\r\n\r\n", start);
  return text.substr(start + head.size(), end - start - head.size() + 2);
}

// After a first start and Quit, the Form2 section holds each default line and a NormPos key named
// after the primary screen's size. It has no DwgDxf key, and the font-path list section holds only
// Count=0.
TEST_F(WizardTest, FirstStartThenQuitWritesTheDefaults) {
  Open();
  QuitAndClose();
  const std::string text = ReadSettings();
  const std::string form = Section(text, "Form2");
  for (const char* line :
       {"FormVersion=0\r\n", "rxin_ItemIndex=0\r\n", "rxformat_ItemIndex=0\r\n",
        "cbxFD_Checked=TRUE\r\n", "cbxPDS_Checked=FALSE\r\n", "rdxColor_ItemIndex=1\r\n",
        "rdxDWFVer_ItemIndex=2\r\n", "rdxBPP_ItemIndex=-1\r\n", "SpinEdit1_Value=1\r\n",
        "DWFPage=0\r\n", "PDFPage=0\r\n", "imgWidth_Text=\r\n", "VetFocused=\r\n",
        "JamPathEdit1_Path=\r\n", "ShowCmd=1\r\n"}) {
    EXPECT_NE(form.find(line), std::string::npos) << line << " in\n" << form;
  }
  // The key depends on the screen the test runs on, e.g. NormPos(1920x1080)= on a 1920 by 1080
  // screen.
  const QSize screen = QGuiApplication::primaryScreen()->size();
  const std::string norm_key =
      "NormPos(" + std::to_string(screen.width()) + "x" + std::to_string(screen.height()) + ")=";
  EXPECT_NE(form.find(norm_key), std::string::npos) << form;
  EXPECT_EQ(form.find("DwgDxf"), std::string::npos);
  EXPECT_EQ(Section(text, "Form2\\lstFontPath_Items"), "Count=0\r\n");
}

// Each case writes a one-line settings file and opens a new window. For the booleans, yes, 1 and
// maybe read as checked and n reads as unchecked. Out-of-range indexes are clamped (7 to 3, -4 to
// -1), a non-numeric spin value falls back to 1 and 250 is capped at 100. PDF paper row 96 reads
// as -1. None of these raises an error box.
TEST_F(WizardTest, StoredPropertyReadings) {
  struct Case {
    const char* line;
    std::function<void(MainWindow&)> check;
  };
  const Case cases[] = {
      {"cbxFD_Checked=yes", [](MainWindow& w) { EXPECT_TRUE(w.controls().preserve_date->isChecked()); }},
      {"cbxPDS_Checked=1", [](MainWindow& w) { EXPECT_TRUE(w.controls().preserve_structure->isChecked()); }},
      {"cbxFD_Checked=n", [](MainWindow& w) { EXPECT_FALSE(w.controls().preserve_date->isChecked()); }},
      {"cbxFD_Checked=maybe", [](MainWindow& w) { EXPECT_TRUE(w.controls().preserve_date->isChecked()); }},
      {"rxin_ItemIndex=7", [](MainWindow& w) { EXPECT_EQ(w.controls().input_format->ItemIndex(), 3); }},
      {"rdxBPP_ItemIndex=-4", [](MainWindow& w) { EXPECT_EQ(w.controls().bits_per_pixel->ItemIndex(), -1); }},
      {"SpinEdit1_Value=abc", [](MainWindow& w) { EXPECT_EQ(w.controls().layout_number->value(), 1); }},
      {"SpinEdit1_Value=250", [](MainWindow& w) { EXPECT_EQ(w.controls().layout_number->value(), 100); }},
      {"rxLayout_ItemIndex=2", [](MainWindow& w) { EXPECT_FALSE(w.controls().layout_number->isHidden()); }},
      {"DWFPage=5", [](MainWindow& w) { EXPECT_EQ(w.ReadConversionSettings().DwfPaperSize, 5); }},
      {"PDFPage=96", [](MainWindow& w) { EXPECT_EQ(w.ReadConversionSettings().PdfPaperSize, -1); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    window_.reset();  // the window before writes its settings as it goes
    WriteSettings(std::string("[Form2]\r\n") + c.line + "\r\n");
    c.check(Open());
    EXPECT_TRUE(errors_.isEmpty());
  }
}

// A non-integer DWFPage gives exactly one error box naming the key. The rxformat line still
// applies, and both paper sizes stay at -1.
TEST_F(WizardTest, NonIntegerPaperRowIsAnErrorAfterWhichTheRestStays) {
  WriteSettings("[Form2]\r\nrxformat_ItemIndex=3\r\nDWFPage=abc\r\n");
  MainWindow& w = Open();
  // Runs queued events so that an error reported through the event loop reaches errors_ before the
  // count is checked.
  QCoreApplication::processEvents();
  ASSERT_EQ(errors_.size(), 1);
  EXPECT_TRUE(errors_[0].contains("DWFPage")) << errors_[0].toStdString();
  EXPECT_EQ(w.controls().target_format->ItemIndex(), 3);
  EXPECT_EQ(w.ReadConversionSettings().DwfPaperSize, -1);
  EXPECT_EQ(w.ReadConversionSettings().PdfPaperSize, -1);
}

// Choices made in one window come back in the next, including an output folder with non-ASCII
// letters. The DWG/DXF version set to 8 comes back as 2, the first-start value.
TEST_F(WizardTest, ChoicesComeBackAfterARestartButNotTheRelease) {
  MainWindow& w = Open();
  const auto& c = w.controls();
  c.target_format->SetItemIndex(3);
  c.output_directory->setText(QString::fromUtf8("/tmp/Zeichnungen/Größe"));
  c.dwf_paper->setCurrentRow(12);
  c.pdf_paper->setCurrentRow(40);
  c.dwg_dxf_version->SetItemIndex(8);
  c.color_mode->SetItemIndex(0);
  chosen_folder_ = "/a";
  c.add_path->click();
  chosen_folder_ = "/b";
  c.add_path->click();
  QuitAndClose();
  // The folder must appear in the raw file as its UTF-8 bytes.
  EXPECT_NE(ReadSettings().find("JamPathEdit1_Path=/tmp/Zeichnungen/Größe\r\n"), std::string::npos);

  MainWindow& again = Open();
  const settings::TConversionSettings s = again.ReadConversionSettings();
  EXPECT_EQ(s.TargetFormat, 3);
  EXPECT_EQ(s.OutputDirectory, "/tmp/Zeichnungen/Größe");
  EXPECT_EQ(s.DwfPaperSize, 12);
  EXPECT_EQ(s.PdfPaperSize, 40);
  EXPECT_EQ(s.DwgDxfVersion, 2);
  EXPECT_EQ(s.ColorMode, 0);
  EXPECT_EQ(s.SupportPaths, (std::vector<std::string>{"/a/", "/b/"}));

  // One support path fewer: Item1 goes, the count follows.
  again.controls().support_paths->setCurrentRow(1);
  again.controls().delete_path->click();
  QuitAndClose();
  const std::string text = ReadSettings();
  // After row 1 is removed, the list section holds only Item0 followed by Count=1, with no Item1
  // line left anywhere in the file.
  EXPECT_NE(text.find("Item0=/a/\r\nCount=1\r\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("Item1="), std::string::npos);
}

// Geometry set before Quit comes back exactly on the next Open.
TEST_F(WizardTest, WindowPlacementComesBack) {
  MainWindow& w = Open();
  w.setGeometry(40, 50, 800, 560);
  QuitAndClose();
  MainWindow& again = Open();
  EXPECT_EQ(again.geometry(), QRect(40, 50, 800, 560));
}

// A file made read-only with mode 0444 is still read, so target 2 comes back. It is not rewritten
// after the change, and the failed write shows no error or message box.
TEST_F(WizardTest, ReadOnlySettingsFileIsLeftUntouched) {
  const std::string original = "[Form2]\r\nrxformat_ItemIndex=2\r\n";
  WriteSettings(original);
  ASSERT_EQ(::chmod(SettingsPath().c_str(), 0444), 0);
  MainWindow& w = Open();
  EXPECT_EQ(w.controls().target_format->ItemIndex(), 2);
  w.controls().target_format->SetItemIndex(5);
  QuitAndClose();
  EXPECT_EQ(ReadSettings(), original);
  EXPECT_TRUE(errors_.isEmpty());
  EXPECT_TRUE(messages_.isEmpty());
}

// A window destroyed without ever being shown creates no settings file.
TEST_F(WizardTest, NothingIsWrittenWhenTheWindowWasNeverShown) {
  {
    MainWindowOptions options;
    options.settings_file = SettingsPath();
    options.engine_factory = engine_->Factory();
    MainWindow w(std::move(options));
  }
  EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
}

}  // namespace
}  // namespace vz::gui
