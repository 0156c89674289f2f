#include "convert/worker_count.h"

#include <algorithm>

namespace vz::convert {

// Picks how many workers to start: at most jobs and files, at least one when files exist, and one
// per files_per_worker units. A file weighs one unit plus one per kBytesPerWorkUnit bytes.
int WorkersToStart(int jobs, size_t files, int files_per_worker,
                   const std::function<uint64_t(size_t)>& size_of) {
  const size_t most = std::min<size_t>(static_cast<size_t>(std::max(jobs, 1)), files);
  if (most <= 1) return static_cast<int>(most);
  const uint64_t per_worker = static_cast<uint64_t>(std::max(files_per_worker, 1));
  const uint64_t wanted = per_worker * most;  // enough units for `most` workers
  uint64_t units = 0;
  for (size_t i = 0; i < files && units < wanted; ++i) units += 1 + size_of(i) / kBytesPerWorkUnit;
  const uint64_t workers = units / per_worker;
  return static_cast<int>(std::clamp<uint64_t>(workers, 1, most));
}

}  // namespace vz::convert
