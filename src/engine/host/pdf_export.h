// The PDF export object: one vector PDF page per layout added, drawn through cairo.
//
// What its settings mean here:
//   text A   the document title (PDF Title);   text B   the document subject (PDF Subject)
//   option A nonzero: monochrome, every colour plotted black (white on black paper)
//   option B nonzero: black paper; colour 7 is then plotted white
//   option C nonzero: lineweights off, every line at the thinnest width
//   option D nonzero: text in TrueType fonts stays searchable text; zero: drawn as outlines
//   option E nonzero: the frames of paper-space viewports are drawn
//   ExportPdf flags, bits: 1 scale every plot to fit its paper whatever the layout's scale,
//   2 centre every plot on its paper, 4 write the document information (title, subject,
//   creator), 8 add a bookmark per page named after its layout. 15 asks for all four;
//   other bits are an error.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/api/engine.h"
#include "engine/api/export_options.h"
#include "engine/host/drawing_impl.h"

namespace vz::engine::host {

class PdfExportImpl final : public PdfExport {
 public:
  explicit PdfExportImpl(std::shared_ptr<EngineSettings> settings) : settings_(std::move(settings)) {}

  int32_t AddPdfLayout(const std::string& layout_name) override;
  void SetPdfTextA(const std::string& text) override { title_ = text; }
  void SetPdfTextB(const std::string& text) override { subject_ = text; }
  void SetPdfOptionA(int32_t value) override { monochrome_ = IsOptionOn(value); }
  void SetPdfOptionB(int32_t value) override { dark_paper_ = IsOptionOn(value); }
  void SetPdfOptionC(int32_t value) override { thin_lines_ = IsOptionOn(value); }
  void SetPdfOptionD(int32_t value) override { searchable_text_ = IsOptionOn(value); }
  void SetPdfOptionE(int32_t value) override { viewport_borders_ = IsOptionOn(value); }
  // Plots the added layouts (the active layout when none was added) of the drawing behind
  // `database` into a PDF file at `path`.
  void ExportPdf(const std::shared_ptr<Database>& database, const std::string& path,
                 int32_t flags) override;

 private:
  std::shared_ptr<EngineSettings> settings_;
  std::vector<std::string> layouts_;
  std::string title_, subject_;
  bool monochrome_ = false, dark_paper_ = false, thin_lines_ = false, searchable_text_ = true,
       viewport_borders_ = false;
};

}  // namespace vz::engine::host
