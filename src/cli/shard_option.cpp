/*
 * Turns the --shard value into a zero-based part index and a part count. An explicit K/N is parsed
 * directly. "auto" reads the environment through the given EnvLookup, trying a Slurm job array
 * first and a Kubernetes indexed Job second. Every path ends in Checked, which keeps the count
 * between 1 and kMostShards and the index below the count. A --shard-count that was given must
 * agree with the count found, and each problem is thrown as a UsageError naming it.
 */
#include "cli/shard_option.h"

#include <charconv>
#include <string>

#include "cli/cli_options.h"

namespace vz::cli {

namespace {

// Caps the part count so that both numbers fit the int fields of the returned Shard.
constexpr long long kMostShards = 1'000'000;

// Accepts only an optional minus sign and digits filling the whole text: "", "+3", " 3" and "3x"
// all give nullopt.
std::optional<long long> WholeNumber(std::string_view text) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A variable the scheduler sets, as a whole number; nullopt when unset.
std::optional<long long> Variable(const EnvLookup& env, const char* name) {
  // Unset gives nullopt so callers can fall back; a set but unreadable value is an error, not a
  // silent fallback.
  const char* text = env(name);
  if (text == nullptr) return std::nullopt;
  auto value = WholeNumber(text);
  if (!value) {
    throw UsageError(std::string("--shard auto: ") + name + "='" + text +
                     "' is not a whole number");
  }
  return value;
}

// index counts from 0 while the messages count from 1, hence index + 1 in the text.
convert::Shard Checked(long long index, long long count, const std::string& where) {
  if (count < 1 || count > kMostShards) {
    throw UsageError("--shard " + where + ": the number of parts must be 1 to " +
                     std::to_string(kMostShards) + ", not " + std::to_string(count));
  }
  if (index < 0 || index >= count) {
    throw UsageError("--shard " + where + ": part " + std::to_string(index + 1) +
                     " is not one of 1 to " + std::to_string(count));
  }
  return {static_cast<int>(index), static_cast<int>(count)};
}

convert::Shard FromSlurm(const EnvLookup& env, long long id, std::optional<int> count) {
  const auto tasks = Variable(env, "SLURM_ARRAY_TASK_COUNT");
  const auto min = Variable(env, "SLURM_ARRAY_TASK_MIN");
  const auto max = Variable(env, "SLURM_ARRAY_TASK_MAX");
  const long long step = Variable(env, "SLURM_ARRAY_TASK_STEP").value_or(1);
  if (!tasks || !min || !max) {
    throw UsageError(
        "--shard auto: SLURM_ARRAY_TASK_ID is set without SLURM_ARRAY_TASK_COUNT, "
        "SLURM_ARRAY_TASK_MIN and SLURM_ARRAY_TASK_MAX");
  }
  // Part numbers follow from the task ids only when they are evenly spaced (0-3, 1-7:2); a
  // list such as 1,5,6 does not say which part a task is.
  long long last = 0;
  // Example: an array of 1-7:2 has COUNT 4, MIN 1, MAX 7, STEP 2. (4-1)*2+1 = 7 equals MAX, and
  // task 5 is part (5-1)/2 = 2 of 0..3. The overflow builtins keep huge values from wrapping into
  // a false match.
  const bool spaced = step >= 1 && *tasks >= 1 && *tasks <= kMostShards &&
                      !__builtin_mul_overflow(*tasks - 1, step, &last) &&
                      !__builtin_add_overflow(last, *min, &last) && last == *max && id >= *min &&
                      id <= *max && (id - *min) % step == 0;
  if (!spaced) {
    throw UsageError("--shard auto: the job array's task ids (" + std::to_string(*tasks) +
                     " from " + std::to_string(*min) + " to " + std::to_string(*max) +
                     ", step " + std::to_string(step) + ", this one " + std::to_string(id) +
                     ") are not an evenly spaced range; submit the array as --array=0-" +
                     std::to_string(*tasks - 1));
  }
  if (count && *count != *tasks) {
    throw UsageError("--shard-count " + std::to_string(*count) + " disagrees with the job array's " +
                     std::to_string(*tasks) + " tasks");
  }
  return Checked((id - *min) / step, *tasks, "auto (Slurm)");
}

convert::Shard FromKubernetes(const EnvLookup& env, long long index, std::optional<int> count) {
  std::optional<long long> parts = count;
  if (!parts) parts = Variable(env, kShardCountVariable);
  if (!parts) {
    throw UsageError(std::string("--shard auto: JOB_COMPLETION_INDEX is set, but not the number "
                                 "of parts: give --shard-count N or set ") +
                     kShardCountVariable + " (the Job's completions)");
  }
  return Checked(index, *parts, "auto (JOB_COMPLETION_INDEX)");
}

}  // namespace

convert::Shard ResolveShard(std::string_view value, std::optional<int> count,
                            const EnvLookup& env) {
  if (value == "auto") {
    // Slurm is tried first, so when both schedulers' variables are set the Kubernetes index is
    // ignored.
    if (auto id = Variable(env, "SLURM_ARRAY_TASK_ID")) return FromSlurm(env, *id, count);
    if (auto index = Variable(env, "JOB_COMPLETION_INDEX")) return FromKubernetes(env, *index, count);
    throw UsageError(
        "--shard auto: neither a Slurm job array (SLURM_ARRAY_TASK_ID) nor a Kubernetes indexed "
        "Job (JOB_COMPLETION_INDEX) is in the environment; give --shard K/N");
  }
  const size_t slash = value.find('/');
  const auto k = WholeNumber(value.substr(0, slash));
  const auto n = slash == std::string_view::npos ? std::nullopt : WholeNumber(value.substr(slash + 1));
  if (!k || !n) {
    throw UsageError("--shard: '" + std::string(value) + "' is neither K/N (part K of N, from 1) " +
                     "nor auto");
  }
  if (count && *count != *n) {
    throw UsageError("--shard-count " + std::to_string(*count) + " disagrees with --shard " +
                     std::string(value));
  }
  // "3/4" gives index 2 of 4. A K below 1 becomes -1 before subtracting, so k - 1 cannot overflow,
  // and Checked rejects it. "4" alone has no slash and already failed above.
  return Checked(*k < 1 ? -1 : *k - 1, *n, "'" + std::string(value) + "'");
}

}  // namespace vz::cli
