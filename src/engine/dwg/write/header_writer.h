// The header variables section of R13 to R2000 files: every variable of the release in file
// order, from the drawing's $-variables where it has them, else from their defaults.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/dwg/write/write_context.h"

namespace vz::engine::dwg::write {

// The data of the section (without its sentinels, size and CRC); `handle_seed` is the next
// free handle.
std::vector<uint8_t> HeaderVariables(const WriteContext& ctx, uint64_t handle_seed);

}  // namespace vz::engine::dwg::write
