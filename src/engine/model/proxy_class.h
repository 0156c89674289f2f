// The class a proxy record (ACAD_PROXY_ENTITY / ACAD_PROXY_OBJECT) stands for: its group 91
// numbers the drawing's class list from 500.
#pragma once

#include <cstdint>

#include "engine/model/database.h"
#include "engine/model/kind_id.h"

namespace vz::engine::model {

inline bool IsProxyKind(Kind k) {
  return k == Kind::kAcadProxyEntity || k == Kind::kAcadProxyObject;
}

// The class record, or nullptr when the number is outside the class list.
inline const Object* ProxyClassOf(const Database& db, const Object& proxy) {
  const int64_t n = proxy.Int(91) - 500;
  if (n < 0 || n >= static_cast<int64_t>(db.classes.size())) return nullptr;
  return &db.classes[static_cast<size_t>(n)];
}

}  // namespace vz::engine::model
