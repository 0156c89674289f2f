// How many workers a run with several jobs starts. A worker's start (its engine host, its
// buffers filled for the first time) costs about as much as converting a few small drawings,
// so a small batch gets fewer workers than jobs: each worker is started for at least
// `files_per_worker` work units, a file counting one unit and one more for each 256 KiB of
// it. Large drawings get a worker each. The run adds workers later when no file has ended for
// a while (see ConversionRun).
#pragma once

#include <cstdint>
#include <functional>

namespace vz::convert {

inline constexpr int kDefaultFilesPerWorker = 16;
inline constexpr uint64_t kBytesPerWorkUnit = 256 * 1024;

// The workers to start for `files` files of a run with `jobs` jobs; `size_of(i)` gives the
// size in bytes of the i-th file (0 when unknown). Reads sizes only until the count is
// reached: a run of a million files does not look at them all first.
int WorkersToStart(int jobs, size_t files, int files_per_worker,
                   const std::function<uint64_t(size_t)>& size_of);

}  // namespace vz::convert
