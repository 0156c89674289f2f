/*
 * Builds a LeaderView: fixed fields come through FindFields with their defaults, and vertices come
 * from walking the leader part in order.
 */
#include "engine/model/views/leader_view.h"

#include "engine/model/views/part_tags.h"

namespace vz::engine::model {

LeaderView LeaderView::Of(const Object& e) {
  auto t = FindFields(e, kFields);
  LeaderView v;
  v.dimension_style = TextOr(t[0], {});
  // Without a 71 the arrowhead stays on; any nonzero value turns it on.
  v.arrowhead = IntOr(t[1], 1) != 0;
  v.path_type = IntOr(t[2], 0);
  v.annotation_type = IntOr(t[3], 0);
  v.hookline_direction = IntOr(t[4], 0);
  v.hookline = IntOr(t[5], 0) != 0;
  v.text_height = RealOr(t[6], 0);
  v.text_width = RealOr(t[7], 0);
  v.vertex_count = IntOr(t[8], 0);
  v.annotation = t[9];
  v.normal = PointOr(t, 10, {0, 0, 1});
  v.horizontal_direction = PointOr(t, 13, {1, 0, 0});
  v.block_offset = PointOr(t, 16);
  const std::span<const Tag> part = PartTags(e, kPart);
  // Each 10 starts a vertex, so the list holds what the record has even when 76 states another
  // count.
  for (size_t k = 0; k < part.size(); ++k)
    if (part[k].code == 10) v.vertices.push_back(PointFrom(part, k));
  return v;
}

}  // namespace vz::engine::model
