#include "writers/dwf_writer.h"

#include "engine/api/export_options.h"
#include "writers/rendering_setup.h"

namespace vz::writers {

int32_t DwfVersionCode(int32_t version_item) {
  switch (version_item) {
    case 0: return engine::kDwfVersion42;
    case 1: return engine::kDwfVersion55;
    case 2: return engine::kDwfVersion60;
    default: return 0;
  }
}

int32_t DwfFormatCode(int32_t format_item) {
  switch (format_item) {
    case 0: return engine::kDwfBinary;
    case 1: return engine::kDwfCompressed;
    case 2: return engine::kDwfAscii;
    default: return 0;
  }
}

void WriteDwf(const OutputStep& step, const std::shared_ptr<engine::Color>& background) {
  auto layout = step.drawing->GetActiveLayout();
  DeviceSelection(*layout, settings::PaperName(step.settings.DwfPaperSize), true);
  PlotFraming(*layout);
  auto dwf = step.application.CreateDwfExport();
  dwf->SetDwfOptionA(engine::kOptionOff);  // monochrome
  dwf->SetDwfOptionB(engine::kOptionOff);  // lineweights off
  dwf->SetDwfBackground(background);
  const int32_t page_index = dwf->AddDwfPage(layout->GetLayoutName());
  auto page = dwf->GetDwfPage(page_index);
  // No setting names the page texts: a fixed author, comment and subject (its two trailing
  // blanks belong to it), no copyright text, and the engine's name as the title.
  page->SetPageAuthor(kDwfPageAuthor);
  page->SetPageComments(kDwfPageComments);
  page->SetPageSubject(kDwfPageSubject);
  page->SetPageCopyright("");
  page->SetPageTitle(step.application.GetApplicationFullName());
  const int32_t version = DwfVersionCode(step.settings.DwfVersion);
  const int32_t format = DwfFormatCode(step.settings.DwfFormat);
  auto database = step.application.GetActiveDrawing()->GetDatabase();
  dwf->ExportDwf(database, step.output_path, format, version);
}

}  // namespace vz::writers
