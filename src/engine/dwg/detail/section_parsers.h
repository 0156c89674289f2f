// Internal: the stages every release family shares once a section's bytes are at hand.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/dwg/detail/read_context.h"

namespace vz::engine::dwg::detail {

// name and base_offset place errors: R13..R2000 give their section's file offset, later
// releases the section name with offsets into its decompressed data (base 0).

// Header variables: sentinel, size, data, CRC, end sentinel. Fills header_variables.
void ParseHeaderVariables(ReadContext& ctx, std::span<const uint8_t> section,
                          uint64_t base_offset, const std::string& name);

// Classes: sentinel, size, class records, CRC, end sentinel. Fills classes.
void ParseClasses(ReadContext& ctx, std::span<const uint8_t> section, uint64_t base_offset,
                  const std::string& name);

// Object map: handle and offset pairs in CRC-checked sections of up to 2032 bytes.
std::vector<std::pair<uint64_t, uint64_t>> ParseObjectMap(ReadContext& ctx,
                                                          std::span<const uint8_t> section,
                                                          uint64_t base_offset,
                                                          const std::string& name);

// Locates every mapped object in ctx.out.object_stream, checks its size, CRC and handle, and
// fills ctx.out.objects in handle order.
void LocateObjects(ReadContext& ctx, const std::vector<std::pair<uint64_t, uint64_t>>& map,
                   const std::string& stream_name);

// True for the fixed entity types and classes whose instances are entities.
bool IsEntityType(const DwgContainer& container, uint16_t type);

}  // namespace vz::engine::dwg::detail
