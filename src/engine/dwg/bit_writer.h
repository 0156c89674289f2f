// Writing the bit codes of DWG R13 and later: the mirror of BitReader. Bits go most
// significant first within each byte; the buffer grows as needed and is zero-padded to the
// next byte when taken.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dwg/bit_reader.h"

namespace vz::engine::dwg {

class BitWriter {
 public:
  uint64_t position() const { return pos_; }  // in bits
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::vector<uint8_t> Take() { return std::move(bytes_); }
  void AlignToByte() { pos_ = (pos_ + 7) & ~uint64_t{7}; Grow(); }

  // Fixed-width codes.
  void B(bool v) { Bits(v ? 1 : 0, 1); }
  void BB(unsigned v) { Bits(v & 3, 2); }
  void B3(unsigned v);           // 3B: 0, 10, 110 or 111 for 0, 2, 6, 7
  void Bits(uint64_t value, unsigned count);  // up to 64 bits, MSB first
  void RC(uint8_t v) { Bits(v, 8); }
  void RS(uint16_t v);
  void RL(uint32_t v);
  void RLL(uint64_t v);
  void RD(double v);
  void RD2(const Point2& p) { RD(p.x); RD(p.y); }
  void RD3(const Point3& p) { RD(p.x); RD(p.y); RD(p.z); }
  void RawBytes(std::span<const uint8_t> bytes);
  void Sentinel(const std::array<uint8_t, 16>& s) { RawBytes(s); }
  // Overwrites `count` bits at `bit` (already written) with `value`, MSB first.
  void PatchBits(uint64_t bit, uint64_t value, unsigned count);
  // Overwrites a raw long written at `bit`.
  void PatchRL(uint64_t bit, uint32_t v);

  // Compressed codes: each takes its shortest form.
  void BS(int16_t v);
  void BL(int32_t v);
  void BLL(uint64_t v);
  void BD(double v);
  void BD2(const Point2& p) { BD(p.x); BD(p.y); }
  void BD3(const Point3& p) { BD(p.x); BD(p.y); BD(p.z); }
  void DD(double v, double default_value);
  void BE(const Point3& e, bool single_bit_form);
  void BT(double t, bool single_bit_form);
  void MC(int64_t v);
  void UMC(uint64_t v);
  void MS(uint32_t v);
  void H(const HandleRef& ref);
  // A reference of `code` to `value` in the fewest bytes (a null one for 0).
  void H(uint8_t code, uint64_t value);
  void OT(uint16_t type, bool r2010_form);

  // Text from UTF-8: T in the drawing's code page (`encoded` already converted), TU as UTF-16.
  // Lengths count a terminating NUL when the text is not empty, as files store them.
  void T(std::string_view encoded);
  void TU(std::string_view utf8);

 private:
  void Grow() {
    if (bytes_.size() * 8 < pos_) bytes_.resize(static_cast<size_t>((pos_ + 7) / 8), 0);
  }

  std::vector<uint8_t> bytes_;
  uint64_t pos_ = 0;
};

// The shortest handle reference of `code` to `target` from `holder`: the absolute value, or
// for the soft and hard pointer codes' offset forms (6, 8, 0xA, 0xC) when shorter.
HandleRef OffsetHandle(uint8_t code, uint64_t target, uint64_t holder);

// UTF-8 to the UTF-16 units of a TU text.
std::vector<uint16_t> Utf8ToUtf16(std::string_view utf8);

}  // namespace vz::engine::dwg
