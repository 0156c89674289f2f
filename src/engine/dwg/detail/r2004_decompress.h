// Internal: the LZ77 variant of R2004 and later data and system pages.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vz::engine::dwg::detail {

struct DecompressResult {
  bool ok = false;
  size_t produced = 0;      // bytes written to the output
  size_t input_offset = 0;  // where decoding stopped (the error's place when !ok)
  std::string error;
};

// Decodes into out, which has room for exactly the expected size; never writes outside it,
// never reads outside in. Stops at the terminating opcode 0x11 or at the end of the input.
DecompressResult Decompress2004(std::span<const uint8_t> in, std::span<uint8_t> out);

}  // namespace vz::engine::dwg::detail
