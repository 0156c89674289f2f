// The object map's handle and offset deltas, from sections built here with valid checksums.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/dwg/detail/read_context.h"
#include "engine/dwg/detail/section_parsers.h"
#include "engine/dwg/dwg_crc.h"
#include "engine/dwg/dwg_error.h"

namespace vz::engine::dwg::detail {
namespace {

// Modular char: 7 bits a byte, low first; the last byte holds 6 bits and the sign.
void PutMC(std::vector<uint8_t>& out, int64_t value) {
  const bool negative = value < 0;
  uint64_t v = negative ? uint64_t(0) - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  while (v >= 0x40) {
    out.push_back(static_cast<uint8_t>((v & 0x7F) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<uint8_t>(v | (negative ? 0x40 : 0)));
}

// One map section holding the (handle delta, offset delta) pairs, then the empty last one.
std::vector<uint8_t> ObjectMap(const std::vector<std::pair<uint64_t, int64_t>>& deltas) {
  std::vector<uint8_t> data;
  for (const auto& [handle, offset] : deltas) {
    data.push_back(static_cast<uint8_t>(handle));  // small handle deltas: one byte each
    PutMC(data, offset);
  }
  std::vector<uint8_t> out;
  auto section = [&out](const std::vector<uint8_t>& body) {
    const size_t size = body.size() + 2;
    const size_t at = out.size();
    out.push_back(static_cast<uint8_t>(size >> 8));
    out.push_back(static_cast<uint8_t>(size));
    out.insert(out.end(), body.begin(), body.end());
    const uint16_t crc = Crc16(0xC0C1, std::span(out).subspan(at, size));
    out.push_back(static_cast<uint8_t>(crc >> 8));
    out.push_back(static_cast<uint8_t>(crc));
  };
  section(data);
  section({});
  return out;
}

TEST(DwgObjectMap, DeltasAddUp) {
  DwgContainer container;
  ReadContext ctx{container};
  const auto map = ParseObjectMap(ctx, ObjectMap({{1, 100}, {2, 50}, {1, -20}}), 0, "map");
  EXPECT_EQ(map, (std::vector<std::pair<uint64_t, uint64_t>>{{1, 100}, {3, 150}, {4, 130}}));
}

// Regression (found by fuzzing): offset deltas whose sum overflows were undefined behaviour,
// which the sanitizer build of this test catches.
TEST(DwgObjectMap, OffsetsThatOverflowAreAnError) {
  DwgContainer container;
  ReadContext ctx{container};
  const int64_t big = INT64_MAX - 100;
  EXPECT_THROW(ParseObjectMap(ctx, ObjectMap({{1, big}, {1, big}}), 0, "map"), DwgError);
  EXPECT_THROW(ParseObjectMap(ctx, ObjectMap({{1, 10}, {1, -20}}), 0, "map"), DwgError)
      << "negative offset";
}

}  // namespace
}  // namespace vz::engine::dwg::detail
