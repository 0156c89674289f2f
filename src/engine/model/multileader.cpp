#include "engine/model/multileader.h"

#include <algorithm>

namespace vz::engine::model {

MultiLeaderData ParseMultiLeader(const Object& e) {
  MultiLeaderData d;
  bool in_context = false, in_leader = false, in_line = false;
  std::vector<bool> dogleg_on;
  const auto& tags = e.tags;
  // Coordinates come as x, y, z tags in a row.
  auto point_at = [&](size_t k) {
    Vec3 p{tags[k].AsReal(), 0, 0};
    if (k + 1 < tags.size() && tags[k + 1].code == tags[k].code + 10) p.y = tags[k + 1].AsReal();
    if (k + 2 < tags.size() && tags[k + 2].code == tags[k].code + 20) p.z = tags[k + 2].AsReal();
    return p;
  };
  for (size_t k = 0; k < tags.size(); ++k) {
    const Tag& t = tags[k];
    if (t.code >= 1000) break;
    if (t.code == 300 && t.text == "CONTEXT_DATA{") {
      in_context = true;
    } else if (t.code == 301) {
      in_context = false;
    } else if (in_context && t.code == 302 && t.text == "LEADER{") {
      in_leader = true;
      d.leaders.emplace_back();
      dogleg_on.push_back(true);
    } else if (t.code == 303) {
      in_leader = false;
    } else if (in_leader && t.code == 304 && t.text == "LEADER_LINE{") {
      in_line = true;
      d.leaders.back().lines.emplace_back();
    } else if (t.code == 305) {
      in_line = false;
    } else if (in_line) {
      if (t.code == 10) d.leaders.back().lines.back().push_back(point_at(k));
    } else if (in_leader) {
      MultiLeaderLeader& l = d.leaders.back();
      if (t.code == 10) {
        l.landing = point_at(k);
        l.has_landing = true;
      } else if (t.code == 11) {
        l.dogleg_dir = point_at(k);
      } else if (t.code == 40) {
        l.dogleg = t.AsReal();
      } else if (t.code == 291) {
        dogleg_on.back() = t.AsInt() != 0;
      }
    } else if (in_context) {
      switch (t.code) {
        case 41: d.text_height = t.AsReal(); break;
        case 140: d.arrow = t.AsReal(); break;
        case 290: d.has_text = t.AsInt() != 0; break;
        case 296: d.has_block = t.AsInt() != 0; break;
        case 304: d.text = t.text; break;
        case 12: d.text_at = point_at(k); break;
        case 13: d.text_dir = point_at(k); break;
        case 43: d.text_width = t.AsReal(); break;
        case 171: d.attachment = std::clamp(static_cast<int>(t.AsInt()), 1, 9); break;
        case 340: d.text_style = ParseHandle(t.text); break;
        case 341: d.block_record = ParseHandle(t.text); break;
        case 15: d.block_at = point_at(k); break;
        case 16: d.block_scale = point_at(k); break;
        case 46: d.block_rotation = t.AsReal(); break;
        default: break;
      }
    }
  }
  for (size_t i = 0; i < d.leaders.size(); ++i)
    if (!dogleg_on[i]) d.leaders[i].dogleg = 0;
  d.has_block = d.has_block && d.block_record != 0;
  return d;
}

}  // namespace vz::engine::model
