/*
 * Converts an OLE2FRAME's object bytes between raw form and 310 hex tags, and reads the frame's
 * corners from their header. OleData collects the hex back into bytes, OleDataTags splits bytes
 * into hex tags, and ReadOleFrameHeader takes the corners from the decoded bytes.
 */
#include "engine/model/ole_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/model/hex_bytes.h"

namespace vz::engine::model {

namespace {

// Bytes per 310 tag, as the files we compared with carry OLE data.
constexpr size_t kBytesPerTag = 32;

// Callers must have checked that eight bytes exist from `at`; a non-finite value reads as 0.
double LittleDouble(std::span<const uint8_t> b, size_t at) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | b[at + static_cast<size_t>(i)];
  double d;
  std::memcpy(&d, &v, sizeof d);
  return std::isfinite(d) ? d : 0.0;
}

}  // namespace

OleFrameHeader ReadOleFrameHeader(std::span<const uint8_t> data) {
  OleFrameHeader h;
  if (data.size() < kOleFrameHeaderSize) return h;
  Vec3* corners[] = {&h.upper_left, &h.upper_right, &h.lower_right, &h.lower_left};
  // The corners start after the two leading bytes, 24 bytes each, so the last ends at byte 98,
  // kOleFrameHeaderSize.
  size_t at = 2;
  for (Vec3* c : corners) {
    c->x = LittleDouble(data, at);
    c->y = LittleDouble(data, at + 8);
    c->z = LittleDouble(data, at + 16);
    at += 24;
  }
  h.ok = true;
  return h;
}

std::vector<Tag> OleDataTags(std::span<const uint8_t> data) {
  static const char* kHex = "0123456789ABCDEF";
  std::vector<Tag> out;
  out.reserve(data.size() / kBytesPerTag + 1);
  // For example, 70 bytes give tags of 32, 32 and 6 bytes, that is 64, 64 and 12 hex digits.
  for (size_t at = 0; at < data.size(); at += kBytesPerTag) {
    const size_t n = std::min(kBytesPerTag, data.size() - at);
    std::string hex;
    hex.reserve(2 * n);
    for (size_t i = 0; i < n; ++i) {
      hex += kHex[data[at + i] >> 4];
      hex += kHex[data[at + i] & 15];
    }
    out.push_back(Tag::Text(310, std::move(hex)));
  }
  return out;
}

std::vector<uint8_t> OleData(const Object& frame) {
  std::vector<uint8_t> out;
  bool in_data = false;
  for (size_t i = 0; i < frame.XDataBegin(); ++i) {
    const Tag& t = frame.tags[i];
    if (t.code == 90) {
      in_data = true;
      // The 90 count is clamped to between 0 and 2^26, which bounds what a negative or huge count
      // can reserve.
      out.reserve(static_cast<size_t>(std::clamp<int64_t>(t.integer, 0, 1 << 26)));
      continue;
    }
    if (!in_data) continue;
    // The first tag after the 90 that is not a 310 ends the data.
    if (t.code != 310) break;
    if (!AppendHexBytes(t.text, out)) return out;
  }
  return out;
}

}  // namespace vz::engine::model
