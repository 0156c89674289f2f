/*
 * Decodes the DWG bit codes from a bounded span. Bits are read most significant first, and
 * multi-byte fields low byte first, except handle value bytes. Each read first asks Need whether
 * enough bits remain. After the first failure, later reads do not move and give zero values (DD
 * gives its default), so a caller can check once after a run of reads. Take does the extraction
 * and relies on that check having been made, and the compressed codes and text are built on the
 * fixed-width reads.
 */
#include "engine/dwg/bit_reader.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/dwg/text_codec.h"

namespace vz::engine::dwg {

// For example, with holder 0x100, code 0xA and value 5 give 0x105, while code 6 ignores the value
// and gives 0x101.
uint64_t AbsoluteHandle(const HandleRef& ref, uint64_t holder_handle) {
  switch (ref.code) {
    case 0x6: return holder_handle + 1;
    case 0x8: return holder_handle - 1;
    case 0xA: return holder_handle + ref.value;
    case 0xC: return holder_handle - ref.value;
    default: return ref.value;
  }
}

BitReader::BitReader(std::span<const uint8_t> bytes)
    : bytes_(bytes), limit_(static_cast<uint64_t>(bytes.size()) * 8) {}

BitReader::BitReader(std::span<const uint8_t> bytes, uint64_t bit_count)
    : bytes_(bytes), limit_(static_cast<uint64_t>(bytes.size()) * 8) {
  if (bit_count < limit_) limit_ = bit_count;
}

// error_bit_ keeps the raw bit position that the message prints as a byte and bit.
void BitReader::Fail(std::string_view what) {
  if (failed()) return;
  char where[96];
  std::snprintf(where, sizeof where, " at byte 0x%llx bit %u (of 0x%llx bits)",
                static_cast<unsigned long long>(pos_ / 8), static_cast<unsigned>(pos_ % 8),
                static_cast<unsigned long long>(limit_));
  error_ = std::string(what) + where;
  error_bit_ = pos_;
}

bool BitReader::Need(uint64_t bits, const char* what) {
  if (failed()) return false;
  // Compares the request with the bits remaining instead of adding it to pos_, so a huge request
  // cannot wrap around; pos_ never passes limit_.
  if (bits > limit_ - pos_) {
    Fail(std::string("read past the end reading ") + what);
    return false;
  }
  return true;
}

void BitReader::Seek(uint64_t bit) {
  if (failed()) return;
  // The end itself is a valid position.
  if (bit > limit_) {
    Fail("seek past the end");
    return;
  }
  pos_ = bit;
}

void BitReader::AlignToByte() {
  if (failed()) return;
  // Rounds up to a multiple of 8, so 13 becomes 16 and 16 stays 16.
  const uint64_t aligned = (pos_ + 7) & ~uint64_t{7};
  if (aligned > limit_) {
    Fail("read past the end aligning to a byte");
    return;
  }
  pos_ = aligned;
}

// Gathers bits across byte boundaries, each pass taking what is left of the current byte from its
// high end. At bit 5, a 6-bit read takes the low 3 bits of one byte and then the top 3 bits of the
// next; the first group becomes the most significant.
uint64_t BitReader::Take(unsigned count) {
  uint64_t value = 0;
  while (count > 0) {
    const unsigned bit_in_byte = static_cast<unsigned>(pos_ & 7);
    const unsigned avail = 8 - bit_in_byte;
    const unsigned n = count < avail ? count : avail;
    const unsigned byte = bytes_[static_cast<size_t>(pos_ >> 3)];
    const unsigned chunk = (byte >> (avail - n)) & ((1u << n) - 1);
    value = (n == 64 ? 0 : value << n) | chunk;
    pos_ += n;
    count -= n;
  }
  return value;
}

uint8_t BitReader::B() { return Need(1, "B") ? static_cast<uint8_t>(Take(1)) : 0; }
uint8_t BitReader::BB() { return Need(2, "BB") ? static_cast<uint8_t>(Take(2)) : 0; }

// Stops after a 0, so the bit strings 0, 10, 110 and 111 give 0, 2, 6 and 7.
uint8_t BitReader::B3() {
  uint8_t value = 0;
  for (int i = 0; i < 3; ++i) {
    if (!Need(1, "3B")) return 0;
    const uint8_t bit = static_cast<uint8_t>(Take(1));
    value = static_cast<uint8_t>((value << 1) | bit);
    if (bit == 0) break;
  }
  return value;
}

uint64_t BitReader::Bits(unsigned count) {
  if (count > 64) {
    Fail("more than 64 bits requested");
    return 0;
  }
  return Need(count, "bits") ? Take(count) : 0;
}

uint8_t BitReader::RC() { return Need(8, "RC") ? static_cast<uint8_t>(Take(8)) : 0; }

// Each byte is still taken through the bit stream, so the field need not be byte aligned.
uint16_t BitReader::RS() {
  if (!Need(16, "RS")) return 0;
  const uint16_t lo = static_cast<uint16_t>(Take(8));
  return static_cast<uint16_t>(lo | (Take(8) << 8));
}

uint32_t BitReader::RL() {
  if (!Need(32, "RL")) return 0;
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(Take(8)) << (8 * i);
  return v;
}

uint64_t BitReader::RLL() {
  if (!Need(64, "RLL")) return 0;
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= Take(8) << (8 * i);
  return v;
}

// The eight bytes are assembled little-endian and reinterpreted as the host's double bit pattern.
double BitReader::RD() {
  if (!Need(64, "RD")) return 0;
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= Take(8) << (8 * i);
  double d;
  std::memcpy(&d, &v, sizeof d);
  return d;
}

Point2 BitReader::RD2() {
  Point2 p;
  p.x = RD();
  p.y = RD();
  return p;
}

Point3 BitReader::RD3() {
  Point3 p;
  p.x = RD();
  p.y = RD();
  p.z = RD();
  return p;
}

std::vector<uint8_t> BitReader::RawBytes(uint64_t count) {
  std::vector<uint8_t> out;
  if (failed() || count == 0) return out;  // memcpy must not see the null data of nothing
  if (count > bits_left() / 8) {
    Fail("read past the end reading raw bytes");
    return out;
  }
  out.resize(static_cast<size_t>(count));
  // Aligned data is copied directly. Otherwise every byte straddles two source bytes and goes
  // through Take.
  if ((pos_ & 7) == 0) {
    std::memcpy(out.data(), bytes_.data() + (pos_ >> 3), out.size());
    pos_ += count * 8;
  } else {
    for (auto& b : out) b = static_cast<uint8_t>(Take(8));
  }
  return out;
}

// On a mismatch, the position is reset to the sentinel's start before failing, so the error points
// at the sentinel.
bool BitReader::Sentinel(const std::array<uint8_t, 16>& expected) {
  const uint64_t start = pos_;
  const std::vector<uint8_t> got = RawBytes(16);
  if (failed()) return false;
  if (std::memcmp(got.data(), expected.data(), 16) != 0) {
    pos_ = start;
    Fail("sentinel mismatch");
    return false;
  }
  return true;
}

// The prefix 00 means a full 16-bit value follows, 01 one byte, 10 zero, and 11 the value 256 with
// nothing more read.
int16_t BitReader::BS() {
  switch (BB()) {
    case 0: return static_cast<int16_t>(RS());
    case 1: return static_cast<int16_t>(RC());
    case 2: return 0;
    default: return failed() ? 0 : 256;
  }
}

// Uses the same prefixes as BS but with 32 bits; 11 has no meaning here and fails the reader.
int32_t BitReader::BL() {
  switch (BB()) {
    case 0: return static_cast<int32_t>(RL());
    case 1: return static_cast<int32_t>(RC());
    case 2: return 0;
    default:
      Fail("invalid bitlong code 11");
      return 0;
  }
}

// For example, the bits 010 followed by 0x34 and 0x12 give 0x1234.
uint64_t BitReader::BLL() {
  const unsigned count = static_cast<unsigned>(Bits(3));
  uint64_t v = 0;
  for (unsigned i = 0; i < count; ++i) v |= static_cast<uint64_t>(RC()) << (8 * i);
  return failed() ? 0 : v;
}

double BitReader::BD() {
  switch (BB()) {
    case 0: return RD();
    case 1: return 1.0;
    case 2: return 0.0;
    default:
      Fail("invalid bitdouble code 11");
      return 0;
  }
}

Point2 BitReader::BD2() {
  Point2 p;
  p.x = BD();
  p.y = BD();
  return p;
}

Point3 BitReader::BD3() {
  Point3 p;
  p.x = BD();
  p.y = BD();
  p.z = BD();
  return p;
}

// Starts from the default's bytes in memory order. The prefix 00 keeps them all, 01 replaces bytes
// 0 to 3, 10 replaces bytes 4 and 5 first and then 0 to 3, and 11 reads a full double;
// BitWriter::DD writes the same order.
double BitReader::DD(double default_value) {
  uint8_t raw[8];
  std::memcpy(raw, &default_value, 8);
  switch (BB()) {
    case 0: return default_value;
    case 1:
      for (int i = 0; i < 4; ++i) raw[i] = RC();
      break;
    case 2:
      raw[4] = RC();
      raw[5] = RC();
      for (int i = 0; i < 4; ++i) raw[i] = RC();
      break;
    default: return RD();
  }
  // After a failed read, raw may hold a mix of default bytes and zeros, so it is not used.
  if (failed()) return 0;
  double d;
  std::memcpy(&d, raw, 8);
  return d;
}

Point3 BitReader::BE(bool single_bit_form) {
  if (single_bit_form && B() == 1) return {0, 0, 1};
  return BD3();
}

double BitReader::BT(bool single_bit_form) {
  if (single_bit_form && B() == 1) return 0.0;
  return BD();
}

namespace {

// Adds chunk << shift to value unless bits would fall off the top of 64.
bool AddChunk(uint64_t* value, uint64_t chunk, unsigned shift) {
  // Refuses a shift of 64 or more, and any chunk bit that would be pushed past bit 63, such as
  // chunk 3 at shift 63.
  if (shift >= 64 || (shift > 0 && (chunk >> (64 - shift)) != 0)) return false;
  *value |= chunk << shift;
  return true;
}

}  // namespace

// While 0x80 is set, each byte carries 7 value bits, lowest first. The last byte carries 6 value
// bits and the sign in 0x40, so 0x81 0x41 gives 1 + (1 << 7) = 129 with the sign set, which is
// -129.
int64_t BitReader::MC() {
  uint64_t value = 0;
  for (unsigned shift = 0;; shift += 7) {
    const uint8_t byte = RC();
    if (failed()) return 0;
    const bool last = (byte & 0x80) == 0;
    if (!AddChunk(&value, byte & (last ? 0x3F : 0x7F), shift)) {
      Fail("modular char too long");
      return 0;
    }
    if (last) {
      if (value > static_cast<uint64_t>(INT64_MAX)) {
        Fail("modular char too long");
        return 0;
      }
      const int64_t v = static_cast<int64_t>(value);
      return (byte & 0x40) ? -v : v;
    }
  }
}

// For example, 0xAC 0x02 gives 0x2C + (2 << 7) = 300.
uint64_t BitReader::UMC() {
  uint64_t value = 0;
  for (unsigned shift = 0;; shift += 7) {
    const uint8_t byte = RC();
    if (failed()) return 0;
    if (!AddChunk(&value, byte & 0x7F, shift)) {
      Fail("modular char too long");
      return 0;
    }
    if ((byte & 0x80) == 0) return value;
  }
}

// Words carry 15 bits, lowest first, while 0x8000 is set, and at most three words are read (shifts
// 0, 15 and 30). For example, 0x8001 then 0x0002 give 1 + (2 << 15) = 65537.
uint32_t BitReader::MS() {
  uint64_t value = 0;
  for (unsigned shift = 0;; shift += 15) {
    if (shift > 30) {
      Fail("modular short too long");
      return 0;
    }
    const uint16_t word = RS();
    if (failed()) return 0;
    value |= static_cast<uint64_t>(word & 0x7FFF) << shift;
    if ((word & 0x8000) == 0) break;
  }
  if (value > 0xFFFFFFFFu) {
    Fail("modular short too large");
    return 0;
  }
  return static_cast<uint32_t>(value);
}

// Up to 8 value bytes, most significant first, fill the 64-bit value; a counter of 0 leaves the
// value 0.
HandleRef BitReader::H() {
  HandleRef ref;
  const uint8_t first = RC();
  ref.code = first >> 4;
  ref.counter = first & 0x0F;
  if (ref.counter > 8) {
    Fail("handle reference longer than 8 bytes");
    return {};
  }
  for (unsigned i = 0; i < ref.counter; ++i) ref.value = (ref.value << 8) | RC();
  return failed() ? HandleRef{} : ref;
}

// In the R2010 form, 00 means one byte, 01 means one byte plus 0x1F0 (0x05 gives 0x1F5), and 10 or
// 11 a full 16-bit value.
uint16_t BitReader::OT(bool r2010_form) {
  if (!r2010_form) return static_cast<uint16_t>(BS());
  switch (BB()) {
    case 0: return RC();
    case 1: return static_cast<uint16_t>(RC() + 0x1F0);
    default: return RS();
  }
}

std::string BitReader::T(int code_page) {
  const int16_t length = BS();
  if (failed()) return {};
  if (length < 0) {
    Fail("negative text length");
    return {};
  }
  std::vector<uint8_t> raw = RawBytes(static_cast<uint64_t>(length));
  if (failed()) return {};
  // Stored strings usually end in a NUL that is counted in the length.
  size_t n = raw.size();
  while (n > 0 && raw[n - 1] == 0) --n;
  // Every trailing zero byte is cut, not only the last one, and the remaining bytes are converted
  // from the given code page.
  return CodePageToUtf8(std::string_view(reinterpret_cast<const char*>(raw.data()), n),
                        code_page);
}

std::string BitReader::TU() {
  const int16_t length = BS();
  if (failed()) return {};
  if (length < 0) {
    Fail("negative text length");
    return {};
  }
  // Checked before allocating, so a large length from damaged data does not allocate units that
  // could never be read.
  if (static_cast<uint64_t>(length) * 16 > bits_left()) {
    Fail("read past the end reading TU");
    return {};
  }
  std::vector<uint16_t> units(static_cast<size_t>(length));
  for (auto& u : units) u = RS();
  size_t n = units.size();
  while (n > 0 && units[n - 1] == 0) --n;
  return Utf16ToUtf8(std::span<const uint16_t>(units.data(), n));
}

}  // namespace vz::engine::dwg
