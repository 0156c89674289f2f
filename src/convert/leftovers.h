// Removing what earlier runs that were killed or crashed left behind.
#pragma once

#include <string>
#include <vector>

#include "paths/path_style.h"

namespace vz::convert {

// Removes the stale temporary files of earlier runs from the folders of these outputs and the
// stale temporary bitmaps from the temporary folder; files of runs still going are kept.
// `shared_folders`: other machines may be writing into the output folders (a run in parts),
// so only day-old files there are taken.
void RemoveLeftoversOfEarlierRuns(const std::vector<std::string>& outputs,
                                  const paths::PathStyle& style, bool shared_folders = false);

}  // namespace vz::convert
