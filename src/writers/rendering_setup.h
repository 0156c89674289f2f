// The setup shared by the drawn targets (DWF, PDF, images): background colour, the layout to
// draw, zoom to extents; and the plot settings the writers apply to the active layout.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "settings/conversion_settings.h"
#include "engine/api/engine.h"

namespace vz::writers {

inline constexpr std::string_view kColorProgId = engine::kTrueColorProgId;
// The plot device the DWF writer sets first, and the fallback when the listed one fails.
inline constexpr std::string_view kDwfPlotDevice = "DWF6 ePlot.pc3";

// Makes the background colour object (white for item 0, black otherwise), activates the
// chosen layout and zooms to the extents. Errors propagate: they end the run.
std::shared_ptr<engine::Color> ApplyRenderingSetup(engine::Application& application,
                                                   engine::Drawing& drawing,
                                                   const settings::TConversionSettings& settings);

// Chooses the plot device (the engine's second listed device, falling back to the DWF device)
// and the paper, when a paper is given and the engine takes it.
void DeviceSelection(engine::Layout& layout, std::optional<std::string_view> paper_name,
                     bool preset_dwf_device);

// Centred, scaled to fit, the drawing's extents.
void PlotFraming(engine::Layout& layout);

}  // namespace vz::writers
