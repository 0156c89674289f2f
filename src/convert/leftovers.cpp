/*
 * Collects the distinct folders of the outputs and clears stale leftovers from each folder once,
 * with the age rule chosen by shared_folders. It then clears stale temporary bitmaps once for the
 * whole run.
 */
#include "convert/leftovers.h"

#include <set>

#include "engine/io/leftover_files.h"

namespace vz::convert {

void RemoveLeftoversOfEarlierRuns(const std::vector<std::string>& outputs,
                                  const paths::PathStyle& style, bool shared_folders) {
  std::set<std::string> folders;
  for (const std::string& output : outputs) folders.emplace(style.FolderPart(output));
  const auto makers = shared_folders ? engine::io::LeftoverMakers::kAnyMachine
                                     : engine::io::LeftoverMakers::kThisMachine;
  for (const std::string& folder : folders) engine::io::RemoveStaleLeftovers(folder, makers);
  engine::io::RemoveStaleTemporaryBitmaps();
}

}  // namespace vz::convert
