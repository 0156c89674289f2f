// Internal: writes the R2007 container: the Reed-Solomon coded file header at 0x80, data pages
// compressed with the R2007 LZ77 variant and Reed-Solomon (255,251) coded, the page map and
// section map as (255,239) coded system pages, and the header copy at the end of the file.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/dwg/detail/sectioned_file.h"

namespace vz::engine::dwg::detail {

std::vector<uint8_t> WriteR2007Container(const SectionedFile& file);

}  // namespace vz::engine::dwg::detail
