/*
 * Dispatches one file's output by target format. DWG and DXF go straight to the save-as writer.
 * Every drawn target first runs the shared rendering setup and then its own writer, and DWF also
 * receives the background colour object the setup made.
 */
#include "writers/output_writers.h"

#include "writers/dwf_writer.h"
#include "writers/dwg_dxf_writer.h"
#include "writers/pdf_writer.h"
#include "writers/raster_writer.h"
#include "writers/rendering_setup.h"

namespace vz::writers {

void WriteOutput(engine::Application& application,
                 const std::shared_ptr<engine::Drawing>& drawing, const std::string& output_path,
                 const settings::TConversionSettings& settings) {
  const OutputStep step{application, drawing, output_path, settings};
  if (settings.TargetFormat == settings::kDwgTarget ||
      settings.TargetFormat == settings::kDxfTarget) {
    WriteDwgDxf(step);
    return;
  }
  // The drawn targets share one setup before their writer.
  const auto background = ApplyRenderingSetup(application, *drawing, settings);
  // Only the drawn targets reach this switch, so the setup's layout change and zoom have already
  // been applied even when the default case then throws.
  switch (settings.TargetFormat) {
    case settings::kDwfTarget:
      WriteDwf(step, background);
      return;
    case settings::kPdfTarget:
      WritePdf(step);
      return;
    case settings::kJpegTarget:
    case settings::kBmpTarget:
    case settings::kPngTarget:
    case settings::kTiffTarget:
      WriteRasterImage(step);
      return;
    default: {
      const auto& items = settings::TargetFormatGroup().items;
      const int32_t target = settings.TargetFormat;
      // Names the target by its caption when the index lies inside the format list, otherwise by
      // number; for example, -1 gives "target -1 output is not available in this build yet".
      const std::string name = target >= 0 && target < static_cast<int32_t>(items.size())
                                   ? std::string(items[static_cast<size_t>(target)])
                                   : "target " + std::to_string(target);
      throw engine::EngineError(name + " output is not available in this build yet");
    }
  }
}

}  // namespace vz::writers
