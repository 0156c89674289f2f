// Reading the bit codes of DWG R13 and later over a bounded byte span.
//
// Bits are taken most significant first within each byte. Every read checks the bound: reading
// past the end (or an invalid code) puts the reader into a failed state that it keeps; later
// reads then return zero values without moving. error() says what failed and where (byte and
// bit offset from the start of the span), so a parser can check once after a group of reads.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vz::engine::dwg {

// A handle reference as stored: |code (4 bits)|counter (4 bits)|counter bytes, MSB first|.
struct HandleRef {
  uint8_t code = 0;
  uint8_t counter = 0;
  uint64_t value = 0;
};

// Resolves offset references (codes 6, 8, 0xA, 0xC) against the handle of the object holding
// them; the absolute codes (2 .. 5 and 0) give their value as it is.
uint64_t AbsoluteHandle(const HandleRef& ref, uint64_t holder_handle);

struct Point2 {
  double x = 0, y = 0;
};
struct Point3 {
  double x = 0, y = 0, z = 0;
};

class BitReader {
 public:
  BitReader() = default;
  explicit BitReader(std::span<const uint8_t> bytes);
  // Only the first bit_count bits of bytes are readable (bit_count is clipped to the span).
  BitReader(std::span<const uint8_t> bytes, uint64_t bit_count);

  bool ok() const { return error_.empty(); }
  bool failed() const { return !error_.empty(); }
  // "read past the end reading BS at byte 0x12 bit 3 (span of 0x10 bytes)" or empty.
  const std::string& error() const { return error_; }
  uint64_t error_bit() const { return error_bit_; }

  uint64_t position() const { return pos_; }  // in bits
  uint64_t bit_count() const { return limit_; }
  uint64_t bits_left() const { return limit_ - pos_; }
  std::span<const uint8_t> bytes() const { return bytes_; }
  // Moving outside [0, bit_count] fails the reader.
  void Seek(uint64_t bit);
  void Skip(uint64_t bits) { Seek(pos_ + bits); }
  void AlignToByte();
  // Marks a semantic error found by the caller at the current position (first error wins).
  void Fail(std::string_view what);

  // Fixed-width codes.
  uint8_t B();
  uint8_t BB();
  uint8_t B3();                     // 3B: 1 to 3 bits, stops at the first 0
  uint64_t Bits(unsigned count);    // up to 64 bits, MSB first
  uint8_t RC();
  uint16_t RS();
  uint32_t RL();
  uint64_t RLL();
  double RD();
  Point2 RD2();
  Point3 RD3();
  std::vector<uint8_t> RawBytes(uint64_t count);
  // Compares the next 16 raw bytes with a sentinel; a mismatch fails the reader.
  bool Sentinel(const std::array<uint8_t, 16>& expected);

  // Compressed codes.
  int16_t BS();
  int32_t BL();
  uint64_t BLL();                   // byte count in 3 plain bits, then the bytes, LSB first
  double BD();
  Point2 BD2();
  Point3 BD3();
  double DD(double default_value);
  Point3 BE(bool single_bit_form);  // extrusion; R2000+ may store (0,0,1) as one bit
  double BT(bool single_bit_form);  // thickness; R2000+ may store 0.0 as one bit
  int64_t MC();                     // modular char, 0x40 of the last byte is the sign
  uint64_t UMC();                   // modular char without sign
  uint32_t MS();                    // modular short (sizes, unsigned)
  HandleRef H();
  uint16_t OT(bool r2010_form);     // object type: BS before R2010, bit pair form after

  // Text. T: BS length and bytes in the drawing's code page, returned as UTF-8;
  // TU: BS length in UTF-16 units, returned as UTF-8; TV picks one by release.
  std::string T(int code_page);
  std::string TU();
  std::string TV(bool unicode, int code_page) { return unicode ? TU() : T(code_page); }

 private:
  bool Need(uint64_t bits, const char* what);
  uint64_t Take(unsigned count);  // bound already checked

  std::span<const uint8_t> bytes_;
  uint64_t limit_ = 0;
  uint64_t pos_ = 0;
  std::string error_;
  uint64_t error_bit_ = 0;
};

}  // namespace vz::engine::dwg
