// Internal: the page coding of R2007 files: Reed-Solomon code words (data bytes first, then
// parity, optionally interleaved across the blocks of a page) and the R2007 LZ77 variant.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/dwg/detail/r2004_decompress.h"

namespace vz::engine::dwg::detail {

// (255, 239) for the file header and system pages, (255, 251) for data pages.
enum class RsKind { kSystem, kData };

struct RsDecoded {
  std::vector<uint8_t> data;   // block_count * k data bytes
  size_t bad_block = SIZE_MAX; // first code word that does not check (after correction), if any
  size_t corrected = 0;        // bytes corrected
};

// Splits block_count code words of 255 bytes into their data bytes and checks each word's
// parity; with correct, a word with up to (255 - k) / 2 wrong bytes is corrected (2 for data
// pages, 8 for system pages). encoded must hold block_count * 255 bytes.
RsDecoded DecodeReedSolomon(std::span<const uint8_t> encoded, size_t block_count, RsKind kind,
                            bool interleaved, bool correct = true);

// Codes data (zero-padded to whole blocks of k bytes) into ceil(size / k) code words of 255
// bytes, laid out as DecodeReedSolomon reads them.
std::vector<uint8_t> EncodeReedSolomon(std::span<const uint8_t> data, RsKind kind,
                                       bool interleaved);

// Literal runs are stored byte-permuted in blocks of 32 bytes (and one shorter last block):
// target byte i of a block of `size` (1..32) bytes is stored byte order[i].
void LiteralBlockOrder(unsigned size, uint8_t* order);

// Decodes into out, which has room for exactly the expected size.
DecompressResult Decompress2007(std::span<const uint8_t> in, std::span<uint8_t> out);

}  // namespace vz::engine::dwg::detail
