// Internal: writes the R2004 container (also R2010, R2013, R2018): data pages of at most the
// section's page size, each LZ77-compressed (or stored) behind its masked 32-byte header, the
// section map and page map as compressed system pages, the scrambled header at 0x80 and its
// copy at the end of the file. Page order, ids, padding and alignment follow written files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/dwg/detail/sectioned_file.h"

namespace vz::engine::dwg::detail {

std::vector<uint8_t> WriteR2004Container(const SectionedFile& file);

// Where the named section's data will start in the file WriteR2004Container writes, known
// before writing when only stored (uncompressed) sections come before it in the file: their
// pages have fixed sizes. nullopt when a compressed section with data precedes it or the
// section is absent or empty.
std::optional<uint64_t> StoredSectionAddress(const SectionedFile& file, const std::string& name);

}  // namespace vz::engine::dwg::detail
