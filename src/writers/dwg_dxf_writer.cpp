#include "writers/dwg_dxf_writer.h"

#include "writers/save_as_versions.h"

namespace vz::writers {

void WriteDwgDxf(const OutputStep& step) {
  const int32_t row = step.settings.DwgDxfVersion;
  if (row < 0 || row >= kSaveAsVersionCount) {
    throw engine::EngineError("no release row " + std::to_string(row));
  }
  auto preferences = step.application.GetPreferences();
  auto open_save = preferences->GetOpenSavePreferences();
  open_save->SetSavePreviewThumbnail(true);
  step.drawing->SaveDrawingAs(step.output_path,
                              SaveAsVersions[static_cast<size_t>(row)].save_as_code,
                              std::nullopt);
}

}  // namespace vz::writers
