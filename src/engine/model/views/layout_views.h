// Typed views of the records that set up a sheet: VIEWPORT entities and LAYOUT objects. A
// LAYOUT holds its plot settings (AcDbPlotSettings) and then its layout part (AcDbLayout), and
// both parts use 1, 70 and 76 for fields of their own: the page setup name and the layout
// name, the plot flags and the layout flags, the shade plot mode and the UCS type.
#pragma once

#include <array>
#include <string_view>

#include "engine/model/record_fields.h"

namespace vz::engine::model {

struct ViewportView {
  static constexpr std::string_view kPart = "AcDbViewport";
  static constexpr std::array<FieldAt, 13> kFields = {
      {{kPart, 10}, {kPart, 20}, {kPart, 30}, {kPart, 40}, {kPart, 41}, {kPart, 68},
       {kPart, 69}, {kPart, 12}, {kPart, 22}, {kPart, 17}, {kPart, 27}, {kPart, 45},
       {kPart, 90}}};
  Vec3 center;
  double width = 0, height = 0;  // on the sheet
  const Tag* status = nullptr;   // 68: 0 off, else on (and its stacking)
  const Tag* id = nullptr;       // 69: 1 for the sheet's own viewport
  double view_center_x = 0, view_center_y = 0;  // 12, 22
  double target_x = 0, target_y = 0;            // 17, 27
  double view_height = 0;                       // 45
  int64_t flags = 0;                            // 90: 0x10000 clipped by an entity (340)
  static ViewportView Of(const Object& e);
  // The view points into the record: a temporary record would leave it dangling.
  static ViewportView Of(const Object&&) = delete;
};

struct PlotSettingsPart {
  std::string_view page_setup;  // 1
  std::string_view device;      // 2
  std::string_view media;       // 4
  double paper_width = 0, paper_height = 0;  // 44, 45 (mm)
  int64_t flags = 0;            // 70: 4 centred, 32 with plot styles
  int64_t plot_type = 0;        // 74
  int64_t standard_scale = 0;   // 75
  int64_t shade_plot_mode = 0;  // 76
};

struct LayoutPart {
  std::string_view name;        // 1
  int64_t flags = 0;            // 70
  int64_t tab_order = 0;        // 71
  int64_t ucs_type = 0;         // 76: orthographic UCS type
  const Tag* block_record = nullptr;  // 330: the space's block record
};

struct LayoutView {
  static constexpr std::string_view kPlotPart = "AcDbPlotSettings";
  static constexpr std::string_view kLayoutPart = "AcDbLayout";
  // `nth` 1: the code stands in the plot settings too; records without markers tell the two
  // apart by order.
  static constexpr std::array<FieldAt, 13> kFields = {
      {{kPlotPart, 1}, {kPlotPart, 2}, {kPlotPart, 4}, {kPlotPart, 44}, {kPlotPart, 45},
       {kPlotPart, 70}, {kPlotPart, 74}, {kPlotPart, 75}, {kPlotPart, 76},
       {kLayoutPart, 1, 1}, {kLayoutPart, 70, 1}, {kLayoutPart, 71}, {kLayoutPart, 76, 1}}};
  // 330 also stands in a record's reactors and as its owner in DXF; only the layout part's
  // is the block record, so it is looked for there alone.
  static constexpr FieldAt kBlockRecord = {kLayoutPart, 330};
  PlotSettingsPart plot;
  LayoutPart layout;
  static LayoutView Of(const Object& o);
  // The view points into the record: a temporary record would leave it dangling.
  static LayoutView Of(const Object&&) = delete;
};

}  // namespace vz::engine::model
