// The bytes W2D compression preloads its history with (and offers zlib as a dictionary).
#pragma once

#include <cstdint>
#include <string_view>

namespace vz::engine::dwf {

std::string_view W2dPreload();

// The zlib dictionary earlier writers (DWF 4.2 streams of 2001) used instead, named in their
// streams by this id. It holds the opcode names the preload has, with "(Contour " where the
// preload has "(Comments ", more names in front, and ends nine bytes into the palettes. Not
// every byte of the names in front is known: unknown ones are zero, so a stream reaching one
// decodes to bytes that fail the stream's checksum rather than to wrong drawing data.
inline constexpr uint32_t kEarlierPreloadId = 0x5CBC15B9;
std::string_view W2dEarlierPreload();

}  // namespace vz::engine::dwf
