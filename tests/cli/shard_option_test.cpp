/*
 * Checks how the shard option value, an optional shard count and a variable lookup resolve to a
 * 0-based part index and a part count. Each case passes a lookup built over a plain map instead of
 * the process environment. The value is either "K/N", counted from 1, or "auto", which reads Slurm
 * job-array variables first and then JOB_COMPLETION_INDEX, with the count coming from the option
 * or from VUZUZAVARID_SHARD_COUNT. Bad input must raise UsageError whose text names the fault. The
 * last test checks that ParseCommandLine carries the shard, report, resume and sync options
 * through to CliOptions.
 */
#include "cli/shard_option.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "cli/cli_options.h"

namespace vz::cli {
namespace {

using Env = std::map<std::string, std::string>;

// The returned lookup keeps a reference to env, so env must outlive every call to it. An unset
// name yields nullptr, as getenv does.
EnvLookup LookupIn(const Env& env) {
  return [&env](const char* name) -> const char* {
    const auto found = env.find(name);
    return found == env.end() ? nullptr : found->second.c_str();
  };
}

// A four-task array 0-3 whose current task id is 2, so it resolves to index 2 of 4.
const Env kSlurm4 = {{"SLURM_ARRAY_TASK_ID", "2"},
                     {"SLURM_ARRAY_TASK_COUNT", "4"},
                     {"SLURM_ARRAY_TASK_MIN", "0"},
                     {"SLURM_ARRAY_TASK_MAX", "3"}};

// env is taken by value, so the base map such as kSlurm4 stays unchanged; calls can nest to set
// several variables.
Env With(Env env, const std::string& name, const std::string& value) {
  env[name] = value;
  return env;
}

// Example from the 10-16:2 case: tasks 10, 12, 14, 16, and id 14 is (14 - 10) / 2 = 2, so index 2
// of 4. In the 1-4 array, id 1 becomes index 0.
TEST(ShardOption, PartsFromTheValueOrTheScheduler) {
  const struct {
    const char* what;
    std::string value;
    std::optional<int> count;
    Env env;
    int index;  // 0-based
    int parts;
  } cases[] = {
      {"K/N counts from 1", "1/4", {}, {}, 0, 4},
      {"the last part", "4/4", {}, {}, 3, 4},
      {"one part is the whole run", "1/1", {}, {}, 0, 1},
      {"K/N wins over the environment", "2/3", {}, kSlurm4, 1, 3},
      {"Slurm array 0-3", "auto", {}, kSlurm4, 2, 4},
      {"Slurm array 1-4", "auto", {},
       {{"SLURM_ARRAY_TASK_ID", "1"}, {"SLURM_ARRAY_TASK_COUNT", "4"},
        {"SLURM_ARRAY_TASK_MIN", "1"}, {"SLURM_ARRAY_TASK_MAX", "4"}},
       0, 4},
      {"Slurm array 10-16:2", "auto", {},
       {{"SLURM_ARRAY_TASK_ID", "14"}, {"SLURM_ARRAY_TASK_COUNT", "4"},
        {"SLURM_ARRAY_TASK_MIN", "10"}, {"SLURM_ARRAY_TASK_MAX", "16"},
        {"SLURM_ARRAY_TASK_STEP", "2"}},
       2, 4},
      {"Slurm with an agreeing count", "auto", 4, kSlurm4, 2, 4},
      {"Slurm before Kubernetes", "auto", {}, With(kSlurm4, "JOB_COMPLETION_INDEX", "0"), 2, 4},
      {"Kubernetes, count by option", "auto", 5, {{"JOB_COMPLETION_INDEX", "0"}}, 0, 5},
      {"Kubernetes, count by variable", "auto", {},
       {{"JOB_COMPLETION_INDEX", "4"}, {"VUZUZAVARID_SHARD_COUNT", "5"}}, 4, 5},
      {"the option before the variable", "auto", 6,
       {{"JOB_COMPLETION_INDEX", "5"}, {"VUZUZAVARID_SHARD_COUNT", "2"}}, 5, 6},
  };
  // SCOPED_TRACE tags each failure with the case's description.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The lookup sees only c.env, never the real environment.
    const convert::Shard shard = ResolveShard(c.value, c.count, LookupIn(c.env));
    EXPECT_EQ(shard.index, c.index);
    EXPECT_EQ(shard.count, c.parts);
  }
}

// Each message only has to appear somewhere in the error text. In the Kubernetes case, index 2
// with count 2 is reported 1-based as part 3.
TEST(ShardOption, MistakesNameWhatIsWrong) {
  const struct {
    std::string value;
    std::optional<int> count;
    Env env;
    const char* message;
  } cases[] = {
      {"0/4", {}, {}, "part 0 is not one of 1 to 4"},
      {"5/4", {}, {}, "part 5 is not one of 1 to 4"},
      {"-1/4", {}, {}, "is not one of 1 to 4"},
      {"1/0", {}, {}, "must be 1 to 1000000, not 0"},
      {"1/2000000", {}, {}, "must be 1 to 1000000"},
      {"3", {}, {}, "neither K/N"},
      {"a/b", {}, {}, "neither K/N"},
      {"1/4x", {}, {}, "neither K/N"},
      {"", {}, {}, "neither K/N"},
      {"1/4", 3, {}, "--shard-count 3 disagrees with --shard 1/4"},
      {"auto", {}, {}, "neither a Slurm job array"},
      {"auto", {}, {{"SLURM_ARRAY_TASK_ID", "1"}}, "without SLURM_ARRAY_TASK_COUNT"},
      {"auto", {}, With(kSlurm4, "SLURM_ARRAY_TASK_ID", "x2"), "SLURM_ARRAY_TASK_ID='x2'"},
      {"auto", {}, With(kSlurm4, "SLURM_ARRAY_TASK_MAX", "9"), "not an evenly spaced range"},
      {"auto", {}, With(kSlurm4, "SLURM_ARRAY_TASK_ID", "7"), "not an evenly spaced range"},
      {"auto", {},
       With(With(With(kSlurm4, "SLURM_ARRAY_TASK_STEP", "2"), "SLURM_ARRAY_TASK_MAX", "6"),
            "SLURM_ARRAY_TASK_ID", "3"),
       "not an evenly spaced range"},  // 3 is not one of 0, 2, 4, 6
      {"auto", {}, With(kSlurm4, "SLURM_ARRAY_TASK_COUNT", "9223372036854775807"),
       "not an evenly spaced range"},
      {"auto", 3, kSlurm4, "--shard-count 3 disagrees with the job array's 4 tasks"},
      {"auto", {}, {{"JOB_COMPLETION_INDEX", "0"}}, "give --shard-count N or set"},
      {"auto", 2, {{"JOB_COMPLETION_INDEX", "2"}}, "part 3 is not one of 1 to 2"},
      {"auto", {}, {{"JOB_COMPLETION_INDEX", "0"}, {"VUZUZAVARID_SHARD_COUNT", "many"}},
       "VUZUZAVARID_SHARD_COUNT='many'"},
  };
  for (const auto& c : cases) {
    // Value and message are both traced, because the value alone does not tell the "auto" cases
    // apart.
    SCOPED_TRACE(c.value + " " + c.message);
    try {
      ResolveShard(c.value, c.count, LookupIn(c.env));
      // Reached only when ResolveShard returned without throwing.
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& error) {
      // Substring match, so the tests pin down the part that names the fault but not the whole
      // wording.
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

// With --shard auto, a count of 3 and JOB_COMPLETION_INDEX 1, the result is index 1 of 3. Both
// "--opt value" and "--opt=value" forms are used.
TEST(ShardOption, CommandLineOptionsOfLargeBatches) {
  const Env env = {{"JOB_COMPLETION_INDEX", "1"}};
  const CliOptions options = ParseCommandLine(
      {"--shard", "auto", "--shard-count", "3", "--report", "r.jsonl", "--resume=old.jsonl", "x"},
      LookupIn(env));
  EXPECT_EQ(options.shard.index, 1);
  EXPECT_EQ(options.shard.count, 3);
  EXPECT_EQ(options.report, "r.jsonl");
  EXPECT_EQ(options.resume, "old.jsonl");
  // With no shard option the run is whole even though JOB_COMPLETION_INDEX is set.
  const CliOptions whole = ParseCommandLine({"x"}, LookupIn(env));
  EXPECT_TRUE(whole.shard.Whole());
  EXPECT_TRUE(whole.report.empty());
  // Outputs are flushed by default; only --no-sync turns that off.
  EXPECT_TRUE(whole.flush_outputs);
  EXPECT_FALSE(ParseCommandLine({"--no-sync", "x"}, LookupIn(env)).flush_outputs);
  // Each of these must be rejected: --shard-count without --shard, an empty --report= and an empty
  // --resume value.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--shard-count", "3", "x"}, {"--report=", "x"}, {"--resume", "", "x"}}) {
    EXPECT_THROW(ParseCommandLine(args, LookupIn(env)), UsageError) << args[0];
  }
}

}  // namespace
}  // namespace vz::cli
