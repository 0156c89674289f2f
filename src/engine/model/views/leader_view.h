// Typed view of a LEADER: its style, arrowhead and path flags, the annotation it points to
// and its vertices in order.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "engine/model/record_fields.h"

namespace vz::engine::model {

struct LeaderView {
  static constexpr std::string_view kPart = "AcDbLeader";
  static constexpr std::array<FieldAt, 19> kFields = {
      {{kPart, 3}, {kPart, 71}, {kPart, 72}, {kPart, 73}, {kPart, 74}, {kPart, 75},
       {kPart, 40}, {kPart, 41}, {kPart, 76}, {kPart, 340}, {kPart, 210}, {kPart, 220},
       {kPart, 230}, {kPart, 211}, {kPart, 221}, {kPart, 231}, {kPart, 212}, {kPart, 222},
       {kPart, 232}}};
  // The repeated group: one vertex (10, 20, 30) after another.
  static constexpr std::array<int, 1> kGroupCodes = {10};

  std::string_view dimension_style;  // 3
  bool arrowhead = true;             // 71 (1 when absent)
  int64_t path_type = 0;             // 72: 0 straight segments, 1 spline
  int64_t annotation_type = 0;       // 73: 0 text, 1 tolerance, 2 block, 3 none
  int64_t hookline_direction = 0;    // 74
  bool hookline = false;             // 75
  double text_height = 0, text_width = 0;  // 40, 41
  int64_t vertex_count = 0;          // 76 as stated; `vertices` holds what the record has
  const Tag* annotation = nullptr;   // 340
  Vec3 normal{0, 0, 1};              // 210
  Vec3 horizontal_direction{1, 0, 0};  // 211
  Vec3 block_offset;                 // 212
  std::vector<Vec3> vertices;        // 10

  bool SplinePath() const { return path_type == 1; }
  static LeaderView Of(const Object& e);
  // The view points into the record: a temporary record would leave it dangling.
  static LeaderView Of(const Object&&) = delete;
};

}  // namespace vz::engine::model
