// The tags of one subclass part of a record, for views that walk repeated groups in order
// (vertices, edges, knots). A record holding the part's marker gives the tags from that
// marker to the next one; a record without it (no markers at all, or a writer that left this
// one out) gives every tag before its extended data, as the fields then stand only by order.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "engine/model/curves.h"
#include "engine/model/object.h"

namespace vz::engine::model {

std::span<const Tag> PartTags(const Object& record, std::string_view marker);

// The point whose x is tags[k]: y is the next tag and z the one after when they carry the
// codes 10 and 20 above x's code (0 otherwise).
Vec3 PointFrom(std::span<const Tag> tags, size_t k);

}  // namespace vz::engine::model
