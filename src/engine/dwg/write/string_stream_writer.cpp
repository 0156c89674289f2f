/*
 * Closes an object's data with its string stream, then the stream's bit size in one or two RS,
 * then a presence flag. AppendBits copies the stream exactly to the bit, which CloseStringStream
 * relies on.
 */
#include "engine/dwg/write/string_stream_writer.h"

#include "engine/dwg/dwg_error.h"

namespace vz::engine::dwg::write {

void AppendBits(BitWriter& to, const BitWriter& from) {
  const std::vector<uint8_t>& b = from.bytes();
  const uint64_t bits = from.position();
  // Whole bytes copy as RC. A partial last byte holds its bits at the high end, so shifting right
  // by 8-rest extracts them: 13 bits copy one byte, then the top 5 bits of the next.
  for (uint64_t at = 0; at + 8 <= bits; at += 8) to.RC(b[static_cast<size_t>(at / 8)]);
  if (const unsigned rest = static_cast<unsigned>(bits % 8))
    to.Bits(static_cast<uint64_t>(b[static_cast<size_t>(bits / 8)] >> (8 - rest)), rest);
}

void CloseStringStream(BitWriter& data, const BitWriter& strings, bool present) {
  if (!present) {
    data.B(false);
    return;
  }
  const uint64_t size = strings.position();
  // Two RS hold 31 bits of size: the high part first, then the low 15 bits with 0x8000.
  if (size >= (uint64_t{1} << 31))
    throw EngineError("an object's texts exceed the string stream's size limit");
  AppendBits(data, strings);
  if (size < 0x8000) {
    data.RS(static_cast<uint16_t>(size));
  } else {
    // For 40000 bits the high part is 1 and the low RS is 7232|0x8000.
    data.RS(static_cast<uint16_t>(size >> 15));
    data.RS(static_cast<uint16_t>((size & 0x7FFF) | 0x8000));
  }
  data.B(true);
}

}  // namespace vz::engine::dwg::write
