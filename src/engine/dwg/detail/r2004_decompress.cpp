/*
 * Decodes the R2004 LZ77 stream into a fixed-size output, reading through the cursor it inherits
 * privately. Run decodes an opening literal run, then repeats: an opcode gives a back-reference
 * length, a distance and a literal count, the back-reference copies from already produced output,
 * then the literals follow, until 0x11 or the end of the input.
 */
#include "engine/dwg/detail/r2004_decompress.h"

#include "engine/dwg/detail/decompress_cursor.h"

namespace vz::engine::dwg::detail {

namespace {

class Decoder : DecompressCursor {
 public:
  Decoder(std::span<const uint8_t> in, std::span<uint8_t> out) : DecompressCursor(in, out) {}

  DecompressResult Run() {
    uint32_t literal = LiteralLength();
    Literal(literal);
    while (ok() && pos_ < in_.size()) {
      const uint8_t op1 = Byte();
      uint32_t copy = 0;
      uint32_t offset = 0;
      if (op1 == 0x11) {
        return Done();
      } else if (op1 >= 0x40) {
        // Example: 0x53 then 0x02 copies 4 bytes (5 - 1) from distance 9 ((2 << 2 | 0) + 1), then
        // takes 3 literals.
        copy = ((op1 & 0xF0u) >> 4) - 1;
        const uint8_t op2 = Byte();
        offset = (uint32_t{op2} << 2) | ((op1 & 0x0Cu) >> 2);
        literal = op1 & 0x03u;
      } else if (op1 >= 0x21) {
        copy = op1 - 0x1Eu;
        TwoByteOffset(&offset, &literal);
      } else if (op1 == 0x20) {
        copy = LongLength() + 0x21;
        TwoByteOffset(&offset, &literal);
      } else if (op1 >= 0x12) {
        // These opcodes and 0x10 reach farther: the two-byte field is added to 0x3FFF.
        copy = (op1 & 0x0Fu) + 2;
        TwoByteOffset(&offset, &literal);
        offset += 0x3FFF;
      } else if (op1 == 0x10) {
        copy = LongLength() + 9;
        TwoByteOffset(&offset, &literal);
        offset += 0x3FFF;
      } else {
        // Bytes 0x00..0x0F cannot start an opcode; they appear only as literal lengths.
        Fail("invalid opcode");
        break;
      }
      if (!ok()) break;
      // A literal count of 0 in the opcode means a length byte may follow; LiteralLength returns 0
      // when the next byte is an opcode.
      if (literal == 0) literal = LiteralLength();
      BackCopy(offset + 1, copy);
      Literal(literal);
    }
    return Done();
  }

 private:
  // 0x01..0x0F: 3 more than the byte; 0x00: 0x0F plus a run of 0xFF-adding zero bytes;
  // a byte with high bits set is the next opcode and means no literals.
  uint32_t LiteralLength() {
    if (pos_ >= in_.size()) return 0;
    const uint8_t b = in_[pos_];
    if (b & 0xF0) return 0;
    ++pos_;
    // Example: 0x00 0x00 0x05 gives 0x0F + 0xFF + 5 + 3 = 278.
    if (b != 0) return b + 3u;
    uint32_t total = 0x0F;
    for (;;) {
      const uint8_t n = Byte();
      if (!ok()) return 0;
      if (n != 0) return total + n + 3;
      total += 0xFF;
    }
  }
  uint32_t LongLength() {
    uint8_t b = Byte();
    if (b != 0) return b;
    uint32_t total = 0xFF;
    for (;;) {
      b = Byte();
      if (!ok()) return 0;
      if (b != 0) return total + b;
      total += 0xFF;
    }
  }
  void TwoByteOffset(uint32_t* offset, uint32_t* literal) {
    const uint8_t first = Byte();
    const uint8_t second = Byte();
    *offset = (first >> 2) | (uint32_t{second} << 6);
    *literal = first & 0x03u;
  }
  void BackCopy(uint32_t distance, uint32_t count) {
    if (!ok()) return;
    if (distance > produced_) return Fail("back reference before the start of the output");
    if (count > out_.size() - produced_) return Fail("output larger than the page");
    // Byte by byte: source and target overlap when the distance is shorter than the count.
    for (uint32_t i = 0; i < count; ++i, ++produced_) out_[produced_] = out_[produced_ - distance];
  }
  void Literal(uint32_t count) {
    if (!LiteralFits(count)) return;
    for (uint32_t i = 0; i < count; ++i) out_[produced_++] = in_[pos_++];
  }
};

}  // namespace

DecompressResult Decompress2004(std::span<const uint8_t> in, std::span<uint8_t> out) {
  return Decoder(in, out).Run();
}

}  // namespace vz::engine::dwg::detail
