// Internal: what every reading stage knows about the file, and how it reports an error.
#pragma once

#include <cstdint>
#include <string>

#include "engine/dwg/bit_reader.h"
#include "engine/dwg/dwg_container.h"

namespace vz::engine::dwg::detail {

// Upper bounds that keep a damaged file from asking for unbounded memory or time.
inline constexpr uint64_t kMaxSectionBytes = 512ull << 20;
inline constexpr uint64_t kMaxPages = 1u << 20;
inline constexpr uint32_t kMaxObjectBytes = 64u << 20;

// Most bytes the 2004 compression can give for `compressed` input bytes: a run length grows by
// at most 0xFF per input byte, and one opcode adds little more. Sizes read from a file are
// checked against this before anything of that size is allocated.
// What a section may hold beyond what its pages give (sections without pages read as zeros).
inline constexpr uint64_t kSectionSlack = 0x10000;
inline constexpr uint64_t MaxExpansion2004(uint64_t compressed) {
  return compressed * 0x100 + 0x400;
}

// Fuzz builds let damaged checksums pass so that mutations reach the stages behind them.
#ifdef VZ_DWG_FUZZING
inline constexpr bool kVerifyChecksums = false;
#else
inline constexpr bool kVerifyChecksums = true;
#endif

struct ReadContext {
  DwgContainer& out;
  // Recovering: an object record that does not fit (size, checksum, handle) is left out and
  // counted in out.damaged_objects instead of ending the read.
  bool recover = false;

  [[noreturn]] void Throw(const std::string& section, uint64_t offset,
                          const std::string& what) const {
    throw DwgError(out.file_name, section, offset, what);
  }
  // Throws the reader's sticky error, if any, as a DwgError of this section.
  void Check(const BitReader& reader, const std::string& section, uint64_t base = 0) const {
    if (reader.failed()) Throw(section, base + reader.error_bit() / 8, reader.error());
  }
  bool unicode() const { return AtLeast(out.release, Release::R2007); }
  bool r2010_types() const { return AtLeast(out.release, Release::R2010); }
};

}  // namespace vz::engine::dwg::detail
