// --shard: which part of the selection this process converts, given as K/N or taken from the
// scheduler that started it.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "convert/shard.h"

namespace vz::cli {

// Reads an environment variable; nullptr when it is not set.
using EnvLookup = std::function<const char*(const char*)>;

// The variable that gives the number of parts to a Kubernetes indexed Job, whose pods are
// told only their own index.
inline constexpr const char* kShardCountVariable = "VUZUZAVARID_SHARD_COUNT";

// "K/N" (K from 1 to N), or "auto": a Slurm job array (SLURM_ARRAY_TASK_ID with the array's
// COUNT, MIN, MAX and STEP) or a Kubernetes indexed Job (JOB_COMPLETION_INDEX, with the count
// from `count` (--shard-count) or kShardCountVariable). Throws UsageError naming what is
// missing or wrong.
convert::Shard ResolveShard(std::string_view value, std::optional<int> count,
                            const EnvLookup& env);

}  // namespace vz::cli
