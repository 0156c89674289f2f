/*
 * Validates the DwgDxfVersion row against the engine's save-as code table, turns on preview
 * thumbnails in the open-save preferences, then saves the drawing to the output path under that
 * row's code.
 */
#include "writers/dwg_dxf_writer.h"

#include "engine/api/save_as_codes.h"

namespace vz::writers {

void WriteDwgDxf(const OutputStep& step) {
  const int32_t row = step.settings.DwgDxfVersion;
  if (row < 0 || row >= engine::kSaveAsCodeCount) {
    throw engine::EngineError("no release row " + std::to_string(row));
  }
  auto preferences = step.application.GetPreferences();
  auto open_save = preferences->GetOpenSavePreferences();
  open_save->SetSavePreviewThumbnail(true);
  step.drawing->SaveDrawingAs(step.output_path,
                              engine::kSaveAsCodes[static_cast<size_t>(row)].code, std::nullopt);
}

}  // namespace vz::writers
