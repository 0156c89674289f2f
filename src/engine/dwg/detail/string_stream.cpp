/*
 * Walks backward from the end of an object's main data to find its string stream: a presence bit,
 * then one or two 16-bit size fields, then the stream itself, which ends where the lowest size
 * field begins.
 */
#include "engine/dwg/detail/string_stream.h"

#include "engine/dwg/bit_reader.h"

namespace vz::engine::dwg::detail {

std::optional<uint64_t> LocateStringStream(std::span<const uint8_t> data, uint64_t end_bit,
                                           std::string* error) {
  if (end_bit == 0 || end_bit > uint64_t{data.size()} * 8) {
    *error = "string stream end outside the data";
    return std::nullopt;
  }
  BitReader r(data, end_bit);
  uint64_t at = end_bit - 1;
  r.Seek(at);
  // A clear flag bit means no strings: nullopt without touching *error, so a caller tells absence
  // from damage by the error text.
  if (r.B() == 0) return std::nullopt;
  if (at < 16) {
    *error = "string stream size outside the data";
    return std::nullopt;
  }
  at -= 16;
  r.Seek(at);
  uint64_t size = r.RS();
  // With the top bit set, the 15 low bits join a second 16-bit value read below: 0x8005 with a
  // high part of 2 gives 5 | 2 << 15 = 0x10005.
  if (size & 0x8000) {
    if (at < 16) {
      *error = "string stream size outside the data";
      return std::nullopt;
    }
    at -= 16;
    r.Seek(at);
    const uint64_t high = r.RS();
    size = (size & 0x7FFF) | (high << 15);
  }
  // A size above at would put the stream's start before bit 0.
  if (r.failed() || size > at) {
    *error = "string stream size does not fit the data";
    return std::nullopt;
  }
  return at - size;
}

}  // namespace vz::engine::dwg::detail
