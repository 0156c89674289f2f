// Internal: the LZ77 variant of R2004 and later pages, writing side (the inverse of
// Decompress2004). Matches are found through hash chains over 3-byte prefixes, with one step
// of lazy evaluation (lz_match_finder.h); back references reach up to 0x7FFF bytes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vz::engine::dwg::detail {

struct Compress2004Options {
  // Candidates looked at per position; more finds longer matches, slower. On the corpus's
  // sections 16 gives output 0.3 % larger than 64 at 1.4 times the speed.
  unsigned max_chain = 16;
};

// The stream ends in 0x11 0x00 0x00 as written files have it. The format cannot express a
// stream of 1 to 3 bytes: such input is padded with zeros to 4 bytes (decoding gives 4 bytes).
std::vector<uint8_t> Compress2004(std::span<const uint8_t> in, Compress2004Options options = {});

}  // namespace vz::engine::dwg::detail
