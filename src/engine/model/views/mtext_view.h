// Typed view of an MTEXT: its text (the 3 chunks in order, then the last piece in 1), its
// placement, the background behind it and its columns. MTEXT is read by walking its own part
// (AcDbMText) in order, because the same codes stand twice in it: the column heights after
// the column type (75) are 50 like the rotation, and the embedded object after 101 repeats
// 10, 11, 40 and 41. Fields are taken from the part before the embedded object only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/record_fields.h"

namespace vz::engine::model {

struct MTextColumns {
  int64_t type = 0;        // 75: 0 none, 1 static, 2 dynamic
  int64_t count = 0;       // 76
  bool flow_reversed = false;  // 78
  bool auto_height = false;    // 79
  double width = 0;        // 48
  double gutter = 0;       // 49
  std::vector<double> heights;  // 50 after 75, one per column
};

struct MTextBackground {
  int64_t flags = 0;       // 90: 1 fill with `color`, 2 with the drawing's background, 16 frame
  double scale = 1.5;      // 45: the box is this many text heights around the text
  const Tag* color = nullptr;       // 63: colour index
  const Tag* true_color = nullptr;  // 421
  const Tag* transparency = nullptr;  // 441
};

struct MTextView {
  static constexpr std::string_view kPart = "AcDbMText";
  // Where the view's fields stand (all in the text part); Of walks the part in order and
  // takes each of these as the comment of its member says.
  static constexpr std::array<FieldAt, 30> kFields = {{{kPart, 10}, {kPart, 20}, {kPart, 30}, {kPart, 40}, {kPart, 41}, {kPart, 71}, {kPart, 72}, {kPart, 1}, {kPart, 3}, {kPart, 7}, {kPart, 210}, {kPart, 220}, {kPart, 230}, {kPart, 11}, {kPart, 21}, {kPart, 31}, {kPart, 50}, {kPart, 73}, {kPart, 44}, {kPart, 90}, {kPart, 63}, {kPart, 421}, {kPart, 45}, {kPart, 441}, {kPart, 75}, {kPart, 76}, {kPart, 78}, {kPart, 79}, {kPart, 48}, {kPart, 49}}};

  std::string text;           // every 3 in order, then 1: contents with their format codes
  const Tag* style = nullptr;  // 7
  Vec3 insert;                // 10
  Vec3 extrusion{0, 0, 1};    // 210
  const Tag* height = nullptr;  // 40: nominal text height
  double width = 0;           // 41: reference rectangle width, 0 no wrapping
  int64_t attachment = 1;     // 71: 1..9, top left to bottom right (as read, not clamped)
  int64_t direction = 1;      // 72: drawing direction, 1 left to right, 3 top to bottom, 5 by style
  const Tag* x_axis = nullptr;  // 11 (21, 31 follow): direction of the text's x axis
  Vec3 x_direction{1, 0, 0};
  const Tag* angle = nullptr;   // 50 before the column data: rotation in radians
  int64_t spacing_style = 1;    // 73: 1 at least, 2 exactly
  double spacing = 1;           // 44: line spacing factor
  MTextBackground background;
  MTextColumns columns;

  // The rotation in radians: the x axis' direction when given, else the angle, else 0.
  double Rotation() const;

  static MTextView Of(const Object& e);
  // The view points into the record: a temporary record would leave it dangling.
  static MTextView Of(const Object&&) = delete;
};

}  // namespace vz::engine::model
