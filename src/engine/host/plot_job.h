// What the PDF export and the bitmap output plot: a layout of an open drawing with its plot
// settings, turned into options of the plotter.
#pragma once

#include <exception>
#include <memory>
#include <string>

#include "engine/api/engine.h"
#include "engine/host/drawing_impl.h"
#include "engine/host/plot_settings.h"
#include "engine/render/plotter.h"

namespace vz::engine::host {

struct PlotJob {
  std::shared_ptr<DrawingData> data;
  uint64_t layout = 0;
  std::string layout_name;
  LayoutPlotSettings settings;
  render::PlotLimits limits;  // every pass over the layout (extents, drawing) keeps to them
};

// The plot budget and cancellation check of the host's settings.
render::PlotLimits PlotLimitsOf(const EngineSettings& settings);

// Throws the failure of a plot as the engine error it stands for: a spent plot budget as
// LimitError, a stop request as CancelledError, anything else as EngineError; `context` (the
// output and the operation) leads the message.
[[noreturn]] void ThrowPlotFailure(std::exception_ptr failure, const std::string& context);

// The layout named `layout_name` (the active layout when empty) of the drawing behind
// `database` (as the host of `settings` finds it). Throws EngineError naming `what` when the database is not one of this engine's,
// the drawing is closed or the layout does not exist.
PlotJob PreparePlot(const EngineSettings& settings, const std::shared_ptr<Database>& database,
                    const std::string& layout_name, const std::string& what);

// The folders searched for fonts and referenced files: the support paths, then the folder
// of the drawing file.
std::string SearchPathOf(const DrawingData& data, const std::string& support_path);

// Plotter options for a page of the given size. With standard scale 0 (or `force_fit`) the
// plot is scaled to fit, otherwise drawn 1:1 in millimetres; centring follows the layout.
// The plot area is always the extents (plot type 1): other plot types are kept in the layout
// but plotted as extents.
render::PlotOptions PlotOptionsFor(const PlotJob& job, double page_width_mm,
                                   double page_height_mm, bool force_fit,
                                   const std::string& support_path);

// The paper of the layout, turned so that its long side runs along the long side of the
// plot's extents (the plotter has no rotation setting of its own). The extents, in the
// layout's units, go to `extents` when given.
PaperSize OrientedPaper(const PlotJob& job, const std::string& support_path,
                        render::Box* extents = nullptr);

// Computes the extents of the active layout's geometry and keeps them in the drawing's
// header ($EXTMIN/$EXTMAX for model space, $PEXTMIN/$PEXTMAX for paper layouts).
void ZoomToExtents(DrawingData& data, const EngineSettings& settings);

}  // namespace vz::engine::host
