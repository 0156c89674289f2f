/*
 * Builds an MLineView: FindFields gives the header fields, then a pass over the mline part nests
 * its tags. A vertex holds its direction, its miter and its elements, and each element holds its
 * 41 and 42 values.
 */
#include "engine/model/views/mline_view.h"

#include "engine/model/views/part_tags.h"

namespace vz::engine::model {

MLineView MLineView::Of(const Object& e) {
  auto t = FindFields(e, kFields);
  MLineView v;
  v.style_name = TextOr(t[0], {});
  v.style = t[1];
  v.scale = RealOr(t[2], 1);
  v.justification = IntOr(t[3], 0);
  v.flags = IntOr(t[4], 0);
  v.vertex_count = IntOr(t[5], 0);
  v.element_count = IntOr(t[6], 0);
  v.start = PointOr(t, 7);
  v.normal = PointOr(t, 10, {0, 0, 1});
  // A vertex starts at its 11; an element's parameters at its 74. Parameters before either
  // belong to nothing and are passed over.
  const std::span<const Tag> part = PartTags(e, kPart);
  for (size_t k = 0; k < part.size(); ++k) {
    const int c = part[k].code;
    if (c == 11) {
      // Direction, miter and elements start empty and are filled by the tags that follow.
      v.vertices.push_back({PointFrom(part, k), {}, {}, {}});
      continue;
    }
    if (v.vertices.empty()) continue;
    Vertex& q = v.vertices.back();
    if (c == 12) q.direction = PointFrom(part, k);
    else if (c == 13) q.miter = PointFrom(part, k);
    else if (c == 74) q.elements.emplace_back();
    else if (c == 41 && !q.elements.empty()) q.elements.back().segment.push_back(part[k].AsReal());
    else if (c == 42 && !q.elements.empty()) q.elements.back().fill.push_back(part[k].AsReal());
  }
  return v;
}

}  // namespace vz::engine::model
