// Older forms of entity kinds that came with 2004 and later, for saving to releases without
// them:
// - an arc or large radial dimension draws as its dimension block: the insert of that block;
// - a helix is a spline with helix parameters: that spline (releases before R13 then hold it
//   as a polyline);
// - a multileader: a LEADER per leader line (with its landing and dogleg) and an MTEXT for
//   text content, or the insert of the content block;
// - a mesh: the polyface mesh of its level-0 faces (see mesh.h).
// The records made carry the entity's layer, colour and extended data; the first keeps its
// handle, so that what referred to the entity refers to its older form.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "engine/model/database.h"

namespace vz::engine::model {

bool IsNewerKindWithOlderForm(std::string_view type);

// The older records of `e` (a POLYLINE comes with its VERTEX and SEQEND records); empty when
// the data lack what the older form needs (a dimension without its block, a helix without
// points, a multileader without lines or content, a mesh without faces). `db` names the
// blocks and text styles the entity refers to.
std::vector<Object> OlderForms(const Object& e, const Database& db);

}  // namespace vz::engine::model
