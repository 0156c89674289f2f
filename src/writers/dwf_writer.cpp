#include "writers/dwf_writer.h"

#include "writers/rendering_setup.h"

namespace vz::writers {

int32_t DwfVersionCode(int32_t version_item) {
  switch (version_item) {
    case 0: return 42;
    case 1: return 55;
    case 2: return 600;
    default: return 0;
  }
}

int32_t DwfFormatCode(int32_t format_item) {
  switch (format_item) {
    case 0: return 1;  // binary
    case 1: return 0;  // compressed
    case 2: return 2;  // ASCII
    default: return 0;
  }
}

void WriteDwf(const OutputStep& step, const std::shared_ptr<engine::Color>& background) {
  auto layout = step.drawing->GetActiveLayout();
  DeviceSelection(*layout, settings::PaperName(step.settings.DwfPaperSize), true);
  PlotFraming(*layout);
  auto dwf = step.application.CreateDwfExport();
  dwf->SetDwfOptionA(0);
  dwf->SetDwfOptionB(0);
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
