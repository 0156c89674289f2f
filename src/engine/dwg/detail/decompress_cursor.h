// Internal: the state both LZ decoders of the sectioned releases (2004 and 2007 pages) keep:
// where they are in the compressed input and the output, and the first error with its place.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/dwg/detail/r2004_decompress.h"

namespace vz::engine::dwg::detail {

class DecompressCursor {
 protected:
  DecompressCursor(std::span<const uint8_t> in, std::span<uint8_t> out) : in_(in), out_(out) {}

  bool ok() const { return error_.empty(); }
  // Keeps the first failure and where in the input it happened.
  void Fail(const char* what) {
    if (ok()) {
      error_ = what;
      error_at_ = pos_;
    }
  }
  uint8_t Byte() {
    if (pos_ >= in_.size()) {
      Fail("compressed data ends inside an opcode");
      return 0;
    }
    return in_[pos_++];
  }
  // Whether `count` literal bytes are left in the input and fit in the output (else fails).
  bool LiteralFits(uint32_t count) {
    if (!ok()) return false;
    if (count > in_.size() - pos_) {
      Fail("literal run past the end of the input");
      return false;
    }
    if (count > out_.size() - produced_) {
      Fail("output larger than the page");
      return false;
    }
    return true;
  }
  DecompressResult Done() const {
    DecompressResult r;
    r.ok = ok();
    r.produced = produced_;
    r.input_offset = ok() ? pos_ : error_at_;
    r.error = error_;
    return r;
  }

  std::span<const uint8_t> in_;
  std::span<uint8_t> out_;
  size_t pos_ = 0;
  size_t produced_ = 0;

 private:
  std::string error_;
  size_t error_at_ = 0;
};

}  // namespace vz::engine::dwg::detail
