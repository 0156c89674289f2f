/*
 * Prepares the engine for drawn output. ApplyRenderingSetup builds the background colour object,
 * switches the active layout and zooms. The two layout helpers then let the writers choose a plot
 * device and paper and set the plot framing on whichever layout is active.
 */
#include "writers/rendering_setup.h"

namespace vz::writers {

std::shared_ptr<engine::Color> ApplyRenderingSetup(engine::Application& application,
                                                   engine::Drawing& drawing,
                                                   const settings::TConversionSettings& settings) {
  auto object = application.CreateInterfaceObject(std::string(kColorProgId));
  auto color = std::dynamic_pointer_cast<engine::Color>(object);
  if (!color) {
    throw engine::EngineError("the engine object \"" + std::string(kColorProgId) +
                              "\" is not a colour");
  }
  // Item 0 gives white; every other value, including out-of-range ones, gives black.
  if (settings.BackgroundColor == 0) {
    color->SetRGB(255, 255, 255);
  } else {
    color->SetRGB(0, 0, 0);
  }

  // A value of 1 activates model space and 2 the numbered layout when it exists. Any other value,
  // or a number at or past the layout count, keeps the current active layout.
  if (settings.SourceLayout == 1) {
    drawing.SetActiveLayout(drawing.GetModelSpace()->GetSpaceLayout());
  } else if (settings.SourceLayout == 2) {
    auto layouts = drawing.GetDatabase()->GetLayouts();
    if (settings.LayoutNumber < layouts->GetLayoutCount()) {
      drawing.SetActiveLayout(layouts->GetLayoutItem(settings.LayoutNumber));
    }
  }

  application.ZoomExtents();
  return color;
}

void DeviceSelection(engine::Layout& layout, std::optional<std::string_view> paper_name,
                     bool preset_dwf_device) {
  if (preset_dwf_device) layout.SetPlotDevice(std::string(kDwfPlotDevice));
  layout.RefreshPlotDeviceInfo();
  const engine::TextList devices = layout.GetPlotDeviceNames();
  // The list's upper bound must exceed 0: a second entry exists.
  if (devices.size() > 1) {
    // Reading the media names probes the second device. If either call throws, the DWF device is
    // tried instead, and if that also throws the error is swallowed.
    try {
      layout.SetPlotDevice(devices[1]);
      layout.GetMediaNames();
    } catch (const std::exception&) {
      try {
        layout.SetPlotDevice(std::string(kDwfPlotDevice));
      } catch (const std::exception&) {
        // The layout keeps whatever device it has.
      }
    }
  }
  if (paper_name) {
    try {
      layout.SetMediaName(std::string(*paper_name));
    } catch (const std::exception&) {
      // A paper the device does not list leaves the layout's paper as it was.
    }
  }
}

void PlotFraming(engine::Layout& layout) {
  layout.SetCenterPlot(true);
  layout.SetStandardScale(0);
  layout.SetPlotType(1);
}

}  // namespace vz::writers
