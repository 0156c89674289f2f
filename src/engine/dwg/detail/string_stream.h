// Internal: finding the string stream that R2007+ keeps at the end of an object's main data.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vz::engine::dwg::detail {

// end_bit: the end of the main data. The bit before it says whether strings are present; the
// stream's size sits in the 16 (or 32) bits before that flag, and the stream ends there.
// Returns the first bit of the stream, nullopt without strings; a size that does not fit sets
// *error.
std::optional<uint64_t> LocateStringStream(std::span<const uint8_t> data, uint64_t end_bit,
                                           std::string* error);

}  // namespace vz::engine::dwg::detail
