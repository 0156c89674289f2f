/*
 * Turns a layout of an open drawing into a plot. PreparePlot finds the drawing through the host's
 * drawing_of hook and picks the layout with its plot settings. PlotOptionsFor and OrientedPaper
 * derive the plotter options and the turned paper from that job, and ThrowPlotFailure turns
 * whatever the plotter throws into the engine's errors. ZoomToExtents runs the same extents pass
 * and error mapping but writes the result into the drawing's header.
 */
#include "engine/host/plot_job.h"

#include <filesystem>
#include <utility>

#include "engine/model/structure.h"
#include "engine/model/views/layout_views.h"

namespace vz::engine::host {

PlotJob PreparePlot(const EngineSettings& settings, const std::shared_ptr<Database>& database,
                    const std::string& layout_name, const std::string& what) {
  PlotJob job;
  // Without a drawing_of hook, or when it returns null, the job has no data and the next line
  // throws.
  if (settings.drawing_of) job.data = settings.drawing_of(database);
  if (!job.data) throw EngineError(what + ": the database is not one of this engine's drawings");
  if (job.data->closed) throw EngineError(what + ": the drawing is closed");
  // Layouts are tried in tab order and the first match wins, so names differing only in case
  // resolve to the earlier tab.
  for (model::Object* l : model::LayoutsInTabOrder(job.data->db)) {
    std::string name(model::LayoutView::Of(*l).layout.name);
    // An empty name selects by handle, so an active_layout matching no layout ends at the throw
    // below with "(active)".
    bool wanted = layout_name.empty() ? l->handle == job.data->active_layout
                                      : model::EqualsNoCase(name, layout_name);
    if (!wanted) continue;
    job.layout = l->handle;
    job.layout_name = name;
    job.settings = ReadPlotSettings(*l);
    return job;
  }
  throw EngineError(what + ": the drawing has no layout \"" +
                    (layout_name.empty() ? std::string("(active)") : layout_name) + "\"");
}

render::PlotLimits PlotLimitsOf(const EngineSettings& settings) {
  return {settings.limits.plot_budget, settings.cancel_check};
}

// Rethrowing inside try lets the catch clauses sort the stored exception by type; one that is no
// std::exception matches none and leaves this function as it is.
void ThrowPlotFailure(std::exception_ptr failure, const std::string& context) {
  try {
    std::rethrow_exception(failure);
  } catch (const render::PlotBudgetExceeded& e) {
    throw LimitError(context + e.what(), "More than the plot budget of " +
                                             std::to_string(e.budget()) + " steps to draw");
  } catch (const render::PlotCancelled& e) {
    throw CancelledError(context + e.what());
  } catch (const EngineError&) {
    // Engine errors keep their own message, without the context prefix.
    throw;
  } catch (const std::exception& e) {
    throw EngineError(context + e.what());
  }
}

// Example: a drawing at /d/x.dwg with support path /fonts gives "/fonts;/d"; a bare x.dwg gives
// "." as its folder; an unsaved drawing gives the support path alone.
std::string SearchPathOf(const DrawingData& data, const std::string& support_path) {
  if (data.path.empty()) return support_path;
  std::filesystem::path parent = std::filesystem::path(data.path).parent_path();
  std::string folder = parent.empty() ? std::string(".") : parent.string();
  return support_path.empty() ? folder : support_path + ";" + folder;
}

render::PlotOptions PlotOptionsFor(const PlotJob& job, double page_width_mm,
                                   double page_height_mm, bool force_fit,
                                   const std::string& support_path) {
  render::PlotOptions o;
  o.page_width_mm = page_width_mm;
  o.page_height_mm = page_height_mm;
  o.fit = force_fit || job.settings.standard_scale == 0;
  // Fitting always implies centring, whatever the layout's centred flag says.
  o.center = job.settings.centered || o.fit;
  o.support_path = SearchPathOf(*job.data, support_path);
  o.limits = job.limits;
  return o;
}

PaperSize OrientedPaper(const PlotJob& job, const std::string& support_path,
                        render::Box* extents) {
  PaperSize paper = job.settings.paper;
  render::Box e = render::LayoutExtents(job.data->db, job.layout,
                                        SearchPathOf(*job.data, support_path), job.limits);
  if (extents) *extents = e;
  // Empty extents count as wide. Example: 297 x 210 paper with extents 100 wide and 300 high: the
  // plot is not wide but the paper is, so the sides swap to 210 x 297.
  bool wide_plot = e.Empty() || e.Width() >= e.Height();
  if (wide_plot != (paper.width_mm >= paper.height_mm)) std::swap(paper.width_mm, paper.height_mm);
  return paper;
}

void ZoomToExtents(DrawingData& data, const EngineSettings& settings) {
  if (data.closed) throw EngineError("zoom to extents: the drawing is closed");
  if (data.active_layout == 0) return;
  render::Box e;
  try {
    e = render::LayoutExtents(data.db, data.active_layout,
                              SearchPathOf(data, settings.support_path), PlotLimitsOf(settings));
  } catch (...) {
    ThrowPlotFailure(std::current_exception(),
                     (data.path.empty() ? std::string() : data.path + ": ") +
                         "zoom to extents: ");
  }
  if (e.Empty()) return;
  auto layouts = model::LayoutsInTabOrder(data.db);
  // Model space is taken to be the first layout in tab order.
  bool model_space = !layouts.empty() && layouts.front()->handle == data.active_layout;
  auto point = [](double x, double y) {
    return std::vector<model::Tag>{model::Tag::Real(10, x), model::Tag::Real(20, y),
                                   model::Tag::Real(30, 0)};
  };
  data.db.SetHeader(model_space ? "$EXTMIN" : "$PEXTMIN", point(e.x0, e.y0));
  data.db.SetHeader(model_space ? "$EXTMAX" : "$PEXTMAX", point(e.x1, e.y1));
}

}  // namespace vz::engine::host
