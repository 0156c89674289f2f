// The two compressions of W2D streams: zlib (extended binary opcode 0x0011, the one every
// stream version from 4.2 on writes) and the format's older LZ scheme (0x0010), whose
// history starts preloaded. Both decoders stop at `limit` output bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vz::engine::dwf {

struct Decoded {
  std::string bytes;
  size_t consumed = 0;  // input bytes the compressed data took
};

// Inflates one zlib stream at the start of `in`. A stream asking for a preset dictionary gets
// the one its id names (the W2D preload or the earlier one). Throws std::runtime_error on damaged
// data, an unknown dictionary, a checksum that does not match, or output past `limit`.
Decoded InflateW2d(std::string_view in, size_t limit);

// Decodes LZ data up to its terminating zero code byte.
Decoded DecodeW2dLz(std::string_view in, size_t limit);

// A zlib stream of `data`.
std::string DeflateW2d(std::string_view data);

}  // namespace vz::engine::dwf
