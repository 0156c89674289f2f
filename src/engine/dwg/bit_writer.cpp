/*
 * Encodes values into the bit codes that BitReader decodes, writing into a growing byte vector at
 * the bit position pos_. Bits writes most significant first and fills any new bytes with zeros;
 * RawBytes copies aligned bytes directly. Multi-byte fields go low byte first, except handle value
 * bytes. Each compressed writer picks the shortest form the reader accepts, comparing doubles by
 * their bit patterns. The patch methods overwrite earlier bits and then move the position back.
 */
#include "engine/dwg/bit_writer.h"

#include <cstring>

namespace vz::engine::dwg {

// Masks each byte so bits outside the written range keep their value, which lets a patch overwrite
// in place. For example, the 5 bits 10110 written at bit 6 put 10 into the low two bits of one
// byte and 110 into the top three of the next.
void BitWriter::Bits(uint64_t value, unsigned count) {
  if (count == 0) return;
  const uint64_t end = pos_ + count;
  if (bytes_.size() * 8 < end) bytes_.resize(static_cast<size_t>((end + 7) / 8), 0);
  // Up to a byte at a time: the bits that fit in the current byte, most significant first.
  while (count > 0) {
    const unsigned room = 8 - static_cast<unsigned>(pos_ & 7);
    const unsigned n = count < room ? count : room;
    const unsigned chunk = static_cast<unsigned>(value >> (count - n)) & ((1u << n) - 1);
    const unsigned shift = room - n;
    const unsigned mask = ((1u << n) - 1) << shift;
    uint8_t& byte = bytes_[static_cast<size_t>(pos_ >> 3)];
    byte = static_cast<uint8_t>((byte & ~mask) | (chunk << shift));
    pos_ += n;
    count -= n;
  }
}

// Afterwards the position is the larger of where writing stood and where the patch ended, so a
// patch past the end extends the stream.
void BitWriter::PatchBits(uint64_t bit, uint64_t value, unsigned count) {
  const uint64_t saved = pos_;
  pos_ = bit;
  Bits(value, count);
  pos_ = saved > pos_ ? saved : pos_;
}

// Unlike PatchBits, this always restores the exact earlier position.
void BitWriter::PatchRL(uint64_t bit, uint32_t v) {
  const uint64_t saved = pos_;
  pos_ = bit;
  RL(v);
  pos_ = saved;
}

// Only 0, 2 and 6 have their own bit strings (0, 10 and 110); any other value becomes 111, which
// BitReader::B3 reads back as 7.
void BitWriter::B3(unsigned v) {
  switch (v) {
    case 0: Bits(0, 1); break;
    case 2: Bits(2, 2); break;
    case 6: Bits(6, 3); break;
    default: Bits(7, 3); break;
  }
}

// Low byte first through RC; RL and RLL use the same order.
void BitWriter::RS(uint16_t v) {
  RC(static_cast<uint8_t>(v));
  RC(static_cast<uint8_t>(v >> 8));
}

void BitWriter::RL(uint32_t v) {
  for (int i = 0; i < 4; ++i) RC(static_cast<uint8_t>(v >> (8 * i)));
}

void BitWriter::RLL(uint64_t v) {
  for (int i = 0; i < 8; ++i) RC(static_cast<uint8_t>(v >> (8 * i)));
}

void BitWriter::RD(double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  RLL(u);
}

// Appends through RC one byte at a time when the position is not on a byte boundary.
void BitWriter::RawBytes(std::span<const uint8_t> bytes) {
  if ((pos_ & 7) == 0) {
    const size_t at = static_cast<size_t>(pos_ >> 3);
    if (bytes_.size() < at + bytes.size()) bytes_.resize(at + bytes.size(), 0);
    if (!bytes.empty()) std::memcpy(bytes_.data() + at, bytes.data(), bytes.size());
    pos_ += uint64_t{bytes.size()} * 8;
    return;
  }
  for (uint8_t b : bytes) RC(b);
}

// For example, -1 is handled by its 16-bit pattern and goes out as 00 followed by 0xFFFF.
void BitWriter::BS(int16_t v) {
  const uint16_t u = static_cast<uint16_t>(v);
  if (u == 0) {
    BB(2);
  } else if (u == 256) {
    BB(3);
  } else if (u < 256) {
    BB(1);
    RC(static_cast<uint8_t>(u));
  } else {
    BB(0);
    RS(u);
  }
}

// There is no 11 form, so 256 takes the full 32 bits.
void BitWriter::BL(int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  if (u == 0) {
    BB(2);
  } else if (u < 256) {
    BB(1);
    RC(static_cast<uint8_t>(u));
  } else {
    BB(0);
    RL(u);
  }
}

// Counts the significant bytes, so 0x1234 writes 010, then 0x34 and 0x12, and zero writes 000 with
// no byte.
void BitWriter::BLL(uint64_t v) {
  unsigned n = 0;
  for (uint64_t x = v; x != 0; x >>= 8) ++n;
  if (n > 7) n = 7;  // three bits hold at most 7 bytes
  Bits(n, 3);
  for (unsigned i = 0; i < n; ++i) RC(static_cast<uint8_t>(v >> (8 * i)));
}

namespace {
uint64_t BitsOf(double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  return u;
}
}  // namespace

// Compares bit patterns, so only exactly 1.0 and +0.0 get the short forms.
void BitWriter::BD(double v) {
  const uint64_t u = BitsOf(v);
  if (u == BitsOf(1.0)) {
    BB(1);
  } else if (u == BitsOf(0.0)) {  // +0.0 only: -0.0 keeps its sign in full
    BB(2);
  } else {
    BB(0);
    RD(v);
  }
}

// With a default of 1.0 (0x3FF0000000000000), the value 1 + 2^-20 (0x3FF0000100000000) shares only
// its top two bytes. So code 10 is used, writing 0x01, 0x00 and then four zero bytes.
void BitWriter::DD(double v, double default_value) {
  const uint64_t u = BitsOf(v), d = BitsOf(default_value);
  if (u == d) {
    BB(0);
  } else if ((u >> 32) == (d >> 32)) {  // only the low 4 bytes differ
    BB(1);
    for (int i = 0; i < 4; ++i) RC(static_cast<uint8_t>(u >> (8 * i)));
  } else if ((u >> 48) == (d >> 48)) {  // the top 2 bytes agree
    BB(2);
    RC(static_cast<uint8_t>(u >> 32));
    RC(static_cast<uint8_t>(u >> 40));
    for (int i = 0; i < 4; ++i) RC(static_cast<uint8_t>(u >> (8 * i)));
  } else {
    BB(3);
    RD(v);
  }
}

// Because bit patterns are compared, an x or y of -0.0 sends the extrusion in full.
void BitWriter::BE(const Point3& e, bool single_bit_form) {
  if (single_bit_form) {
    const bool unit_z = BitsOf(e.x) == 0 && BitsOf(e.y) == 0 && BitsOf(e.z) == BitsOf(1.0);
    B(unit_z);
    if (unit_z) return;
  }
  BD3(e);
}

void BitWriter::BT(double t, bool single_bit_form) {
  if (single_bit_form) {
    const bool zero = BitsOf(t) == 0;
    B(zero);
    if (zero) return;
  }
  BD(t);
}

// The magnitude is formed as -(v + 1) + 1 so that INT64_MIN is not negated directly.
void BitWriter::MC(int64_t v) {
  const bool negative = v < 0;
  uint64_t m = negative ? static_cast<uint64_t>(-(v + 1)) + 1 : static_cast<uint64_t>(v);
  // 7 bits a byte; the last byte holds 6 bits and the sign.
  for (;;) {
    // A remainder below 0x40 fits the last byte beside the sign bit. For example, -129 writes 0x81
    // and then 0x41.
    if (m < 0x40) {
      RC(static_cast<uint8_t>(m | (negative ? 0x40 : 0)));
      return;
    }
    RC(static_cast<uint8_t>(0x80 | (m & 0x7F)));
    m >>= 7;
  }
}

void BitWriter::UMC(uint64_t v) {
  for (;;) {
    if (v < 0x80) {
      RC(static_cast<uint8_t>(v));
      return;
    }
    RC(static_cast<uint8_t>(0x80 | (v & 0x7F)));
    v >>= 7;
  }
}

// For example, 65537 writes 0x8001 then 0x0002. A 32-bit value needs at most three words, which is
// the limit BitReader::MS accepts.
void BitWriter::MS(uint32_t v) {
  for (;;) {
    if (v < 0x8000) {
      RS(static_cast<uint16_t>(v));
      return;
    }
    RS(static_cast<uint16_t>(0x8000 | (v & 0x7FFF)));
    v >>= 15;
  }
}

// Only the low 4 bits of the counter go into the first byte, and then that many value bytes
// follow, most significant first.
void BitWriter::H(const HandleRef& ref) {
  RC(static_cast<uint8_t>((ref.code << 4) | (ref.counter & 0x0F)));
  for (unsigned i = ref.counter; i-- > 0;) RC(static_cast<uint8_t>(ref.value >> (8 * i)));
}

void BitWriter::H(uint8_t code, uint64_t value) {
  HandleRef ref;
  ref.code = code;
  ref.value = value;
  for (uint64_t x = value; x != 0; x >>= 8) ++ref.counter;
  H(ref);
}

// Codes 6 and 8 refer to the holder's neighbours without any bytes. Codes 0xA and 0xC give a
// forward or backward distance when it needs fewer bytes than the target. For example, holder
// 0x1000 and target 0x1005 give {0xA, 1, 5}, and AbsoluteHandle resolves it back.
HandleRef OffsetHandle(uint8_t code, uint64_t target, uint64_t holder) {
  HandleRef ref;
  ref.code = code;
  ref.value = target;
  auto bytes = [](uint64_t v) {
    uint8_t n = 0;
    for (; v != 0; v >>= 8) ++n;
    return n;
  };
  ref.counter = bytes(target);
  if (target == 0 || code < 4) return ref;  // owner references keep their code
  if (target == holder + 1) return {0x6, 0, 0};
  if (target + 1 == holder) return {0x8, 0, 0};
  if (target > holder && bytes(target - holder) < ref.counter)
    return {0xA, bytes(target - holder), target - holder};
  if (target < holder && bytes(holder - target) < ref.counter)
    return {0xC, bytes(holder - target), holder - target};
  return ref;
}

// Types 0x1F0 to 0x2EF are written as 01 with their offset from 0x1F0; other types of 256 and
// above use the 16-bit 10 form.
void BitWriter::OT(uint16_t type, bool r2010_form) {
  if (!r2010_form) {
    BS(static_cast<int16_t>(type));
    return;
  }
  if (type < 256) {
    BB(0);
    RC(static_cast<uint8_t>(type));
  } else if (type >= 0x1F0 && type < 0x1F0 + 256) {
    BB(1);
    RC(static_cast<uint8_t>(type - 0x1F0));
  } else {
    BB(2);
    RS(type);
  }
}

// The length counts a terminating zero byte, which is appended; the bytes are written as given.
void BitWriter::T(std::string_view encoded) {
  if (encoded.empty()) {
    BS(0);
    return;
  }
  BS(static_cast<int16_t>(encoded.size() + 1));
  RawBytes({reinterpret_cast<const uint8_t*>(encoded.data()), encoded.size()});
  RC(0);
}

// Decodes by lead byte only. A lead byte without enough bytes after it, or one that matches no
// pattern (such as a stray continuation byte), becomes U+FFFD and moves on by one byte.
std::vector<uint16_t> Utf8ToUtf16(std::string_view s) {
  std::vector<uint16_t> out;
  for (size_t i = 0; i < s.size();) {
    const uint8_t c = static_cast<uint8_t>(s[i]);
    uint32_t cp = 0xFFFD;
    size_t n = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) {
      cp = ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3F);
      n = 2;
    } else if ((c & 0xF0) == 0xE0 && i + 2 < s.size()) {
      cp = ((c & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3F);
      n = 3;
    } else if ((c & 0xF8) == 0xF0 && i + 3 < s.size()) {
      cp = ((c & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) |
           (s[i + 3] & 0x3F);
      n = 4;
    }
    i += n;
    // For example, U+1F600 leaves 0xF600 and gives the pair 0xD83D, 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<uint16_t>(0xD800 | (cp >> 10)));
      out.push_back(static_cast<uint16_t>(0xDC00 | (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<uint16_t>(cp));
    }
  }
  return out;
}

// The length counts the zero unit that is written last.
void BitWriter::TU(std::string_view utf8) {
  const std::vector<uint16_t> units = Utf8ToUtf16(utf8);
  if (units.empty()) {
    BS(0);
    return;
  }
  BS(static_cast<int16_t>(units.size() + 1));
  for (uint16_t u : units) RS(u);
  RS(0);
}

}  // namespace vz::engine::dwg
