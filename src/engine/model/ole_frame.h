// OLE2FRAME data: the OLE object's bytes as DXF keeps them (90 their size, then 310 tags of
// hex text), and the header they start with: two bytes, then the frame's four corners (upper
// left, upper right, lower right, lower left), three little-endian doubles each.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/model/curves.h"
#include "engine/model/object.h"

namespace vz::engine::model {

struct OleFrameHeader {
  bool ok = false;  // the data hold the whole header
  Vec3 upper_left, upper_right, lower_right, lower_left;
};

// Size of that header.
inline constexpr size_t kOleFrameHeaderSize = 2 + 12 * 8;

OleFrameHeader ReadOleFrameHeader(std::span<const uint8_t> data);

// The data as 310 tags.
std::vector<Tag> OleDataTags(std::span<const uint8_t> data);

// The data of an OLE2FRAME record: its 310 tags after the 90, decoded.
std::vector<uint8_t> OleData(const Object& frame);

}  // namespace vz::engine::model
