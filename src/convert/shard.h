// One of N disjoint parts of a run's selection, so that N processes (on one machine or many)
// together convert exactly what one run would.
#pragma once

#include <cstddef>
#include <string>

namespace vz::convert {

struct Shard {
  int index = 0;  // 0-based
  int count = 1;

  // Rows are dealt out in turn (row 0 to part 0, row 1 to part 1, ...), so that every part
  // gets a like share of each folder of the selection.
  bool Holds(size_t row) const { return count <= 1 || row % static_cast<size_t>(count) == static_cast<size_t>(index); }
  bool Whole() const { return count <= 1; }
  // "K/N" as the command line takes it (K counts from 1).
  std::string Text() const { return std::to_string(index + 1) + "/" + std::to_string(count); }
};

}  // namespace vz::convert
