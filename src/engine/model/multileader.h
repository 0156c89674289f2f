// The drawn content of a MULTILEADER: a view over its fields (engine/model/multileader_fields.h)
// giving the leader lines with their landing and dogleg, the arrowhead size, and the text or
// block content. Used by the plotter and by the conversion to LEADER + MTEXT for releases
// without multileaders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/model/curves.h"
#include "engine/model/object.h"

namespace vz::engine::model {

struct MultiLeaderLeader {
  std::vector<std::vector<Vec3>> lines;  // each from the arrowhead towards the landing
  Vec3 landing;
  bool has_landing = false;
  Vec3 dogleg_dir{1, 0, 0};
  double dogleg = 0;  // length of the dogleg, 0: none (or switched off)
};

struct MultiLeaderData {
  std::vector<MultiLeaderLeader> leaders;
  double arrow = 0;  // arrowhead size, already scaled
  // Text content.
  bool has_text = false;
  std::string text;  // MTEXT contents with their format codes
  Vec3 text_at, text_dir{1, 0, 0};
  double text_height = 0, text_width = 0;
  int attachment = 1;          // MTEXT attachment point 1..9
  uint64_t text_style = 0;     // STYLE handle
  // Block content.
  bool has_block = false;
  uint64_t block_record = 0;   // BLOCK_RECORD handle
  Vec3 block_at, block_scale{1, 1, 1};
  double block_rotation = 0;   // radians
};

struct MultiLeaderFields;

MultiLeaderData ParseMultiLeader(const Object& e);
// The same from fields already read.
MultiLeaderData DrawnContentOf(const MultiLeaderFields& f);

}  // namespace vz::engine::model
