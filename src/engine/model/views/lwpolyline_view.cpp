/*
 * Builds an LwPolylineView: the scalar fields come through FindFields, then one pass over the
 * polyline part groups the vertex tags. Each 10 opens a vertex, and the tags after it fill that
 * vertex.
 */
#include "engine/model/views/lwpolyline_view.h"

#include "engine/model/views/part_tags.h"

namespace vz::engine::model {

LwPolylineView LwPolylineView::Of(const Object& e) {
  auto t = FindFields(e, kFields);
  LwPolylineView v;
  v.vertex_count = IntOr(t[0], 0);
  v.flags = IntOr(t[1], 0);
  v.const_width = RealOr(t[2], 0);
  // Tells an absent 43 from a stated width of 0; const_width alone reads 0 in both cases.
  v.has_const_width = t[2] != nullptr;
  v.elevation = RealOr(t[3], 0);
  v.thickness = RealOr(t[4], 0);
  v.extrusion = PointOr(t, 5, {0, 0, 1});
  // A vertex starts at its 10; what follows belongs to it until the next one.
  for (const Tag& tag : PartTags(e, kPart)) {
    if (tag.code == 10) {
      Vertex q;
      q.x = tag.AsReal();
      v.vertices.push_back(q);
      continue;
    }
    // Tags before the first 10 have no vertex to go to and are dropped.
    if (v.vertices.empty()) continue;
    Vertex& q = v.vertices.back();
    switch (tag.code) {
      // A second 20 before the next 10 overwrites the y, so the last one wins.
      case 20: q.y = tag.AsReal(); break;
      case 40: q.start_width = tag.AsReal(); break;
      case 41: q.end_width = tag.AsReal(); break;
      case 42: q.bulge = tag.AsReal(); break;
      case 91: q.id = tag.AsInt(); break;
      default: break;
    }
  }
  return v;
}

}  // namespace vz::engine::model
