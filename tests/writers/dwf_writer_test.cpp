/*
 * Tests WriteDwf against the fake engine. Each test opens a drawing through a new host, clears the
 * call log, runs the writer, and then compares the logged engine calls with the expected order and
 * arguments. The failure test makes one call throw and checks that the engine's message reaches
 * the caller unchanged.
 */
#include "writers/dwf_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/fake_engine.h"

namespace vz::writers {
namespace {

using ::testing::ElementsAre;

class DwfWriterTest : public ::testing::Test {
 protected:
  // The log is cleared after the host, drawing and colour object are made, so only the writer's
  // own calls remain. host_ and app_ are members so that they outlive the writer call.
  void Write() {
    host_ = engine_->Factory()();
    app_ = host_->GetApplication();
    drawing_ = app_->GetDocuments()->OpenDrawing("/in/plan.dwg", false, false);
    // This colour object is handed to the writer, which passes it to the engine; the log shows it
    // as SetDwfBackground(color).
    auto color = std::dynamic_pointer_cast<engine::Color>(
        app_->CreateInterfaceObject(std::string(engine::kTrueColorProgId)));
    engine_->ClearCalls();
    WriteDwf({*app_, drawing_, output_, settings_}, color);
  }

  std::shared_ptr<test::FakeEngine> engine_ = test::MakeFakeEngine();
  std::unique_ptr<engine::EngineHost> host_;
  std::shared_ptr<engine::Application> app_;
  std::shared_ptr<engine::Drawing> drawing_;
  std::string output_ = "/dev/null";
  settings::TConversionSettings settings_;
};

TEST_F(DwfWriterTest, CallsInOrderWithPresetDeviceAndFixedPageTexts) {
  settings_.DwfPaperSize = 66;
  settings_.DwfVersion = 1;
  settings_.DwfFormat = 2;
  Write();
  // This is the fake's whole log. "DWF6 ePlot.pc3" is one of the fake's default device names, and
  // the texts after GetLayoutName and GetApplicationFullName are what the fake answers.
  EXPECT_THAT(engine_->Calls(),
              ElementsAre("GetActiveLayout", "SetPlotDevice(DWF6 ePlot.pc3)", "RefreshPlotDeviceInfo",
                          "GetPlotDeviceNames", "SetPlotDevice(DWF6 ePlot.pc3)", "GetMediaNames",
                          "SetMediaName(ISO_A4_(210.00_x_297.00_MM))", "SetCenterPlot(true)",
                          "SetStandardScale(0)", "SetPlotType(1)", "CreateDwfExport",
                          "SetDwfOptionA(0)", "SetDwfOptionB(0)", "SetDwfBackground(color)",
                          "GetLayoutName", "AddDwfPage(Layout1)", "GetDwfPage(0)",
                          "SetPageAuthor(Vantor DWF Converter)", "SetPageComments(none)",
                          "SetPageSubject(dwf export  )", "SetPageCopyright()",
                          "GetApplicationFullName", "SetPageTitle(Fake Engine)",
                          "GetActiveDrawing", "GetDatabase", "ExportDwf(/dev/null,2,55)"));
}

TEST_F(DwfWriterTest, VersionAndFormatItemsMapToTheExportCodes) {
  struct Case {
    int32_t version_item, format_item;
    const char* export_call;
  };
  // Items 3 and -1 lie outside the mapped items, and both export with 0 and 0.
  const Case cases[] = {
      {0, 0, "ExportDwf(/dev/null,1,42)"},  {1, 1, "ExportDwf(/dev/null,0,55)"},
      {2, 2, "ExportDwf(/dev/null,2,600)"}, {3, 3, "ExportDwf(/dev/null,0,0)"},
      {-1, -1, "ExportDwf(/dev/null,0,0)"},
  };
  // Every case reuses the same engine; Write clears the log each time, so only that case's single
  // ExportDwf call is compared.
  for (const Case& c : cases) {
    settings_.DwfVersion = c.version_item;
    settings_.DwfFormat = c.format_item;
    Write();
    EXPECT_THAT(engine_->CallsNamed({"ExportDwf"}), ElementsAre(c.export_call))
        << c.version_item << "/" << c.format_item;
  }
}

TEST_F(DwfWriterTest, NoPaperRowSetsNoPaperAndStillExports) {
  // With -1 as the paper row the writer skips SetMediaName entirely but still exports once.
  settings_.DwfPaperSize = -1;
  Write();
  EXPECT_TRUE(engine_->CallsNamed({"SetMediaName"}).empty());
  EXPECT_EQ(engine_->CallsNamed({"ExportDwf"}).size(), 1u);
}

// Every failure keeps the engine's message; the run makes it the file's row and cause.
TEST_F(DwfWriterTest, FailuresPropagateWithTheEnginesMessage) {
  // A name ending in '*' matches the call with any arguments. Each step gets a new fake engine, so
  // only one failure rule is active at a time.
  for (const char* failing : {"CreateDwfExport", "AddDwfPage*", "SetPageTitle*",
                              "GetActiveDrawing", "GetDatabase", "ExportDwf*"}) {
    engine_ = test::MakeFakeEngine();
    engine_->FailOn(failing, "disk full");
    try {
      Write();
      ADD_FAILURE() << failing << ": no error";
    } catch (const engine::EngineError& e) {
      EXPECT_STREQ(e.what(), "disk full") << failing;
    }
  }
}

}  // namespace
}  // namespace vz::writers
