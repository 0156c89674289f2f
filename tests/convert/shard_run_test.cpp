// A run split into parts: every part converts its own rows, and the parts together give the
// outputs, names and rows of the whole run.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "convert/conversion_run.h"
#include "support/fake_engine.h"
#include "support/recording_view.h"
#include "support/temp_dir.h"

namespace vz::convert {
namespace {

namespace fs = std::filesystem;

struct RunResult {
  std::map<std::string, std::string> states;  // source -> row state
  std::set<std::string> outputs;              // files in the output folder
  std::vector<std::string> opened;            // sources the engine opened
};

// Sources whose outputs collide in a flat output folder, so that renames come into play.
const char* const kSources[] = {"a/plan.dxf", "b/plan.dxf", "c/plan.dxf", "a/site.dxf",
                                "b/site.dxf", "d/plan.dxf", "e/road.dxf"};

class ShardRunTest : public ::testing::Test {
 protected:
  ShardRunTest() {
    for (const char* name : kSources) {
      const std::string path = in_.WriteFile(name, std::string("drawing ") + name);
      selected_.SetValue(path, selected_.KeyCount());
    }
  }

  RunResult Run(const Shard& shard, int jobs, const std::string& out) {
    auto engine = test::MakeFakeEngine();
    ConversionRun run(engine->Factory());
    settings::TConversionSettings settings;
    settings.OutputDirectory = out;
    settings.InputFormat = 1;
    settings.TargetFormat = 3;  // PDF
    settings.PreserveFileDate = false;
    run.SetShard(shard);
    run.SetJobs(jobs);
    run.SetFilesPerWorker(1);  // a worker per job on these small batches
    test::RecordingView view;
    run.RunConversion(selected_, settings, view);
    RunResult result;
    // States name outputs by full path: the output folder as "OUT".
    for (const auto& row : view.rows) {
      std::string state = row.state;
      for (size_t at; (at = state.find(out)) != std::string::npos;) {
        state.replace(at, out.size(), "OUT");
      }
      result.states[row.source] = state;
    }
    for (const auto& entry : fs::directory_iterator(out)) {
      result.outputs.insert(entry.path().filename().string());
    }
    result.opened = engine->CallsNamed({"OpenDrawing"});
    return result;
  }

  test::TempDir in_;
  selection::TIntegerHash selected_;
};

TEST_F(ShardRunTest, PartsTogetherGiveTheWholeRun) {
  test::TempDir whole_dir;
  const RunResult whole = Run({}, 1, whole_dir.path());
  ASSERT_EQ(whole.states.size(), std::size(kSources));
  ASSERT_EQ(whole.outputs.count("plan (2).pdf"), 1u);  // the fixture does rename

  const struct {
    int parts;
    int jobs;
  } cases[] = {{1, 1}, {2, 1}, {3, 1}, {3, 4}, {7, 1}, {10, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.parts) + " parts, " + std::to_string(c.jobs) + " jobs");
    test::TempDir out;  // all parts write into one folder, as on a shared file system
    std::map<std::string, std::string> states;
    size_t opened = 0;
    for (int index = 0; index < c.parts; ++index) {
      const RunResult part = Run({index, c.parts}, c.jobs, out.path());
      for (const auto& [source, state] : part.states) {
        EXPECT_TRUE(states.emplace(source, state).second) << source << " is in two parts";
      }
      // A part opens only its own files.
      EXPECT_EQ(part.opened.size(), part.states.size());
      opened += part.opened.size();
    }
    EXPECT_EQ(states, whole.states);
    EXPECT_EQ(opened, std::size(kSources));
    std::set<std::string> outputs;
    for (const auto& entry : fs::directory_iterator(out.path())) {
      outputs.insert(entry.path().filename().string());
    }
    EXPECT_EQ(outputs, whole.outputs);
  }
}

TEST_F(ShardRunTest, RowsAreDealtOutInTurn) {
  const Shard second{1, 3};
  std::vector<size_t> held;
  for (size_t row = 0; row < 8; ++row) {
    if (second.Holds(row)) held.push_back(row);
  }
  EXPECT_EQ(held, (std::vector<size_t>{1, 4, 7}));
  EXPECT_EQ(second.Text(), "2/3");
}

}  // namespace
}  // namespace vz::convert
