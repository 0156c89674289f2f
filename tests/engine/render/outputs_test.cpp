// The PDF export and bitmap output objects of the engine, checked with independent readers
// (qpdf, poppler) and by reading back the bitmap.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "settings/conversion_settings.h"
#include "engine/api/engine.h"
#include "engine/dxf/dxf_writer.h"
#include "engine/host/drawing_impl.h"
#include "engine/image/bmp_reader.h"
#include "render_fixture.h"
#include "support/temp_dir.h"

namespace vz::engine::render {
namespace {

using model::Object;
using model::Tag;
using test::Entity;
using test::Line;

// Runs a command through the shell with stderr merged into stdout and returns everything it
// printed. The exit status is ignored, and the result is empty if popen fails.
std::string Shell(const std::string& command) {
  std::string out;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// `command -v` prints a path containing '/' only for an executable found on PATH; a missing tool
// or a shell builtin prints no slash.
bool Have(const char* tool) { return Shell(std::string("command -v ") + tool).find('/') != std::string::npos; }

// Each test gets a fresh temporary directory and engine host. Open() must be called before app_ is
// used, since Open() is what sets it.
class OutputsTest : public testing::Test {
 protected:
  // A drawing with a thick red horizontal line, a blue circle and text in a TrueType style.
  std::shared_ptr<Drawing> Open() {
    // The drawing is built in memory, saved as R2000 DXF into the test directory, and then opened
    // through the engine like any user file.
    test::Drawing d;
    d.AddLayer("Red", 1);
    model::Table* styles = d.db.FindTable("STYLE");
    Object style;
    style.type = "STYLE";
    style.handle = d.db.NewHandle();
    // These are DXF style codes: 2 is the name, 70 the flags, 40 a fixed height of 0, 41 a width
    // factor of 1, and 3 the TrueType font file.
    style.tags = {Tag::Text(2, "Sans"), Tag::Int(70, 0), Tag::Real(40, 0), Tag::Real(41, 1),
                  Tag::Text(3, "arial.ttf")};
    styles->entries.push_back(style);
    // The line runs from (0, 50) to (200, 50) with group 370 lineweight 200. Its first tag is
    // replaced so that it sits on layer Red, whose colour 1 makes it red.
    Object line = Line(0, 50, 200, 50, {Tag::Int(370, 200)});
    line.tags[0] = Tag::Text(8, "Red");
    d.Add(line);
    // The circle has colour 62 = 5, centre (100, 50) and radius 50, so it spans x 50 to 150 and y
    // 0 to 100.
    d.Add(Entity("CIRCLE", {Tag::Text(8, "0"), Tag::Int(62, 5), Tag::Real(10, 100),
                            Tag::Real(20, 50), Tag::Real(40, 50)}));
    // Text of height 8 at (60, 20) uses the Sans style, so its output depends on the TrueType
    // font.
    d.Add(Entity("TEXT", {Tag::Text(8, "0"), Tag::Real(10, 60), Tag::Real(20, 20),
                          Tag::Real(40, 8), Tag::Text(1, "PLOTTED TEXT"), Tag::Text(7, "Sans")}));
    std::string path = dir_ / "drawing.dxf";
    dxf::SaveDxf(d.db, model::Release::R2000, path);
    app_ = host_->GetApplication();
    return app_->GetDocuments()->OpenDrawing(path, std::nullopt, std::nullopt);
  }
  void TearDown() override {
    // With VZ_KEEP set, a failing test's files are copied to /tmp/vz_keep before the temporary
    // directory is removed.
    if (HasFailure() && std::getenv("VZ_KEEP")) std::filesystem::copy(dir_.path(), "/tmp/vz_keep", std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  }
  // Members are destroyed in reverse order: app_, then host_, then the directory, so the engine is
  // released before its files are deleted.
  vz::test::TempDir dir_;
  std::unique_ptr<EngineHost> host_ = CreateEngineHost();
  std::shared_ptr<Application> app_;
};

TEST_F(OutputsTest, PdfIsValidVectorWithTextOnTheMediaPaper) {
  // The test is skipped rather than failed when the external PDF tools are not installed.
  if (!Have("qpdf") || !Have("pdftotext") || !Have("pdfinfo")) GTEST_SKIP() << "qpdf/poppler missing";
  auto drawing = Open();
  auto layout = drawing->GetActiveLayout();
  // at(1) throws if the device list has fewer than two entries; the media test below shows this
  // entry is "DWF6 ePlot.pc3".
  layout->SetPlotDevice(layout->GetPlotDeviceNames().at(1));
  layout->SetMediaName("ISO_A3_(297.00_x_420.00_MM)");
  layout->SetCenterPlot(true);
  layout->SetStandardScale(0);
  layout->SetPlotType(1);
  auto pdf = app_->CreatePdfExport();
  pdf->AddPdfLayout(layout->GetLayoutName());
  pdf->SetPdfTextA("drawing.dxf");
  pdf->SetPdfTextB("the subject");
  pdf->SetPdfOptionD(-1);
  std::string out = dir_ / "out.pdf";
  // The last argument 15 is accepted here, while 16 is refused in PdfExportRefusesWhatItCannotDo.
  pdf->ExportPdf(drawing->GetDatabase(), out, 15);

  // qpdf prints this sentence only when the file passes its structural check.
  EXPECT_NE(Shell("qpdf --check '" + out + "'").find("No syntax or stream encoding errors"),
            std::string::npos);
  EXPECT_NE(Shell("pdftotext '" + out + "' -").find("PLOTTED TEXT"), std::string::npos);
  std::string info = Shell("pdfinfo '" + out + "'");
  // The wide plot turns the A3 sheet to landscape: 420 x 297 mm.
  EXPECT_NE(info.find("1190.55 x 841.89 pts"), std::string::npos) << info;
  // Both text values must show up among the document information printed by pdfinfo.
  EXPECT_NE(info.find("drawing.dxf"), std::string::npos) << info;
  EXPECT_NE(info.find("the subject"), std::string::npos) << info;

  // Option D off: the same text is drawn as outlines, no longer extractable.
  auto outlines = app_->CreatePdfExport();
  outlines->SetPdfOptionD(0);
  std::string out2 = dir_ / "outlines.pdf";
  outlines->ExportPdf(drawing->GetDatabase(), out2, 15);
  EXPECT_EQ(Shell("pdftotext '" + out2 + "' -").find("PLOTTED"), std::string::npos);
}

// The page of a PDF rendered by poppler, as rows of RGB pixels.
struct Page {
  int width = 0, height = 0;
  std::string rgb;
  // Maps fractions in [0, 1] to a pixel by truncation: on a 100-pixel-wide page, fx 0.3 gives 0.3
  // * 99 = 29.7, which becomes column 29.
  image::Rgb At(double fx, double fy) const {
    size_t i = (static_cast<size_t>(fy * (height - 1)) * static_cast<size_t>(width) +
                static_cast<size_t>(fx * (width - 1))) * 3;
    return {static_cast<uint8_t>(rgb[i]), static_cast<uint8_t>(rgb[i + 1]),
            static_cast<uint8_t>(rgb[i + 2])};
  }
};

Page RenderPdf(const std::string& pdf, const std::string& prefix) {
  // Poppler writes only the first page, at 40 dpi, to prefix.ppm; its output is ignored. If no
  // file appears, width stays 0, which the caller asserts against.
  Shell("pdftoppm -r 40 -singlefile '" + pdf + "' '" + prefix + "'");
  Page p;
  std::ifstream in(prefix + ".ppm", std::ios::binary);
  std::string magic;
  int max = 0;
  in >> magic >> p.width >> p.height >> max;
  // A single whitespace byte separates maxval from the binary pixel data, so it is skipped.
  in.get();
  p.rgb.assign(std::istreambuf_iterator<char>(in), {});
  return p;
}

TEST_F(OutputsTest, PdfOptionsGiveBlackPaperAndMonochrome) {
  if (!Have("pdftoppm")) GTEST_SKIP() << "poppler missing";
  auto drawing = Open();
  struct Case {
    int32_t option_a, option_b;
    image::Rgb paper, line;
  };
  // The red line runs through the middle of the fitted, centred plot.
  const Case cases[] = {{0, 0, {255, 255, 255}, {255, 0, 0}},
                        {0, -1, {0, 0, 0}, {255, 0, 0}},
                        {-1, 0, {255, 255, 255}, {0, 0, 0}}};
  int n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(n);
    auto pdf = app_->CreatePdfExport();
    pdf->SetPdfOptionA(k.option_a);
    pdf->SetPdfOptionB(k.option_b);
    std::string out = dir_ / ("options" + std::to_string(n) + ".pdf");
    pdf->ExportPdf(drawing->GetDatabase(), out, 15);
    // n is incremented only after both file names of this case have used it.
    Page page = RenderPdf(out, dir_ / ("options" + std::to_string(n++)));
    ASSERT_GT(page.width, 0);
    // The paper colour must match exactly, while the line colour allows 40 per channel for
    // anti-aliasing.
    EXPECT_EQ(page.At(0.01, 0.01), k.paper);
    image::Rgb line = page.At(0.3, 0.5);
    EXPECT_NEAR(line.red, k.line.red, 40);
    EXPECT_NEAR(line.green, k.line.green, 40);
  }
}

TEST_F(OutputsTest, PdfExportRefusesWhatItCannotDo) {
  auto drawing = Open();
  auto pdf = app_->CreatePdfExport();
  EXPECT_THROW(pdf->ExportPdf(drawing->GetDatabase(), dir_ / "a.pdf", 16), EngineError);
  // The error for an unknown layout must name it, so the message is searched for the layout name.
  pdf->AddPdfLayout("No Such Layout");
  try {
    pdf->ExportPdf(drawing->GetDatabase(), dir_ / "b.pdf", 15);
    FAIL();
  } catch (const EngineError& e) {
    EXPECT_NE(std::string(e.what()).find("No Such Layout"), std::string::npos);
  }
  auto ok = app_->CreatePdfExport();
  // A target directory that does not exist is refused rather than created.
  EXPECT_THROW(ok->ExportPdf(drawing->GetDatabase(), dir_.path() + "/missing/c.pdf", 15), EngineError);
}

TEST_F(OutputsTest, MediaNamesOfThePaperTableAreAcceptedOthersRefused) {
  auto drawing = Open();
  auto layout = drawing->GetActiveLayout();
  // With the device "None", even a valid ISO media name is refused.
  layout->SetPlotDevice("None");
  EXPECT_THROW(layout->SetMediaName("ISO_A4_(210.00_x_297.00_MM)"), EngineError);
  layout->SetPlotDevice(layout->GetPlotDeviceNames().at(1));
  EXPECT_EQ(layout->GetPlotDeviceNames().at(1), "DWF6 ePlot.pc3");
  // Every name in the settings paper table must be accepted. The bad names cover a missing or
  // wrong format, wrong units, a zero size, and the empty string.
  for (std::string_view name : settings::PaperSizeNames)
    EXPECT_NO_THROW(layout->SetMediaName(std::string(name))) << name;
  for (const char* bad : {"Letter", "A4", "ISO_A4_(210.00_x_297.00_CM)", "X_(0_x_5_MM)", ""})
    EXPECT_THROW(layout->SetMediaName(bad), EngineError) << bad;
}

TEST_F(OutputsTest, ZoomExtentsKeepsTheExtentsOfTheGeometry) {
  auto drawing = Open();
  // ZoomExtents must leave $EXTMIN and $EXTMAX at the bounds of the geometry; they are read back
  // from the engine's own database.
  app_->ZoomExtents();
  auto data = host::DataOfDatabase(drawing->GetDatabase());
  ASSERT_TRUE(data);
  const auto* lo = data->db.FindHeader("$EXTMIN");
  const auto* hi = data->db.FindHeader("$EXTMAX");
  ASSERT_TRUE(lo && hi);
  // The circle reaches from (50, 0) to (150, 100); the line from x 0 to 200.
  EXPECT_NEAR(lo->values.at(0).AsReal(), 0, 1e-6);
  // The y bounds come from the circle and get a looser tolerance than the x bounds.
  EXPECT_NEAR(lo->values.at(1).AsReal(), 0, 1e-3);
  EXPECT_NEAR(hi->values.at(0).AsReal(), 200, 1e-6);
  EXPECT_NEAR(hi->values.at(1).AsReal(), 100, 1e-3);
}

TEST_F(OutputsTest, BitmapSizesAndDepthsAreCheckedWithClearMessages) {
  // The result is not needed, but Open() sets app_.
  Open();
  auto bmp = app_->CreateBmpOut();
  for (int v : {0, -5}) {
    try {
      bmp->SetImageWidth(v);
      // If no exception is thrown, the FAIL records the failure. Otherwise, the message must name
      // "width" and the value itself, for example "-5".
      FAIL() << v;
    } catch (const EngineError& e) {
      EXPECT_NE(std::string(e.what()).find("width"), std::string::npos);
      EXPECT_NE(std::string(e.what()).find(std::to_string(v)), std::string::npos);
    }
    EXPECT_THROW(bmp->SetImageHeight(v), EngineError);
  }
  // These depths are unsupported and must be refused; the depths looped over in the next test are
  // all accepted.
  for (int bits : {1, 2, 12, 48}) EXPECT_THROW(bmp->SetBitsPerPixel(bits), EngineError) << bits;
}

TEST_F(OutputsTest, BitmapShowsThePlotOnWhiteAtEveryDepth) {
  auto drawing = Open();
  auto layout = drawing->GetActiveLayout();
  layout->SetCenterPlot(true);
  layout->SetStandardScale(0);
  layout->SetPlotType(1);
  // Depth 0 means the setter is not called, and the file must then use the default of 24 bits.
  for (int bits : {0, 4, 8, 16, 24, 32}) {
    SCOPED_TRACE(bits);
    auto bmp = app_->CreateBmpOut();
    bmp->SetImageWidth(400);
    bmp->SetImageHeight(300);
    if (bits) bmp->SetBitsPerPixel(bits);
    std::string out = dir_ / ("out" + std::to_string(bits) + ".bmp");
    bmp->RenderBitmap(drawing->GetDatabase(), out);
    image::Bitmap b = image::ReadBmpFile(out);
    EXPECT_EQ(b.width, 400);
    EXPECT_EQ(b.height, 300);
    EXPECT_EQ(b.bits_per_pixel, bits ? bits : 24);
    // 3780 pixels per metre is 3780 * 0.0254 ≈ 96 dpi.
    EXPECT_EQ(b.x_pixels_per_metre, 3780);
    EXPECT_EQ(b.y_pixels_per_metre, 3780);
    auto pixel = [&](int x, int y) {
      // Palette bitmaps store one index byte per pixel, which is looked up in the palette; other
      // depths are read back as three bytes per pixel.
      size_t i = static_cast<size_t>(y * b.width + x);
      if (b.HasPalette()) {
        image::Rgb c = b.palette.at(b.pixels.at(i));
        return c;
      }
      return image::Rgb{b.pixels[i * 3], b.pixels[i * 3 + 1], b.pixels[i * 3 + 2]};
    };
    // The drawing (200 x 100 wide, circle up to y 100) fits the width: the red line runs
    // through the middle row, the corners stay white paper.
    image::Rgb mid = pixel(200 - 60, 150);
    EXPECT_GE(mid.red, 200);
    EXPECT_LE(mid.green, 60);
    // These corner pixels lie a few pixels inside the image edges, outside the centred plot.
    EXPECT_EQ(pixel(2, 2), (image::Rgb{255, 255, 255}));
    EXPECT_EQ(pixel(397, 297), (image::Rgb{255, 255, 255}));
  }
}

}  // namespace
}  // namespace vz::engine::render
