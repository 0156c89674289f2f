// Test helper: how many entities of a kind a drawing holds, in its spaces and its blocks.
#pragma once

#include <string>

#include "engine/model/database.h"

namespace vz::engine::dwg::test {

inline int CountEntities(const model::Database& db, const std::string& type) {
  int n = 0;
  for (const auto& e : db.entities) n += e.type == type;
  for (const auto& b : db.blocks)
    for (const auto& e : b.entities) n += e.type == type;
  return n;
}

}  // namespace vz::engine::dwg::test
