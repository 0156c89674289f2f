/*
 * Describes the fixed plot devices and their paper sizes and reads a layout's plot settings. The
 * media list is built once from sheet tables as formatted names. MediaSize parses the size back
 * out of any such name, and ReadPlotSettings takes the paper from it first.
 */
#include "engine/host/plot_settings.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "engine/model/views/layout_views.h"

namespace vz::engine::host {
namespace {

struct Sheet {
  const char* name;
  double w, h;
};

// Two decimals, so 210 becomes "210.00" and 8.5 becomes "8.50" in the media names.
std::string Size(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

TextList BuildMediaNames() {
  TextList out;
  const Sheet iso[] = {{"A0", 841, 1189}, {"A1", 594, 841}, {"A2", 420, 594},
                       {"A3", 297, 420},  {"A4", 210, 297}, {"A5", 148, 210},
                       {"B0", 1000, 1414}, {"B1", 707, 1000}, {"B2", 500, 707},
                       {"B3", 353, 500},  {"B4", 250, 353}, {"B5", 176, 250},
                       {"2A0", 1189, 1682}, {"4A0", 1682, 2378}};
  // Each sheet is listed upright, then turned, e.g. ISO_A4_(210.00_x_297.00_MM) then
  // ISO_A4_(297.00_x_210.00_MM). Three prefixes times 14 ISO sheets times two gives 84 names, and
  // ANSI and ARCH add 36 each, 156 in all.
  for (const char* prefix : {"ISO_", "ISO_expand_", "ISO_full_bleed_"})
    for (const Sheet& s : iso)
      for (bool turned : {false, true})
        out.push_back(std::string(prefix) + s.name + "_(" + Size(turned ? s.h : s.w) + "_x_" +
                      Size(turned ? s.w : s.h) + "_MM)");
  const Sheet ansi[] = {{"A", 8.5, 11}, {"B", 11, 17}, {"C", 17, 22},
                        {"D", 22, 34}, {"E", 34, 44}, {"F", 28, 40}};
  const Sheet arch[] = {{"A", 9, 12},  {"B", 12, 18}, {"C", 18, 24},
                        {"D", 24, 36}, {"E", 36, 48}, {"E1", 30, 42}};
  for (const char* prefix : {"ANSI_", "ANSI_expand_", "ANSI_full_bleed_"})
    for (const Sheet& s : ansi)
      for (bool turned : {false, true})
        out.push_back(std::string(prefix) + s.name + "_(" + Size(turned ? s.h : s.w) + "_x_" +
                      Size(turned ? s.w : s.h) + "_Inches)");
  for (const char* prefix : {"ARCH_", "ARCH_expand_", "ARCH_full_bleed_"})
    for (const Sheet& s : arch)
      for (bool turned : {false, true})
        out.push_back(std::string(prefix) + s.name + "_(" + Size(turned ? s.h : s.w) + "_x_" +
                      Size(turned ? s.w : s.h) + "_Inches)");
  return out;
}

// The whole text must be a number lying strictly between 0 and 100000, so "0", "-5" and "12mm" all
// fail.
bool ParseNumber(std::string_view s, double& out) {
  if (s.empty()) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && out > 0 && out < 1e5;
}

}  // namespace

const TextList& PlotDeviceNames() {
  // The second entry is the device the DWF and PDF writers choose.
  static const TextList kDevices = {"None", "DWF6 ePlot.pc3", "PDF.pc3", "Bitmap.pc3"};
  return kDevices;
}

TextList MediaNamesOf(const std::string& device) {
  if (device == "None" || device == "none_device") return {};
  // Every device except the two "None" names gets the same list, built on the first call and
  // returned as a copy.
  static const TextList kNames = BuildMediaNames();
  return kNames;
}

bool DeviceListsMedia(const std::string& device, const std::string& media) {
  if (device == "None" || device == "none_device") return false;
  TextList names = MediaNamesOf(device);
  return std::find(names.begin(), names.end(), media) != names.end() || MediaSize(media);
}

std::optional<PaperSize> MediaSize(const std::string& media) {
  // "..._(W_x_H_MM)" or "..._(W_x_H_Inches)"
  size_t open = media.rfind("_(");
  if (open == std::string::npos || media.empty() || media.back() != ')') return std::nullopt;
  // The view leaves out the "_(" and the closing bracket: for ISO_A4_(210.00_x_297.00_MM) it is
  // 210.00_x_297.00_MM.
  std::string_view inner(media.data() + open + 2, media.size() - open - 3);
  double factor = 0;
  if (inner.size() > 3 && inner.substr(inner.size() - 3) == "_MM") {
    factor = 1;
    inner.remove_suffix(3);
  } else if (inner.size() > 7 && inner.substr(inner.size() - 7) == "_Inches") {
    // Inch sizes become millimetres: ANSI_A_(8.50_x_11.00_Inches) gives 215.9 x 279.4.
    factor = 25.4;
    inner.remove_suffix(7);
  } else {
    return std::nullopt;
  }
  size_t x = inner.find("_x_");
  if (x == std::string_view::npos) return std::nullopt;
  double w = 0, h = 0;
  if (!ParseNumber(inner.substr(0, x), w) || !ParseNumber(inner.substr(x + 3), h))
    return std::nullopt;
  return PaperSize{w * factor, h * factor};
}

LayoutPlotSettings ReadPlotSettings(const model::Object& layout) {
  LayoutPlotSettings s;
  const model::PlotSettingsPart plot = model::LayoutView::Of(layout).plot;
  s.device = plot.device;
  s.media = plot.media;
  // Flag value 4 means centred, value 32 plotting with plot styles.
  s.centered = plot.flags & 4;
  s.with_plot_styles = plot.flags & 32;
  s.standard_scale = static_cast<int>(plot.standard_scale);
  s.plot_type = static_cast<int>(plot.plot_type);
  // A size read from the media name wins over the stored paper size, and the stored one is used
  // only when both its sides are positive.
  if (auto size = MediaSize(s.media)) {
    s.paper = *size;
  } else if (plot.paper_width > 0 && plot.paper_height > 0) {
    s.paper = {plot.paper_width, plot.paper_height};
  } else {
    s.paper = {297, 210};
  }
  return s;
}

}  // namespace vz::engine::host
