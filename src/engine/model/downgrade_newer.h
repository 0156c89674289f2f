// Older forms of entity kinds that came with 2004 and 2007, for saving to releases without
// them: an arc or large radial dimension draws as its dimension block, so it becomes the
// insert of that block; a helix is a spline with helix parameters, so it becomes that spline
// (which releases before R13 then hold as a polyline).
#pragma once

#include <optional>
#include <string_view>

#include "engine/model/object.h"

namespace vz::engine::model {

bool IsNewerKindWithOlderForm(std::string_view type);

// The older form of `e`, carrying its layer, colour and extended data; nullopt when the data
// lack what the older form needs (a dimension without its block, a helix without points).
std::optional<Object> OlderForm(const Object& e);

}  // namespace vz::engine::model
