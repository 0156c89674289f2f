/*
 * Tests the rendering setup functions against a fake engine that records each call it receives as
 * a string. Each test opens a drawing through the OpenDrawing helper, applies settings or calls a
 * setup function, and compares the recorded call sequence with the expected one. Failures are
 * injected per call name with FailOn, which lets the tests check which engine errors propagate and
 * which are swallowed.
 */
#include "writers/rendering_setup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/fake_engine.h"

namespace vz::writers {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// An engine with one open drawing and its active layout; the calls made so far cleared.
struct OpenDrawing {
  // The drawing is reached through the host's factory, application and documents. The recorded
  // calls are then cleared so expectations list only the calls made by the code under test.
  OpenDrawing() {
    host_ = engine_->Factory()();
    app_ = host_->GetApplication();
    drawing_ = app_->GetDocuments()->OpenDrawing("in.dwg", false, false);
    layout_ = drawing_->GetActiveLayout();
    engine_->ClearCalls();
  }
  std::vector<std::string> Calls() { return engine_->Calls(); }

  // The host is created from this engine's factory, so tests steer it directly with
  // SetLayoutCount, SetDeviceNames and FailOn.
  std::shared_ptr<test::FakeEngine> engine_ = test::MakeFakeEngine();
  std::unique_ptr<engine::EngineHost> host_;
  std::shared_ptr<engine::Application> app_;
  std::shared_ptr<engine::Drawing> drawing_;
  std::shared_ptr<engine::Layout> layout_;
  settings::TConversionSettings settings_;
};

// Protected inheritance lets the test bodies use the helper's members directly.
class RenderingSetupTest : public ::testing::Test, protected OpenDrawing {};

TEST_F(RenderingSetupTest, BackgroundLayoutAndZoomByChoice) {
  struct Case {
    std::string name;
    int background, source_layout, layout_number, layouts;
    std::vector<std::string> calls;
  };
  // Built from kColorProgId so the expectation follows the constant.
  const std::string create = "CreateInterfaceObject(" + std::string(kColorProgId) + ")";
  const std::vector<Case> cases = {
      {"current layout, white", 0, 0, 1, 3, {create, "SetRGB(255,255,255)", "ZoomExtents"}},
      {"black", 1, 0, 1, 3, {create, "SetRGB(0,0,0)", "ZoomExtents"}},
      {"any other background is black", 5, 0, 1, 3, {create, "SetRGB(0,0,0)", "ZoomExtents"}},
      {"model", 0, 1, 1, 3,
       {create, "SetRGB(255,255,255)", "GetModelSpace", "GetSpaceLayout", "SetActiveLayout(Model)",
        "ZoomExtents"}},
      {"paper layout 1", 0, 2, 1, 3,
       {create, "SetRGB(255,255,255)", "GetDatabase", "GetLayouts", "GetLayoutCount",
        "GetLayoutItem(1)", "SetActiveLayout(Layout1)", "ZoomExtents"}},
      {"layout number equal to the count changes nothing", 0, 2, 3, 3,
       {create, "SetRGB(255,255,255)", "GetDatabase", "GetLayouts", "GetLayoutCount",
        "ZoomExtents"}},
      {"unknown source layout", 0, 7, 1, 3, {create, "SetRGB(255,255,255)", "ZoomExtents"}},
  };
  // All cases share one drawing, so calls are cleared on each pass. Every settings field used is
  // overwritten, so no case inherits values from the one before.
  for (const auto& c : cases) {
    engine_->ClearCalls();
    engine_->SetLayoutCount(c.layouts);
    settings_.BackgroundColor = c.background;
    settings_.SourceLayout = c.source_layout;
    settings_.LayoutNumber = c.layout_number;
    // For source layout 2, layout number 1 and 3 layouts, GetLayoutItem(1) is reached. With layout
    // number 3 against a count of 3, no item is fetched.
    EXPECT_NE(ApplyRenderingSetup(*app_, *drawing_, settings_), nullptr) << c.name;
    EXPECT_EQ(Calls(), c.calls) << c.name;
  }
}

TEST_F(RenderingSetupTest, SetupFailuresPropagate) {
  // A fresh drawing per failing call keeps injected failures from piling up. SourceLayout 2 makes
  // the GetLayouts path run at all.
  for (const char* failing : {"CreateInterfaceObject*", "GetLayouts", "ZoomExtents"}) {
    OpenDrawing fresh;
    fresh.engine_->FailOn(failing, "no");
    fresh.settings_.SourceLayout = 2;
    EXPECT_THROW(ApplyRenderingSetup(*fresh.app_, *fresh.drawing_, fresh.settings_),
                 engine::EngineError)
        << failing;
  }
}

TEST_F(RenderingSetupTest, DeviceSelectionTakesTheSecondDeviceAndThePaper) {
  // Passing true makes the DWF device be set first. With the fake's default list, the second
  // device is the DWF device again, so it is set twice.
  DeviceSelection(*layout_, "ISO_A4_(297.00_x_210.00_MM)", true);
  EXPECT_THAT(Calls(), ElementsAre("SetPlotDevice(DWF6 ePlot.pc3)", "RefreshPlotDeviceInfo",
                                   "GetPlotDeviceNames", "SetPlotDevice(DWF6 ePlot.pc3)",
                                   "GetMediaNames", "SetMediaName(ISO_A4_(297.00_x_210.00_MM))"));
}

TEST_F(RenderingSetupTest, DeviceSelectionFallbacksAndIgnoredFailures) {
  struct Case {
    std::string name;
    std::vector<std::string> devices;
    std::vector<std::string> failing;
    bool with_paper;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {"single device: left as it is", {"Only"}, {}, true,
       {"RefreshPlotDeviceInfo", "GetPlotDeviceNames", "SetMediaName(P)"}},
      {"no paper chosen", {"A", "B"}, {}, false,
       {"RefreshPlotDeviceInfo", "GetPlotDeviceNames", "SetPlotDevice(B)", "GetMediaNames"}},
      {"listed device refused: DWF device", {"A", "B"}, {"SetPlotDevice(B)"}, true,
       {"RefreshPlotDeviceInfo", "GetPlotDeviceNames", "SetPlotDevice(B)",
        "SetPlotDevice(DWF6 ePlot.pc3)", "SetMediaName(P)"}},
      {"media list fails: DWF device", {"A", "B"}, {"GetMediaNames"}, true,
       {"RefreshPlotDeviceInfo", "GetPlotDeviceNames", "SetPlotDevice(B)", "GetMediaNames",
        "SetPlotDevice(DWF6 ePlot.pc3)", "SetMediaName(P)"}},
      {"fallback refused too, paper refused: all ignored", {"A", "B"},
       {"SetPlotDevice*", "SetMediaName*"}, true,
       {"RefreshPlotDeviceInfo", "GetPlotDeviceNames", "SetPlotDevice(B)",
        "SetPlotDevice(DWF6 ePlot.pc3)", "SetMediaName(P)"}},
  };
  // A fresh drawing per case, because device names and failure rules would otherwise carry over.
  for (const auto& c : cases) {
    OpenDrawing fresh;
    fresh.engine_->SetDeviceNames(c.devices);
    // A rule ending in * covers every call with that prefix, so both device attempts fail in the
    // last case.
    for (const auto& rule : c.failing) fresh.engine_->FailOn(rule);
    // With false there is no leading DWF call. Failures here are all expected to be swallowed.
    EXPECT_NO_THROW(DeviceSelection(*fresh.layout_,
                                    c.with_paper ? std::optional<std::string_view>("P")
                                                 : std::nullopt,
                                    false))
        << c.name;
    EXPECT_EQ(fresh.Calls(), c.calls) << c.name;
  }
}

TEST_F(RenderingSetupTest, DeviceListFailureEndsTheRun) {
  // Failing to list devices, unlike refused devices or media lists, reaches the caller.
  engine_->FailOn("GetPlotDeviceNames");
  EXPECT_THROW(DeviceSelection(*layout_, std::nullopt, true), engine::EngineError);
}

TEST_F(RenderingSetupTest, PlotFramingCentresFitsAndPlotsExtents) {
  PlotFraming(*layout_);
  // The order here is centring, then scale, then plot type.
  EXPECT_THAT(Calls(), ElementsAre("SetCenterPlot(true)", "SetStandardScale(0)", "SetPlotType(1)"));
}

}  // namespace
}  // namespace vz::writers
