/*
 * Collects DWF pages (a layout name plus page texts) and the background, monochrome and thin-line
 * settings, then ExportDwf checks the format and version codes before any plotting. Each page is
 * plotted through a FilterCanvas into its own DwfCanvas, which becomes one sheet. All sheets are
 * encoded into one byte string in memory, and the file is written only after every page has
 * plotted. Pages, colour and options stay on the object, so one export object can be exported more
 * than once.
 */
#include "engine/host/dwf_export.h"

#include "engine/dwf/dwf_canvas.h"
#include "engine/dwf/dwf_sheets.h"
#include "engine/dwf/w2d_writer.h"
#include "engine/host/plot_job.h"
#include "engine/host/true_color.h"
#include "engine/io/temporary_file.h"
#include "engine/render/filter_canvas.h"

namespace vz::engine::host {
namespace {

// Maps a format code to a W2D encoding; any other code gives nullopt, which ExportDwf turns into
// an EngineError.
std::optional<dwf::W2dEncoding> EncodingOf(int32_t format_code) {
  switch (format_code) {
    case kDwfCompressed: return dwf::W2dEncoding::kCompressed;
    case kDwfBinary: return dwf::W2dEncoding::kBinary;
    case kDwfAscii: return dwf::W2dEncoding::kAscii;
    default: return std::nullopt;
  }
}

}  // namespace

// Only this engine's ColorImpl is accepted because its packed 0xRRGGBB value is read directly.
void DwfExportImpl::SetDwfBackground(const std::shared_ptr<Color>& color) {
  auto ours = std::dynamic_pointer_cast<ColorImpl>(color);
  if (!ours) throw EngineError("DWF export: the background is not one of this engine's colours");
  paper_rgb_ = ours->rgb();
}

// Returns the new page's zero-based index, the value GetDwfPage takes; adding the same layout
// twice gives two pages.
int32_t DwfExportImpl::AddDwfPage(const std::string& layout_name) {
  if (layout_name.empty()) throw EngineError("DWF export: a layout name is empty");
  auto page = std::make_shared<DwfPageImpl>();
  page->layout = layout_name;
  pages_.push_back(page);
  return static_cast<int32_t>(pages_.size() - 1);
}

// Returns the stored page itself, so its setters change what the next ExportDwf writes.
std::shared_ptr<DwfPage> DwfExportImpl::GetDwfPage(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= pages_.size())
    throw EngineError("DWF export: no page " + std::to_string(index));
  return pages_[static_cast<size_t>(index)];
}

void DwfExportImpl::ExportDwf(const std::shared_ptr<Database>& database, const std::string& path,
                              int32_t format_code, int32_t version_code) {
  auto encoding = EncodingOf(format_code);
  if (!encoding)
    throw EngineError(path + ": DWF format code " + std::to_string(format_code) +
                      " is none of 0 (compressed), 1 (binary) and 2 (ASCII)");
  if (version_code != kDwfVersion42 && version_code != kDwfVersion55 &&
      version_code != kDwfVersion60)
    throw EngineError(path + ": DWF version code " + std::to_string(version_code) +
                      " is none of 42, 55 and 600");
  // Works on a copy so the fallback page (empty layout name, meaning the active layout) is never
  // kept in pages_.
  std::vector<std::shared_ptr<DwfPageImpl>> pages = pages_;
  if (pages.empty()) pages.push_back(std::make_shared<DwfPageImpl>());
  // Versions 42 and 55 hold one page, so two added pages fail here before anything is plotted.
  if (version_code != kDwfVersion60 && pages.size() > 1)
    throw EngineError(path + ": a DWF " + std::string(version_code == kDwfVersion42 ? "4.2" : "5.5") +
                      " file holds one page, " + std::to_string(pages.size()) + " were added");

  const std::string& support = settings_->support_path;
  // Unpacks 0xRRGGBB; for example 0x336699 gives red 51, green 102, blue 153, and the default
  // 0xFFFFFF gives white.
  render::Rgb paper{static_cast<uint8_t>(paper_rgb_ >> 16), static_cast<uint8_t>(paper_rgb_ >> 8),
                    static_cast<uint8_t>(paper_rgb_)};
  std::vector<dwf::SheetOut> sheets;
  for (const auto& page : pages) {
    PlotJob job = PreparePlot(*settings_, database, page->layout, path);
    job.limits = PlotLimitsOf(*settings_);
    dwf::DwfCanvas dwf_canvas({page->author, page->title, page->subject, page->comments,
                               page->copyright, "VuzuZavarid drawing engine"});
    // The filter sits in front of the DWF canvas, so monochrome and thin lines change what the
    // sheet records.
    render::FilterCanvas canvas(dwf_canvas, monochrome_, thin_lines_);
    try {
      render::Box extents;
      PaperSize size = OrientedPaper(job, support, &extents);
      render::PlotOptions o = PlotOptionsFor(job, size.width_mm, size.height_mm, true, support);
      o.extents = extents;
      o.paper = paper;
      render::PlotLayout(job.data->db, job.layout, o, canvas);
    } catch (...) {
      // Any exception from paper sizing or plotting goes to ThrowPlotFailure with the path and a
      // DWF prefix.
      ThrowPlotFailure(std::current_exception(), path + ": DWF export failed: ");
    }
    sheets.push_back(dwf::SheetOf(job.layout_name, dwf_canvas,
                                  {page->author, page->title, page->subject, page->comments,
                                   page->copyright, "VuzuZavarid drawing engine"}));
  }
  std::string bytes;
  try {
    bytes = dwf::WriteDwfFile(sheets, *encoding, version_code);
  } catch (const std::exception& e) {
    throw EngineError(path + ": DWF export failed: " + e.what());
  }
  try {
    // A write error becomes an EngineError that keeps the writer's message.
    io::WriteFileAtomically(path, bytes);
  } catch (const io::FileWriteError& e) {
    throw EngineError(e.what());
  }
}

}  // namespace vz::engine::host
