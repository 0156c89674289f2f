#include "writers/pdf_writer.h"

#include "engine/api/export_options.h"
#include "writers/rendering_setup.h"

namespace vz::writers {

void WritePdf(const OutputStep& step) {
  auto layout = step.drawing->GetActiveLayout();
  DeviceSelection(*layout, settings::PaperName(step.settings.PdfPaperSize), false);
  layout->SetPlotWithPlotStyles(false);
  PlotFraming(*layout);
  auto pdf = step.application.CreatePdfExport();
  pdf->AddPdfLayout(layout->GetLayoutName());
  pdf->SetPdfTextB(step.drawing->GetDrawingName());
  pdf->SetPdfTextA(step.drawing->GetDrawingName());
  pdf->SetPdfOptionA(engine::kOptionOff);  // monochrome
  pdf->SetPdfOptionC(engine::kOptionOff);  // lineweights off
  pdf->SetPdfOptionB(engine::kOptionOff);  // black paper
  pdf->SetPdfOptionD(engine::kOptionOn);   // searchable text
  pdf->SetPdfOptionE(engine::kOptionOff);  // viewport frames
  // Fitted to the paper, centred, with the document information and a bookmark.
  pdf->ExportPdf(step.drawing->GetDatabase(), step.output_path, engine::kPdfAllFlags);
}

}  // namespace vz::writers
