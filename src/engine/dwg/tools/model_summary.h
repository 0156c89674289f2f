// What the differential check compares between a DWG and its DXF twin: entities per type,
// layer, block and layout names. Shared by the per-file report tool and the tests.
#pragma once

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "engine/model/database.h"
#include "engine/model/proxy_class.h"

namespace vz::engine::dwg {

struct ModelSummary {
  std::map<std::string, int> entities;  // type -> count over model, paper space and blocks
  std::set<std::string> layers, blocks, layouts;
  // Numbered names ("*U12", "*Paper_Space0") are counted by their stem: the numbers are given
  // on writing and need not agree between two files of one drawing.
  std::map<std::string, int> numbered_blocks;

  bool operator==(const ModelSummary&) const = default;
};

// The kind an entity counts as: a proxy as the class it stands for, which other writers may
// give as its own kind.
inline std::string KindOf(const model::Database& db, const model::Object& e) {
  if (model::KindOf(e) != model::Kind::kAcadProxyEntity) return e.type;
  const model::Object* c = model::ProxyClassOf(db, e);
  return c ? c->Text(1, e.type) : e.type;
}

// count_kept false: entities kept as data (which no DXF holds) are left out of the counts.
inline ModelSummary Summarize(const model::Database& db, bool count_kept = true) {
  ModelSummary s;
  for (const auto& e : db.entities)
    if (count_kept || !e.kept) ++s.entities[KindOf(db, e)];
  for (const auto& b : db.blocks) {
    std::string name = b.Name();
    for (const char* space : {"*Model_Space", "*Paper_Space"})
      if (name.size() >= 12 && model::EqualsNoCase(name.substr(0, 12), space))
        name = space + name.substr(12);
    size_t stem = name.find_last_not_of("0123456789") + 1;
    if (!name.empty() && name[0] == '*' && stem < name.size() &&
        !model::EqualsNoCase(name, "*Model_Space"))
      ++s.numbered_blocks[name.substr(0, stem)];
    else
      s.blocks.insert(name);
    for (const auto& e : b.entities)
      if (count_kept || !e.kept) ++s.entities[KindOf(db, e)];
  }
  if (const model::Table* t = db.FindTable("LAYER"))
    for (const auto& l : t->entries) s.layers.insert(l.Text(2));
  for (const auto& o : db.objects)
    if (o.type == "LAYOUT") {
      const model::Tag* n = o.FindIn(1, "AcDbLayout");
      s.layouts.insert(n ? n->text : std::string());
    }
  return s;
}

// Entities kept as data (not decoded), per type; they count in the summary as entities.
inline std::map<std::string, int> KeptEntities(const model::Database& db) {
  std::map<std::string, int> kept;
  auto add = [&](const std::vector<model::Object>& list) {
    for (const auto& e : list)
      if (e.kept) ++kept[e.type];
  };
  add(db.entities);
  for (const auto& b : db.blocks) add(b.entities);
  return kept;
}

// The differences, one per line ("entities LINE: 3 vs 4"); empty when equal.
inline std::string Differences(const ModelSummary& a, const ModelSummary& b) {
  std::ostringstream out;
  std::set<std::string> types;
  for (const auto& [t, n] : a.entities) types.insert(t);
  for (const auto& [t, n] : b.entities) types.insert(t);
  for (const auto& t : types) {
    int x = a.entities.count(t) ? a.entities.at(t) : 0;
    int y = b.entities.count(t) ? b.entities.at(t) : 0;
    if (x != y) out << "entities " << t << ": " << x << " vs " << y << "\n";
  }
  for (const auto& [stem, n] : a.numbered_blocks)
    if (!b.numbered_blocks.count(stem) || b.numbered_blocks.at(stem) != n)
      out << "numbered blocks " << stem << ": " << n << " vs "
          << (b.numbered_blocks.count(stem) ? b.numbered_blocks.at(stem) : 0) << "\n";
  for (const auto& [stem, n] : b.numbered_blocks)
    if (!a.numbered_blocks.count(stem)) out << "numbered blocks " << stem << ": 0 vs " << n << "\n";
  auto sets = [&](const char* what, const std::set<std::string>& x,
                  const std::set<std::string>& y) {
    for (const auto& n : x)
      if (!y.count(n)) out << what << " only in the first: " << n << "\n";
    for (const auto& n : y)
      if (!x.count(n)) out << what << " only in the second: " << n << "\n";
  };
  sets("layer", a.layers, b.layers);
  sets("block", a.blocks, b.blocks);
  sets("layout", a.layouts, b.layouts);
  return out.str();
}

}  // namespace vz::engine::dwg
