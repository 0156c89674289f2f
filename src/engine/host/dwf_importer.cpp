/*
 * Imports a DWF into an existing drawing in two calls: DwfImportSetup checks and stores the
 * target, path, mode and default paper size, and DwfImportRun must come after it. The run reads
 * the file within the limits and places its sheets into a copy of the database. The copy replaces
 * the drawing's database only when the import succeeds, and the view is then zoomed to the new
 * extents.
 */
#include "engine/host/dwf_importer.h"

#include <cmath>

#include "engine/dwf/dwf_import.h"
#include "engine/host/plot_job.h"

namespace vz::engine::host {

void DwfImporterImpl::DwfImportSetup(const std::shared_ptr<Database>& target,
                                     const std::string& path, int32_t mode, double paper_width,
                                     double paper_height) {
  if (!settings_->drawing_of || !settings_->drawing_of(target)) throw EngineError(path + ": DWF import: the target is not a drawing of this engine");
  if (mode != 0)
    throw EngineError(path + ": DWF import mode " + std::to_string(mode) +
                      " is not known (0 places every sheet in model space)");
  // Written as !(x > 0) so NaN is rejected too; isfinite rejects infinities.
  if (!(paper_width > 0) || !(paper_height > 0) || !std::isfinite(paper_width) ||
      !std::isfinite(paper_height))
    throw EngineError(path + ": DWF import: the default paper size must be positive");
  target_ = target;
  path_ = path;
  paper_width_ = paper_width;
  paper_height_ = paper_height;
  ready_ = true;
}

void DwfImporterImpl::DwfImportRun() {
  if (!ready_) throw EngineError("DWF import: DwfImportSetup was not called");
  // The drawing is looked up again because it may have been closed between setup and run.
  auto data = settings_->drawing_of(target_);
  if (!data || data->closed) throw EngineError(path_ + ": DWF import: the target drawing is closed");
  std::string content = ReadSourceFile(path_, settings_->limits);
  dwf::DwfContents contents = dwf::ReadDwfFile(content, path_);
  if (contents.sheets.empty())
    throw EngineError(path_ + ": the DWF file holds no 2D sheet (" +
                      std::to_string(contents.skipped_sections) + " other sections)");
  dwf::ImportOptions options;
  options.default_width_mm = paper_width_;
  options.default_height_mm = paper_height_;
  // Import into a copy: a failure leaves the drawing as it was.
  model::Database db = data->db;
  dwf::ImportSheets(contents, db, options);
  data->db = std::move(db);
  data->path = path_;
  // The drawing now names the DWF as its path.
  ZoomToExtents(*data, *settings_);
}

}  // namespace vz::engine::host
