// Internal: the R2007 LZ77 variant, writing side (the inverse of Decompress2007). Matches come
// from the shared hash-chain search (lz_match_finder.h); literal runs are stored in the
// permuted byte order the format prescribes. The stream has no end marker: it ends with the
// data, so the compressed size must be kept beside it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vz::engine::dwg::detail {

std::vector<uint8_t> Compress2007(std::span<const uint8_t> in, unsigned max_chain = 64);

}  // namespace vz::engine::dwg::detail
