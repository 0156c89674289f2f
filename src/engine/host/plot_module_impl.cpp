/*
 * Supplies the module's PlotModule. Each factory method hands the shared settings to a new export
 * or import object, and the other methods forward straight to the free functions of the module's
 * own host and render code. LinkedPlotModule hands out one instance, built on its first call, so
 * every caller shares the same object, which holds no state.
 */
#include "engine/host/bmp_out.h"
#include "engine/host/dwf_export.h"
#include "engine/host/dwf_importer.h"
#include "engine/host/dwg_preview.h"
#include "engine/host/pdf_export.h"
#include "engine/host/plot_job.h"
#include "engine/host/plot_module.h"
#include "engine/render/plotter.h"

namespace vz::engine::host {
namespace {

class PlotModuleImpl final : public PlotModule {
 public:
  std::shared_ptr<PdfExport> CreatePdfExport(std::shared_ptr<EngineSettings> s) const override {
    return std::make_shared<PdfExportImpl>(std::move(s));
  }
  std::shared_ptr<BmpOut> CreateBmpOut(std::shared_ptr<EngineSettings> s) const override {
    return std::make_shared<BmpOutImpl>(std::move(s));
  }
  std::shared_ptr<DwfExport> CreateDwfExport(std::shared_ptr<EngineSettings> s) const override {
    return std::make_shared<DwfExportImpl>(std::move(s));
  }
  std::shared_ptr<DwfImporter> CreateDwfImporter(std::shared_ptr<EngineSettings> s) const override {
    return std::make_shared<DwfImporterImpl>(std::move(s));
  }
  // The host:: qualification is needed because the unqualified name would find this member instead
  // of the free function.
  void ZoomToExtents(DrawingData& data, const EngineSettings& settings) const override {
    host::ZoomToExtents(data, settings);
  }
  std::string NothingToPlot(const model::Database& db, uint64_t layout) const override {
    return render::NothingToPlot(db, layout);
  }
  std::vector<uint8_t> DwgPreviewBmp(const EngineSettings& settings,
                                     const std::shared_ptr<Database>& database,
                                     const std::string& what) const override {
    return host::DwgPreviewBmp(settings, database, what);
  }
};

}  // namespace

const PlotModule& LinkedPlotModule() {
  static const PlotModuleImpl module;
  return module;
}

}  // namespace vz::engine::host
