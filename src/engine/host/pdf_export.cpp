#include "engine/host/pdf_export.h"

#include <cairo-pdf.h>

#include <optional>

#include "engine/api/export_options.h"
#include "engine/dxf/text_codec.h"
#include "engine/host/plot_job.h"
#include "engine/io/temporary_file.h"
#include "engine/render/cairo_canvas.h"
#include "engine/render/filter_canvas.h"

namespace vz::engine::host {
namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;

// A failed write is kept by the file and reported after the surface is finished; cairo is
// told every write succeeded, because finishing a surface whose stream reported an error
// crashes some cairo releases.
cairo_status_t WriteToFile(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<io::AtomicFile*>(closure)->Write(data, length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

int32_t PdfExportImpl::AddPdfLayout(const std::string& layout_name) {
  if (layout_name.empty()) throw EngineError("PDF export: a layout name is empty");
  layouts_.push_back(layout_name);
  return static_cast<int32_t>(layouts_.size() - 1);
}

void PdfExportImpl::ExportPdf(const std::shared_ptr<Database>& database, const std::string& path,
                              int32_t flags) {
  if (flags & ~kPdfAllFlags)
    throw EngineError(path + ": PDF export flags " + std::to_string(flags) +
                      " hold bits other than 1, 2, 4 and 8");
  const std::string& support = settings_->support_path;
  std::vector<PlotJob> jobs;
  if (layouts_.empty()) jobs.push_back(PreparePlot(*settings_, database, "", path));
  for (const std::string& name : layouts_) jobs.push_back(PreparePlot(*settings_, database, name, path));
  for (PlotJob& job : jobs) job.limits = PlotLimitsOf(*settings_);

  std::optional<io::AtomicFile> file;
  try {
    file.emplace(path);
  } catch (const io::FileWriteError& e) {
    throw EngineError(e.what());
  }
  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(WriteToFile, &*file, 595, 842);
  if (flags & kPdfDocumentInfo) {
    // The texts are the drawing's name, which need not be UTF-8 (a file name is any bytes);
    // cairo refuses invalid UTF-8 and would fail the whole PDF.
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE,
                                   dxf::ToValidUtf8(title_).c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_SUBJECT,
                                   dxf::ToValidUtf8(subject_).c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR,
                                   "VuzuZavarid drawing engine");
  }
  std::exception_ptr failure;
  try {
    render::CairoCanvas cairo(surface, kPointsPerMm, 0.1);
    cairo.SetTextAsPaths(!searchable_text_);
    render::FilterCanvas canvas(cairo, monochrome_, thin_lines_);
    int page = 1;
    for (const PlotJob& job : jobs) {
      render::Box extents;
      PaperSize paper = OrientedPaper(job, support, &extents);
      render::PlotOptions o =
          PlotOptionsFor(job, paper.width_mm, paper.height_mm, (flags & kPdfFitToPaper) != 0, support);
      o.extents = extents;
      if (flags & kPdfCenter) o.center = true;
      if (dark_paper_) o.paper = {0, 0, 0};
      o.viewport_borders = viewport_borders_;
      if (flags & kPdfBookmarks) {
        std::string dest = "page=" + std::to_string(page);
        cairo_pdf_surface_add_outline(surface, CAIRO_PDF_OUTLINE_ROOT,
                                      dxf::ToValidUtf8(job.layout_name).c_str(), dest.c_str(),
                                      CAIRO_PDF_OUTLINE_FLAG_OPEN);
      }
      render::PlotLayout(job.data->db, job.layout, o, canvas);
      ++page;
    }
  } catch (...) {
    failure = std::current_exception();
  }
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  // Until Commit the PDF exists only under its temporary name, which `file` removes when
  // anything failed: no half-written PDF is left behind.
  if (failure) ThrowPlotFailure(failure, path + ": PDF export failed: ");
  if (status != CAIRO_STATUS_SUCCESS)
    throw EngineError(path + ": PDF export failed: " + cairo_status_to_string(status));
  try {
    file->Commit();
  } catch (const io::FileWriteError& e) {
    throw EngineError(e.what());
  }
}

}  // namespace vz::engine::host
