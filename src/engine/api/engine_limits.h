// The limits the engine reads and draws files within.
#pragma once

#include <cstdint>

#include "engine/io/regular_file.h"

namespace vz::engine {

// The busiest of about 1,900 real drawings (the test corpora) needs under 500,000 steps; a
// hundred times that still stops a drawing that would never end within seconds.
inline constexpr uint64_t kDefaultPlotBudget = 50'000'000;

// What keeps one file from taking the machine: the largest source the engine reads, and the
// steps one pass over a layout may take when it is drawn (entities, block placements,
// primitives). They apply to every file opened, imported or drawn after they are set.
struct EngineLimits {
  uint64_t max_input_bytes = io::kDefaultMaxInputBytes;
  uint64_t plot_budget = kDefaultPlotBudget;
};

}  // namespace vz::engine
