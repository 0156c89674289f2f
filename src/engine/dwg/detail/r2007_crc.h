// Internal: the 64-bit CRCs of R2007 files. Both run over the bytes in the permuted order of
// the R2007 page checksum (within each 8-byte block 6,7,4,5,2,3,0,1; a shorter tail in its
// own order). The seed is first stirred with the data length.
//   normal:   MSB-first, polynomial 0x42F0E1EBA9EA3693, result inverted; seed
//             Crc64Seed2(0, n). The file header data (its CRC field zero) and the stored
//             header bytes carry it.
//   mirrored: LSB-first, polynomial 0x95AC9329AC4BC9B5 (reflected), not inverted; seed
//             Crc64Seed1(crc_seed, n). System pages (uncompressed and stored data) and data
//             pages (stored data) carry it.
#pragma once

#include <cstdint>
#include <span>

namespace vz::engine::dwg::detail {

uint64_t Crc64Seed1(uint64_t seed, uint64_t length);
uint64_t Crc64Seed2(uint64_t seed, uint64_t length);
uint64_t Crc64Normal(uint64_t seed, std::span<const uint8_t> bytes);
uint64_t Crc64Mirrored(uint64_t seed, std::span<const uint8_t> bytes);

}  // namespace vz::engine::dwg::detail
