// Reads a W2D stream (a classic "(DWF V00.xx)" file or a "(W2D V06.xx)" resource): readable,
// binary, extended and compressed opcodes into records with absolute coordinates. Opcodes it
// has no use for are read past; unknown extended opcodes are skipped by their parentheses or
// length. Errors are DwfError naming the file, the part and the byte offset.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dwf/w2d_record.h"

namespace vz::engine::dwf {

struct W2dStream {
  bool classic = false;  // "(DWF V" header rather than "(W2D V"
  int version = 0;       // 42 for 00.42, 55, 600, 601 ...
  std::vector<W2dRecord> records;
  bool ended = false;    // "(EndOfDWF)" was read
};

struct W2dLimits {
  size_t max_expanded_bytes = size_t{1} << 30;  // all decompressed data together
  size_t max_points = size_t{1} << 26;           // all points of all records together
};

// True when the bytes begin with a classic DWF or a W2D header.
bool LooksLikeW2d(std::string_view bytes);

W2dStream ReadW2d(std::string_view bytes, const std::string& file, const std::string& part = {},
                  const W2dLimits& limits = {});

}  // namespace vz::engine::dwf
