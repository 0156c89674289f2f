/*
 * Maps between Kind values and DXF type names through one array built from VZ_KIND_LIST, whose
 * slot 0 holds the empty name of kOther so that each enumerator's value indexes its own name.
 */
#include "engine/model/kind_id.h"

#include <array>
#include <unordered_map>

#include "engine/model/object.h"

namespace vz::engine::model {
namespace {

constexpr std::array kNames = {
    std::string_view{},
#define VZ_KIND_NAME(id, name) std::string_view{name},
    VZ_KIND_LIST(VZ_KIND_NAME)
#undef VZ_KIND_NAME
};

}  // namespace

Kind KindOf(std::string_view type) {
  // Built once and never freed; only names from index 1 on are entered, so an empty type gives
  // kOther.
  static const auto* index = [] {
    auto* m = new std::unordered_map<std::string_view, Kind>;
    for (size_t i = 1; i < kNames.size(); ++i) m->emplace(kNames[i], static_cast<Kind>(i));
    return m;
  }();
  auto it = index->find(type);
  return it == index->end() ? Kind::kOther : it->second;
}

Kind KindOf(const Object& record) { return KindOf(record.type); }

std::string_view KindName(Kind kind) {
  size_t i = static_cast<size_t>(kind);
  return i < kNames.size() ? kNames[i] : std::string_view{};
}

}  // namespace vz::engine::model
