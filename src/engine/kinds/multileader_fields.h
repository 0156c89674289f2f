// MULTILEADER's fields, described once as a structure: its context data (leader roots, their
// leader lines, breaks, the text or block content) and the entity's own style overrides. The
// DWG reader fills it from the file's bits and the DWG writer writes it back
// (engine/dwg/kinds/multileader_codec.cpp); its DXF form (nested CONTEXT_DATA{, LEADER{ and
// LEADER_LINE{ groups, in an order of their own) is made here, and the DXF writer uses the
// same form to leave out what an older release does not hold.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/multileader_fields.h"
#include "engine/model/release.h"

namespace vz::engine::dwg {

using model::Release;
using model::Vec3;

// The structure and its DXF reading live with the drawing model (engine/model/multileader_fields.h).
using model::kByBlockColour;
using model::kByLayerColour;
using model::MLeaderGap;
using model::MLeaderLineBreak;
using model::MLeaderLine;
using model::MLeaderRoot;
using model::MLeaderContext;
using model::MLeaderArrowhead;
using model::MLeaderBlockLabel;
using model::MultiLeaderFields;
using model::ParseMultiLeaderTags;

// The fields as DXF tags (after the AcDbMLeader marker), with what `release` holds.
void AppendMultiLeaderTags(const MultiLeaderFields& f, Release release,
                           std::vector<model::Tag>& out);

// A MULTILEADER record as `release` holds it (fields of later releases left out); none when
// the record is not a multileader with its marker.
std::optional<model::Object> MultiLeaderForRelease(const model::Object& o, Release release);

}  // namespace vz::engine::dwg
