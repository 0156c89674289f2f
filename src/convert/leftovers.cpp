#include "convert/leftovers.h"

#include <set>

#include "engine/io/leftover_files.h"

namespace vz::convert {

void RemoveLeftoversOfEarlierRuns(const std::vector<std::string>& outputs,
                                  const paths::PathStyle& style) {
  std::set<std::string> folders;
  for (const std::string& output : outputs) folders.emplace(style.FolderPart(output));
  for (const std::string& folder : folders) engine::io::RemoveStaleLeftovers(folder);
  engine::io::RemoveStaleTemporaryBitmaps();
}

}  // namespace vz::convert
