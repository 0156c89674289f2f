// Little-endian reads within one bounded range of the file. Every read past the range is a
// DwgError naming the section and the file offset where it was attempted.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "engine/dwg/dwg_error.h"

namespace vz::engine::dwg::r12 {

class ByteCursor {
 public:
  // `bytes` is the whole file; reading is confined to [begin, end).
  ByteCursor(std::span<const uint8_t> bytes, size_t begin, size_t end, const std::string& file,
             std::string section)
      : bytes_(bytes),
        end_(std::min(end, bytes.size())),
        file_(&file),
        section_(std::move(section)) {
    pos_ = std::min(begin, end_);
  }

  size_t pos() const { return pos_; }
  size_t end() const { return end_; }
  size_t left() const { return end_ - pos_; }

  uint8_t U8() { return Take(1)[0]; }
  int8_t S8() { return static_cast<int8_t>(U8()); }
  uint16_t U16() {
    const uint8_t* p = Take(2);
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
  }
  int16_t S16() { return static_cast<int16_t>(U16()); }
  uint32_t U32() {
    const uint8_t* p = Take(4);
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
  }
  double F64() {
    const uint8_t* p = Take(8);
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    double d;
    std::memcpy(&d, &v, sizeof d);
    return d;
  }
  std::span<const uint8_t> Bytes(size_t n) { return {Take(n), n}; }
  // A fixed-size field holding a NUL-terminated string.
  std::string FixedText(size_t n) {
    std::span<const uint8_t> b = Bytes(n);
    size_t len = 0;
    while (len < n && b[len] != 0) ++len;
    return std::string(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(len));
  }
  void Skip(size_t n) { Take(n); }
  // A cursor over the next n bytes (which this one steps over), named like this one.
  ByteCursor Sub(size_t n) {
    const size_t at = pos_;
    Take(n);
    return ByteCursor(bytes_, at, at + n, *file_, section_);
  }

  [[noreturn]] void Fail(const std::string& what) const { Fail(pos_, what); }
  [[noreturn]] void Fail(size_t at, const std::string& what) const {
    throw DwgError(*file_, section_, at, what);
  }

 private:
  const uint8_t* Take(size_t n) {
    if (n > end_ - pos_)
      Fail("a field of " + std::to_string(n) + " bytes runs past the end of the " + section_ +
           " (" + std::to_string(end_ - pos_) + " bytes left)");
    const uint8_t* p = bytes_.data() + pos_;
    pos_ += n;
    return p;
  }

  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
  size_t end_;
  const std::string* file_;
  std::string section_;
};

}  // namespace vz::engine::dwg::r12
