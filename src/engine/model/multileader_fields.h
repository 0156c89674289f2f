// MULTILEADER's fields as a structure: its context data (leader roots, their leader lines,
// breaks, the text or block content) and the entity's own style overrides. The DWG reader
// fills it from the file's bits and the DWG writer writes it back; the DXF form (nested
// CONTEXT_DATA{, LEADER{ and LEADER_LINE{ groups, in an order of their own) is read here, so
// that the renderer and the conversions for older releases read the same structure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/model/curves.h"
#include "engine/model/object.h"

namespace vz::engine::model {

// A colour as its 32-bit value (method in the top byte; 0xC1000000 by block).
inline constexpr int64_t kByBlockColour = static_cast<int32_t>(0xC1000000u);
inline constexpr int64_t kByLayerColour = static_cast<int32_t>(0xC0000000u);

struct MLeaderGap {
  Vec3 start, end;
};

struct MLeaderLineBreak {
  int32_t segment = 0;
  std::vector<MLeaderGap> gaps;
};

struct MLeaderLine {
  std::vector<Vec3> points;
  std::vector<MLeaderLineBreak> breaks;
  int32_t index = 0;
  // From R2010 each line carries its own properties.
  int16_t type = 1;
  int64_t colour = kByBlockColour;
  uint64_t linetype = 0;
  int32_t lineweight = -2;
  double arrow_size = 0;
  uint64_t arrow = 0;
  int32_t overrides = 0;
};

struct MLeaderRoot {
  // Whether the DXF form gave the connection (10) and direction (11); the DWG form always does.
  bool has_connection = true, has_direction = true;
  bool content_valid = true;
  bool unknown = true;
  Vec3 connection, direction;
  std::vector<MLeaderGap> breaks;
  int32_t index = 0;
  double landing = 0;
  std::vector<MLeaderLine> lines;
  int16_t attachment_direction = 0;  // R2010 on
};

struct MLeaderContext {
  std::vector<MLeaderRoot> roots;
  double scale = 1;
  Vec3 base;
  double text_height = 0, arrow_size = 0, landing_gap = 0;
  int16_t left_attachment = 1, right_attachment = 1, text_align = 0, attachment = 0;
  bool has_text = false;
  // Text content.
  std::string text;
  Vec3 text_normal{0, 0, 1};
  uint64_t text_style = 0;
  Vec3 text_location, text_direction{1, 0, 0};
  double text_rotation = 0, text_width = 0, text_height_box = 0, line_spacing = 1;
  int16_t line_spacing_style = 1;
  int64_t text_colour = kByBlockColour;
  int16_t text_attachment = 1, flow_direction = 1;
  int64_t background_colour = kByBlockColour;
  double background_scale = 1.5;
  int32_t background_transparency = 0;
  bool background_on = false, background_mask = false;
  int16_t column_type = 0;
  bool auto_height = false;
  double column_width = 0, column_gutter = 0;
  bool column_reversed = false;
  std::vector<double> column_sizes;
  bool word_break = false;
  // Block content (without text content); with text content only the flag (DXF 296).
  bool has_block = false;
  uint64_t block = 0;
  Vec3 block_normal{0, 0, 1}, block_location, block_scale{1, 1, 1};
  double block_rotation = 0;
  int64_t block_colour = kByBlockColour;
  double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  Vec3 plane_origin, plane_x{1, 0, 0}, plane_y{0, 1, 0};
  bool normal_reversed = false;
  int16_t top_attachment = 9, bottom_attachment = 9;  // R2010 on
};

struct MLeaderArrowhead {
  bool is_default = false;
  uint64_t arrow = 0;
};

struct MLeaderBlockLabel {
  uint64_t attdef = 0;
  std::string text;
  int16_t ui_index = 0;
  double width = 0;
};

struct MultiLeaderFields {
  int16_t version = 2;  // R2010 on
  MLeaderContext context;
  uint64_t style = 0;
  int32_t overrides = 0;
  int16_t leader_type = 1;
  int64_t leader_colour = kByBlockColour;
  uint64_t leader_linetype = 0;
  int32_t leader_lineweight = -2;
  bool landing = true, dogleg = true;
  double landing_distance = 0;
  uint64_t arrow = 0;
  double arrow_size = 0;
  int16_t content_type = 2;
  uint64_t text_style = 0;
  int16_t text_left_attachment = 1, text_right_attachment = 1;
  int16_t text_angle_type = 1, text_alignment = 0;
  int64_t text_colour = kByBlockColour;
  bool text_frame = false;
  uint64_t block = 0;
  int64_t block_colour = kByBlockColour;
  Vec3 block_scale{1, 1, 1};
  double block_rotation = 0;
  int16_t block_connection = 0;
  bool annotative = false;
  std::vector<MLeaderArrowhead> arrowheads;
  std::vector<MLeaderBlockLabel> labels;
  bool text_direction_negative = false;
  int16_t ipe_align = 0, justification = 0;
  double scale = 1;
  int16_t attachment_direction = 0, top_attachment = 9, bottom_attachment = 9;  // R2010 on
  bool extended_to_text = false;                                                 // R2013 on
};

// The record's MULTILEADER tags (after its AcDbMLeader marker) as the fields they hold; values
// a tag list leaves out keep their defaults.
MultiLeaderFields ParseMultiLeaderTags(const std::vector<model::Tag>& tags, size_t from, size_t to);

// The fields of a MULTILEADER record: its tags after the AcDbMLeader marker, or (a record
// without that marker) from its context data on; none read before the extended data.
MultiLeaderFields MultiLeaderFieldsOf(const Object& record);

}  // namespace vz::engine::model
