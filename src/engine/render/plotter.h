// Plots one layout of a drawing database onto a page of a canvas: model space fitted to the
// paper, or a paper layout with each viewport's view of model space.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/model/database.h"
#include "engine/render/canvas.h"
#include "engine/render/plot_budget.h"

namespace vz::engine::render {

struct PlotOptions {
  double page_width_mm = 297;
  double page_height_mm = 210;
  Rgb paper{255, 255, 255};
  // Scale the plot area to fill the paper (less the margin); otherwise plot 1:1 in mm.
  bool fit = true;
  bool center = true;
  double margin_mm = 5;
  std::string support_path;  // ";"-separated folders searched for fonts
  bool viewport_borders = false;  // draw the frame of each paper-space viewport
  PlotLimits limits;  // for each pass over the layout (its extents, then the drawing)
  // The layout's extents when the caller has them already (LayoutExtents with the same
  // support path and limits): the plot then does not draw the layout a second time for them.
  std::optional<Box> extents;
};

// Extents of everything the layout draws, in the layout's own units; empty when nothing.
// Throws PlotBudgetExceeded or PlotCancelled as PlotLayout does.
Box LayoutExtents(const model::Database& db, uint64_t layout_handle,
                  const std::string& support_path = {}, const PlotLimits& limits = {});

// Why the layout with handle `layout_handle` draws nothing, decided from its entities (and
// those of model space behind its viewports, and of inserted blocks): no entities, only
// entities on hidden layers, only solid-modeler data with no edges that can be read, or only
// circles and arcs without a positive radius. Empty when the layout
// holds something drawable.
std::string NothingToPlot(const model::Database& db, uint64_t layout_handle);

// Draws the layout with handle `layout_handle` (a LAYOUT object) as one page of `canvas`.
// Throws std::invalid_argument when the handle names no layout, PlotBudgetExceeded when a
// pass over the layout takes more steps than options.limits allow, PlotCancelled when the
// limits' cancellation check asks to stop.
void PlotLayout(const model::Database& db, uint64_t layout_handle, const PlotOptions& options,
                Canvas& canvas);

}  // namespace vz::engine::render
