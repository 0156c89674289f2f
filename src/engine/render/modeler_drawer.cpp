// REGION, 3DSOLID and BODY: the edges of their solid-modeler data, drawn as a wireframe seen
// from above (as the plan view shows them).
#include <string>
#include <vector>

#include "engine/model/acis_wireframe.h"
#include "engine/render/drawer.h"
#include "engine/model/kind_id.h"
#include "engine/model/hex_bytes.h"

namespace vz::engine::render {
namespace {

using model::Object;
using model::Tag;

// The binary modeler data of ACDSDATA records: a record names its entity (320) and holds
// the data after the name "ASM_Data" in 310 chunks.
std::map<uint64_t, std::vector<uint8_t>> BinaryModelerData(const model::Database& db) {
  std::map<uint64_t, std::vector<uint8_t>> out;
  for (const model::RawSection& s : db.raw_sections) {
    if (s.name != "ACDSDATA") continue;
    uint64_t handle = 0;
    bool in_data = false;
    for (const Tag& t : s.tags) {
      if (t.code == 0) {
        handle = 0;
        in_data = false;
      } else if (t.code == 320) {
        handle = model::ParseHandle(t.text);
      } else if (t.code == 2) {
        in_data = t.text == "ASM_Data";
      } else if (t.code == 310 && in_data && handle) {
        model::AppendHexBytes(t.text, out[handle]);
      }
    }
  }
  return out;
}

}  // namespace

bool HoldsModelerData(std::string_view t) { return model::IsModelerKind(model::KindOf(t)); }

std::shared_ptr<const model::acis::Records> DrawingIndex::ModelerOf(const Object& e) const {
  auto it = modeler_.find(&e);
  if (it != modeler_.end()) return it->second;
  std::string text;
  bool any = false;
  const size_t end = e.XDataBegin();
  for (size_t i = 0; i < end && i < e.tags.size(); ++i) {
    const Tag& t = e.tags[i];
    if (t.code == 1) {
      if (any) text += '\n';
      text += t.text;
      any = true;
    } else if (t.code == 3 && any) {
      text += t.text;  // the rest of a long line
    }
  }
  std::shared_ptr<const model::acis::Records> records;
  if (any) {
    records = std::make_shared<model::acis::Records>(
        model::acis::ReadText(model::acis::RevealText(text)));
  } else if (auto held = db.modeler_data.find(e.handle);
             e.handle && held != db.modeler_data.end()) {
    records = std::make_shared<model::acis::Records>(model::acis::ReadBinary(held->second));
  } else if (e.handle) {
    if (!binary_modeler_read_) {
      binary_modeler_ = BinaryModelerData(db);
      binary_modeler_read_ = true;
    }
    auto b = binary_modeler_.find(e.handle);
    if (b != binary_modeler_.end())
      records = std::make_shared<model::acis::Records>(model::acis::ReadBinary(b->second));
  }
  modeler_[&e] = records;
  return records;
}

void Drawer::DrawModeler(const Object& e, const Props& p) {
  auto data = index_.ModelerOf(e);
  if (!data) return;
  model::acis::Wireframe w = model::acis::EdgesOf(*data, ChordTolerance());
  std::vector<Pt> pts;
  for (const auto& edge : w.edges) {
    pts.clear();
    for (const model::Vec3& q : edge) pts.push_back({q.x, q.y});
    Stroke(pts, false, p, {});
  }
}

}  // namespace vz::engine::render
