// Checksums of the DWG container: the 16-bit table CRC of R13+ sections and objects (called
// the "8-bit CRC" because it indexes its table with one byte), CRC-32 of the R2004 file header,
// and the two Adler-like page checksums of R2004 and R2007 pages.
#pragma once

#include <cstdint>
#include <span>

namespace vz::engine::dwg {

// Seed 0xC0C1 for objects, header variables, classes and object map sections.
uint16_t Crc16(uint16_t seed, std::span<const uint8_t> bytes);

// Standard reflected CRC-32 (polynomial 0xEDB88320); seed 0 starts a new CRC.
uint32_t Crc32(uint32_t seed, std::span<const uint8_t> bytes);

// R2004 section page checksum (sums modulo 0xFFF1 in chunks of 0x15B0 bytes).
uint32_t PageChecksum2004(uint32_t seed, std::span<const uint8_t> bytes);

// R2007 data page checksum: the seed is stirred with the length, bytes are summed in a
// permuted order within each 8-byte block.
uint32_t PageChecksum2007(uint64_t seed, std::span<const uint8_t> bytes);

}  // namespace vz::engine::dwg
