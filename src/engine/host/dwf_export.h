// The DWF export object: the added layouts (the active one when none was added) plotted as
// W2D graphics. Version code 42 and 55 write one "(DWF V00.42)" / "(DWF V00.55)" stream
// ending in "(EndOfDWF)" (one page); 600 writes a DWF 6 package with a plot section per page.
// Format code 1 writes binary opcodes, 0 binary opcodes in one zlib-compressed block, 2
// readable ASCII opcodes; other codes are an error.
//
// What its settings mean here:
//   option A nonzero: monochrome, every colour plotted in the paper's opposite
//   option B nonzero: lineweights off, every line at the thinnest width
//   background: the paper colour (white when none is set)
//   page texts: the author, title, comments and copyright opcodes of the stream; the subject
//   becomes its description (W2D has no subject opcode); in a package they are also the
//   package's properties
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/api/engine.h"
#include "engine/api/export_options.h"
#include "engine/host/drawing_impl.h"

namespace vz::engine::host {

class DwfPageImpl final : public DwfPage {
 public:
  void SetPageAuthor(const std::string& text) override { author = text; }
  void SetPageTitle(const std::string& text) override { title = text; }
  void SetPageSubject(const std::string& text) override { subject = text; }
  void SetPageComments(const std::string& text) override { comments = text; }
  void SetPageCopyright(const std::string& text) override { copyright = text; }

  std::string layout, author, title, subject, comments, copyright;
};

class DwfExportImpl final : public DwfExport {
 public:
  explicit DwfExportImpl(std::shared_ptr<EngineSettings> settings) : settings_(std::move(settings)) {}

  void SetDwfOptionA(int32_t value) override { monochrome_ = IsOptionOn(value); }
  void SetDwfOptionB(int32_t value) override { thin_lines_ = IsOptionOn(value); }
  void SetDwfBackground(const std::shared_ptr<Color>& color) override;
  int32_t AddDwfPage(const std::string& layout_name) override;
  std::shared_ptr<DwfPage> GetDwfPage(int32_t index) override;
  void ExportDwf(const std::shared_ptr<Database>& database, const std::string& path,
                 int32_t format_code, int32_t version_code) override;

 private:
  std::shared_ptr<EngineSettings> settings_;
  std::vector<std::shared_ptr<DwfPageImpl>> pages_;
  int32_t paper_rgb_ = 0xFFFFFF;
  bool monochrome_ = false, thin_lines_ = false;
};

}  // namespace vz::engine::host
