#include "writers/pdf_writer.h"

#include "writers/rendering_setup.h"

namespace vz::writers {

// The export flags every PDF is written with; the engine's PDF export defines their meaning.
inline constexpr int32_t kPdfExportFlags = 15;

void WritePdf(const OutputStep& step) {
  auto layout = step.drawing->GetActiveLayout();
  DeviceSelection(*layout, settings::PaperName(step.settings.PdfPaperSize), false);
  layout->SetPlotWithPlotStyles(false);
  PlotFraming(*layout);
  auto pdf = step.application.CreatePdfExport();
  pdf->AddPdfLayout(layout->GetLayoutName());
  pdf->SetPdfTextB(step.drawing->GetDrawingName());
  pdf->SetPdfTextA(step.drawing->GetDrawingName());
  pdf->SetPdfOptionA(0);
  pdf->SetPdfOptionC(0);
  pdf->SetPdfOptionB(0);
  pdf->SetPdfOptionD(-1);
  pdf->SetPdfOptionE(0);
  pdf->ExportPdf(step.drawing->GetDatabase(), step.output_path, kPdfExportFlags);
}

}  // namespace vz::writers
