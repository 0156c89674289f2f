/*
 * Converts between a MESH record's tags and a polyface made of POLYLINE, VERTEX and SEQEND
 * records. ParseMesh reads the vertex block and face list that precede extended data into
 * MeshData, dropping entries it cannot use; PolyfaceFromMesh turns that data into records,
 * splitting faces of more than four corners into quads and a triangle.
 */
#include "engine/model/mesh.h"

#include <cstdlib>

namespace vz::engine::model {

MeshData ParseMesh(const Object& mesh) {
  MeshData d;
  // Only tags before the extended data are read; every scan below stops at this bound.
  size_t end = mesh.XDataBegin();
  size_t k = 0;
  // Vertex count (92), then the points; face list size (93), then the list of 90 values:
  // for each face its corner count and the corner indices.
  for (; k < end && mesh.tags[k].code != 92; ++k) {
  }
  if (k == end) return d;
  int64_t count = mesh.tags[k++].AsInt();
  // Stops at the declared count or the first tag that is not 10, whichever comes first; a missing
  // 20 or 30 leaves that axis 0.
  for (; k < end && count > 0 && mesh.tags[k].code == 10; --count) {
    Vec3 p{mesh.tags[k++].AsReal(), 0, 0};
    if (k < end && mesh.tags[k].code == 20) p.y = mesh.tags[k++].AsReal();
    if (k < end && mesh.tags[k].code == 30) p.z = mesh.tags[k++].AsReal();
    d.vertices.push_back(p);
  }
  for (; k < end && mesh.tags[k].code != 93; ++k) {
  }
  if (k == end) return d;
  int64_t size = mesh.tags[k++].AsInt();
  std::vector<int64_t> list;
  for (; k < end && static_cast<int64_t>(list.size()) < size && mesh.tags[k].code == 90; ++k)
    list.push_back(mesh.tags[k].AsInt());
  // Example: list {3,0,1,2, 4,0,1,2,9} with three vertices gives {0,1,2}, then {0,1,2} again after
  // the out-of-range 9 is dropped.
  for (size_t i = 0; i < list.size();) {
    int64_t n = list[i++];
    // A zero, negative or overrunning count ends parsing, dropping that face and all after it.
    if (n <= 0 || static_cast<size_t>(n) > list.size() - i) break;
    std::vector<int> face;
    for (int64_t j = 0; j < n; ++j, ++i) {
      int64_t v = list[i];
      if (v >= 0 && static_cast<size_t>(v) < d.vertices.size()) face.push_back(static_cast<int>(v));
    }
    // Faces left with fewer than three valid corners are dropped.
    if (face.size() >= 3) d.faces.push_back(std::move(face));
  }
  return d;
}

namespace {

Object Record(const char* type, std::vector<Tag> tags) {
  Object o;
  o.type = type;
  o.tags = std::move(tags);
  return o;
}

// A face record: corners as 1-based indices, negative where the edge from that corner is
// hidden.
Object FaceRecord(const std::vector<Tag>& common, const std::vector<int>& corners,
                  const std::vector<bool>& visible) {
  std::vector<Tag> t = common;
  t.push_back(Tag::Real(10, 0));
  t.push_back(Tag::Real(20, 0));
  t.push_back(Tag::Real(30, 0));
  t.push_back(Tag::Int(70, 128));
  for (size_t i = 0; i < corners.size(); ++i)
    t.push_back(Tag::Int(71 + static_cast<int>(i), visible[i] ? corners[i] + 1 : -(corners[i] + 1)));
  return Record("VERTEX", std::move(t));
}

}  // namespace

std::vector<Object> PolyfaceFromMesh(const MeshData& mesh, const std::vector<Tag>& common) {
  std::vector<Object> faces;
  for (const auto& f : mesh.faces) {
    size_t n = f.size();
    if (n <= 4) {
      faces.push_back(FaceRecord(common, f, std::vector<bool>(n, true)));
      continue;
    }
    // Fan of quads (and a last triangle) from corner 0; edges inside the face are hidden.
    for (size_t i = 1; i + 1 < n; i += 2) {
      // Six corners give {f0,f1,f2,f3} and {f0,f3,f4,f5}; five give {f0,f1,f2,f3} and the triangle
      // {f0,f3,f4}.
      std::vector<int> c = {f[0], f[i], f[i + 1]};
      if (i + 2 < n) c.push_back(f[i + 2]);
      size_t last = i + (c.size() - 2);  // index in f of the fan's last corner
      std::vector<bool> vis(c.size(), true);
      // Only the first piece shows f0 to f[1], and only the piece ending at f[n-1] shows its edge
      // back to f0; with six corners, f3 to f0 and f0 to f3 are hidden.
      vis[0] = i == 1;                   // corner 0 -> f[i]
      vis.back() = last == n - 1;        // last corner -> corner 0
      faces.push_back(FaceRecord(common, c, vis));
    }
  }
  // A mesh with no usable faces yields no records, not an empty polyline.
  if (faces.empty()) return {};
  std::vector<Object> out;
  std::vector<Tag> head = common;
  head.push_back(Tag::Int(66, 1));
  head.push_back(Tag::Real(10, 0));
  head.push_back(Tag::Real(20, 0));
  head.push_back(Tag::Real(30, 0));
  head.push_back(Tag::Int(70, 64));
  head.push_back(Tag::Int(71, static_cast<int64_t>(mesh.vertices.size())));
  // The face count after splitting, not the mesh's own face count.
  head.push_back(Tag::Int(72, static_cast<int64_t>(faces.size())));
  out.push_back(Record("POLYLINE", std::move(head)));
  for (const Vec3& p : mesh.vertices) {
    std::vector<Tag> t = common;
    t.push_back(Tag::Real(10, p.x));
    t.push_back(Tag::Real(20, p.y));
    t.push_back(Tag::Real(30, p.z));
    t.push_back(Tag::Int(70, 192));
    out.push_back(Record("VERTEX", std::move(t)));
  }
  for (auto& f : faces) out.push_back(std::move(f));
  // SEQEND carries only the layer: the last code 8 in the shared tags, or "0" when there is none.
  std::string layer = "0";
  for (const Tag& t : common)
    if (t.code == 8) layer = t.text;
  out.push_back(Record("SEQEND", {Tag::Text(8, layer)}));
  return out;
}

}  // namespace vz::engine::model
