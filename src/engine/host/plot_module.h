// What the engine host asks of its plotting part: the PDF, bitmap and DWF exports, DWF import,
// zooming to extents, the DWG preview image, and why a layout draws nothing. That part and
// the libraries it links (cairo, fontconfig, freetype, libjpeg, libpng, libtiff, zlib, libzip)
// are the plot module: linked into most programs, loaded on first use by the command line so
// that its start and its DWG/DXF conversions load none of them.
//
// The module keeps its own copy of the drawing model's code; what crosses between program and
// module is data (the database, the host's settings) and these calls, never identity: the
// host's objects are told apart by the host (EngineSettings::drawing_of).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/api/engine.h"
#include "engine/host/drawing_impl.h"

namespace vz::engine::host {

class PlotModule {
 public:
  virtual ~PlotModule() = default;
  virtual std::shared_ptr<PdfExport> CreatePdfExport(std::shared_ptr<EngineSettings> settings) const = 0;
  virtual std::shared_ptr<BmpOut> CreateBmpOut(std::shared_ptr<EngineSettings> settings) const = 0;
  virtual std::shared_ptr<DwfExport> CreateDwfExport(std::shared_ptr<EngineSettings> settings) const = 0;
  virtual std::shared_ptr<DwfImporter> CreateDwfImporter(
      std::shared_ptr<EngineSettings> settings) const = 0;
  // See ZoomToExtents in plot_job.h.
  virtual void ZoomToExtents(DrawingData& data, const EngineSettings& settings) const = 0;
  // Why the layout draws nothing; empty when it draws something.
  virtual std::string NothingToPlot(const model::Database& db, uint64_t layout) const = 0;
  // See DwgPreviewBmp in dwg_preview.h.
  virtual std::vector<uint8_t> DwgPreviewBmp(const EngineSettings& settings,
                                             const std::shared_ptr<Database>& database,
                                             const std::string& what) const = 0;
};

// The plot module of this program; throws EngineError naming the module's paths when it
// cannot be loaded.
const PlotModule& ThePlotModule();
// The implementation, part of the module's own code.
const PlotModule& LinkedPlotModule();

}  // namespace vz::engine::host

// Defined by the plot module's code (linked in, or exported by the module file).
extern "C" const vz::engine::host::PlotModule* vz_plot_module_v1();
