// Header variables and the releases that hold them.
#pragma once

#include <string_view>

#include "engine/model/release.h"

namespace vz::engine::model {

struct HeaderVarSpec {
  std::string_view name;
  Release first;
  Release last = Release::R2018;
};

// nullptr for variables this table does not know.
const HeaderVarSpec* FindHeaderVar(std::string_view name);

// Whether `target` holds the variable; unknown variables are held from `source` on.
bool ReleaseHoldsHeaderVar(std::string_view name, Release source, Release target);

}  // namespace vz::engine::model
