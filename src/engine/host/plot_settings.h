// Plot devices, their media and the plot settings a layout keeps.
#pragma once

#include <optional>
#include <string>

#include "engine/api/engine.h"
#include "engine/model/object.h"

namespace vz::engine::host {

// The fixed device list: "None" plots nothing; the others take any media below.
const TextList& PlotDeviceNames();
// The media a device lists: ISO A and B sheets (plain, expanded and full bleed, both
// orientations) and the ANSI and ARCH sheets. Any other name of the form
// "NAME_(W_x_H_MM)" or "NAME_(W_x_H_Inches)" counts as listed too, its size read from it.
TextList MediaNamesOf(const std::string& device);
bool DeviceListsMedia(const std::string& device, const std::string& media);

struct PaperSize {
  double width_mm = 0, height_mm = 0;
};
// Size read from a media name; nullopt when the name carries none.
std::optional<PaperSize> MediaSize(const std::string& media);

// Plot settings of a LAYOUT object.
struct LayoutPlotSettings {
  std::string device;
  std::string media;
  bool centered = false;
  bool with_plot_styles = false;
  int standard_scale = 0;
  int plot_type = 0;
  PaperSize paper;  // from the media name, else the layout's paper size, else A4 landscape
};
LayoutPlotSettings ReadPlotSettings(const model::Object& layout);

}  // namespace vz::engine::host
