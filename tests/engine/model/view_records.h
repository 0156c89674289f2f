// Test helpers for the kind views: a record made of given tags, and the same record without its
// subclass markers (as older files and some writers give it).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/model/object.h"

namespace vz::engine::model {

inline Object Record(std::string type, std::vector<Tag> tags) {
  Object o;
  o.type = std::move(type);
  o.tags = std::move(tags);
  return o;
}

inline Object WithoutMarkers(Object o) {
  std::erase_if(o.tags, [](const Tag& t) { return t.code == 100; });
  return o;
}

}  // namespace vz::engine::model
