// Bit reader: the first byte picks a bit limit, then each following byte picks the next
// code to read from the remaining bytes, until the reader fails.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/dwg/bit_reader.h"

using vz::engine::dwg::BitReader;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // Half the input, at most 64 bytes, are the codes after the first byte; the rest is the payload.
  // Size 10 gives 5 codes in bytes 1 to 5 and 4 payload bytes.
  const size_t ops = std::min<size_t>(size / 2, 64);
  const std::span<const uint8_t> program(data + 1, ops);
  const std::span<const uint8_t> payload(data + 1 + ops, size - 1 - ops);
  // The low three bits of the first byte trim 0 to 7 bits off the payload's end, so the limit can
  // fall inside a byte: 4 payload bytes and a first byte of 0x0B give 29 bits.
  BitReader r(payload, payload.size() * 8 - (data[0] & 7));
  for (uint8_t op : program) {
    // The low part picks the read and the high bits of the same byte give its argument: 128 is
    // case 8 with bit 7 set, so BE(true); 39 is case 15 with 39 >> 3 = 4, so T(4).
    switch (op % 24) {
      case 0: r.B(); break;
      case 1: r.BB(); break;
      case 2: r.B3(); break;
      case 3: r.BS(); break;
      case 4: r.BL(); break;
      case 5: r.BLL(); break;
      case 6: r.BD(); break;
      case 7: r.DD(1.0); break;
      case 8: r.BE(op & 0x80); break;
      case 9: r.BT(op & 0x80); break;
      case 10: r.MC(); break;
      case 11: r.UMC(); break;
      case 12: r.MS(); break;
      case 13: r.H(); break;
      case 14: r.OT(op & 0x80); break;
      case 15: r.T(op >> 3); break;
      case 16: r.TU(); break;
      case 17: r.RD3(); break;
      case 18: r.RawBytes(op >> 3); break;
      case 19: r.Seek(op * 3u); break;
      case 20: r.AlignToByte(); break;
      case 21: r.Bits(op >> 2); break;
      case 22: r.RLL(); break;
      default: r.Sentinel({}); break;
    }
    // After any read, failed or not, neither the position nor the error bit may pass the limit;
    // abort makes libFuzzer record the input.
    if (r.position() > r.bit_count() || r.error_bit() > r.bit_count()) std::abort();
  }
  return 0;
}
