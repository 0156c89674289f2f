// Internal: numbers as "0x1f" in the messages of the container readers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace vz::engine::dwg::detail {

inline std::string Hex(uint64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(v));
  return buf;
}

}  // namespace vz::engine::dwg::detail
