/*
 * Reduces the full MULTILEADER fields to what drawing needs: one leader per root with its lines,
 * landing and dogleg, plus the text or block content of the context.
 */
#include "engine/model/multileader.h"

#include <algorithm>

#include "engine/model/multileader_fields.h"

namespace vz::engine::model {

MultiLeaderData DrawnContentOf(const MultiLeaderFields& f) {
  MultiLeaderData d;
  const MLeaderContext& x = f.context;
  for (const MLeaderRoot& r : x.roots) {
    MultiLeaderLeader& l = d.leaders.emplace_back();
    for (const MLeaderLine& line : r.lines) l.lines.push_back(line.points);
    l.has_landing = r.has_connection;
    // Without a connection point the landing keeps its default position.
    if (r.has_connection) l.landing = r.connection;
    if (r.has_direction) l.dogleg_dir = r.direction;
    // 291 of a leader root says whether its dogleg is set; without it the dogleg is off.
    l.dogleg = r.unknown ? r.landing : 0;
  }
  d.arrow = x.arrow_size;
  d.has_text = x.has_text;
  d.text = x.text;
  d.text_at = x.text_location;
  d.text_dir = x.text_direction;
  d.text_height = x.text_height;
  d.text_width = x.text_width;
  // Attachments outside 1..9 are pulled to the nearest end, so a stored 0 becomes 1.
  d.attachment = std::clamp(static_cast<int>(x.text_attachment), 1, 9);
  d.text_style = x.text_style;
  d.block_record = x.block;
  d.block_at = x.block_location;
  d.block_scale = x.block_scale;
  d.block_rotation = x.block_rotation;
  // Block content counts only when the block handle is non-zero.
  d.has_block = x.has_block && x.block != 0;
  return d;
}

MultiLeaderData ParseMultiLeader(const Object& e) { return DrawnContentOf(MultiLeaderFieldsOf(e)); }

}  // namespace vz::engine::model
