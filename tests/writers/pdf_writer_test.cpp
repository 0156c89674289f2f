/*
 * Tests WritePdf against the fake engine. Each test opens "/in/plan.dwg", clears the log and runs
 * the writer. It then checks the exact call sequence, that the no-paper row skips the media call
 * but still exports, and that an export failure reaches the caller with the engine's message.
 */
#include "writers/pdf_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/fake_engine.h"

namespace vz::writers {
namespace {

using ::testing::ElementsAre;

class PdfWriterTest : public ::testing::Test {
 protected:
  void Write() {
    host_ = engine_->Factory()();
    app_ = host_->GetApplication();
    drawing_ = app_->GetDocuments()->OpenDrawing("/in/plan.dwg", false, false);
    engine_->ClearCalls();
    WritePdf({*app_, drawing_, output_, settings_});
  }

  std::shared_ptr<test::FakeEngine> engine_ = test::MakeFakeEngine();
  std::unique_ptr<engine::EngineHost> host_;
  std::shared_ptr<engine::Application> app_;
  std::shared_ptr<engine::Drawing> drawing_;
  std::string output_ = "/dev/null";
  settings::TConversionSettings settings_;
};

TEST_F(PdfWriterTest, CallsInOrderWithTheDrawingsNameAndFixedOptions) {
  settings_.PdfPaperSize = 66;
  Write();
  // Both SetPdfText calls get the path that GetDrawingName returned, which is the path the drawing
  // was opened with. The option values are fixed and do not come from the settings.
  EXPECT_THAT(engine_->Calls(),
              ElementsAre("GetActiveLayout", "RefreshPlotDeviceInfo", "GetPlotDeviceNames",
                          "SetPlotDevice(DWF6 ePlot.pc3)", "GetMediaNames",
                          "SetMediaName(ISO_A4_(210.00_x_297.00_MM))",
                          "SetPlotWithPlotStyles(false)", "SetCenterPlot(true)",
                          "SetStandardScale(0)", "SetPlotType(1)", "CreatePdfExport",
                          "GetLayoutName", "AddPdfLayout(Layout1)", "GetDrawingName",
                          "SetPdfTextB(/in/plan.dwg)", "GetDrawingName",
                          "SetPdfTextA(/in/plan.dwg)", "SetPdfOptionA(0)", "SetPdfOptionC(0)",
                          "SetPdfOptionB(0)", "SetPdfOptionD(-1)", "SetPdfOptionE(0)",
                          "GetDatabase", "ExportPdf(/dev/null,15)"));
}

TEST_F(PdfWriterTest, NoPaperRowSetsNoPaper) {
  // -1 as the paper row means no SetMediaName call, while exactly one export still happens.
  settings_.PdfPaperSize = -1;
  Write();
  EXPECT_TRUE(engine_->CallsNamed({"SetMediaName"}).empty());
  EXPECT_EQ(engine_->CallsNamed({"ExportPdf"}).size(), 1u);
}

TEST_F(PdfWriterTest, ExportFailurePropagatesTheEnginesMessage) {
  // The '*' rule matches ExportPdf whatever its arguments, so the writer's real path and code need
  // not be spelled out.
  engine_->FailOn("ExportPdf*", "disk full");
  try {
    Write();
    ADD_FAILURE() << "no error";
  } catch (const engine::EngineError& e) {
    EXPECT_STREQ(e.what(), "disk full");
  }
}

}  // namespace
}  // namespace vz::writers
