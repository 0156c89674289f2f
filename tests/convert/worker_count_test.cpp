/*
 * Tests how many engine workers a run starts. WorkersToStart weighs the job limit, the file count
 * and a files-per-worker target against file sizes that it asks for through a callback. A full run
 * then checks that a small batch creates one engine host, which is gone when the run ends.
 */
#include "convert/worker_count.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/conversion_run.h"
#include "support/fake_engine.h"
#include "support/recording_view.h"
#include "support/temp_dir.h"

namespace vz::convert {
namespace {

// Small files are grouped per_worker to a worker, with one worker for any nonempty batch: 20 give
// 1, 32 give 2, and 40 of unknown size give 2. Each large file takes a worker of its own, and in
// these cases the count stays within jobs.
TEST(WorkersToStart, SmallBatchesGetFewerWorkersLargeFilesOneEach) {
  constexpr uint64_t kSmall = 10 * 1024, kLarge = 8 << 20;
  const struct {
    const char* what;
    int jobs;
    std::vector<uint64_t> sizes;
    int per_worker;
    int workers;
  } cases[] = {
      {"one job", 1, std::vector<uint64_t>(100, kSmall), 16, 1},
      {"no file", 8, {}, 16, 0},
      {"a file", 8, {kSmall}, 16, 1},
      {"20 small files", 8, std::vector<uint64_t>(20, kSmall), 16, 1},
      {"32 small files", 8, std::vector<uint64_t>(32, kSmall), 16, 2},
      {"200 small files", 8, std::vector<uint64_t>(200, kSmall), 16, 8},
      {"8 large files", 8, std::vector<uint64_t>(8, kLarge), 16, 8},
      {"3 large files", 8, std::vector<uint64_t>(3, kLarge), 16, 3},
      {"a large file among small ones", 4, {kSmall, kLarge, kSmall}, 16, 2},
      {"a worker per job", 4, std::vector<uint64_t>(6, kSmall), 1, 4},
      {"sizes unknown", 8, std::vector<uint64_t>(40, 0), 16, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int workers = WorkersToStart(c.jobs, c.sizes.size(), c.per_worker,
                                       [&](size_t i) { return c.sizes[i]; });
    EXPECT_EQ(workers, c.workers);
  }
}

// Sizes are asked for only until jobs × per_worker files are counted, here 8 × 16 = 128, so a
// batch of a million files does not read every size.
TEST(WorkersToStart, ReadsSizesOnlyUntilEveryJobHasAWorker) {
  size_t asked = 0;
  EXPECT_EQ(WorkersToStart(8, 1000000, 16, [&](size_t) { return ++asked, uint64_t{0}; }), 8);
  EXPECT_EQ(asked, 8u * 16u);
}

// A small batch with many jobs creates a single engine host; its rows are those of one job.
TEST(WorkersToStart, SmallBatchRunCreatesOneHost) {
  test::TempDir in, out;
  selection::TIntegerHash selected;
  for (int i = 0; i < 6; ++i) selected.SetValue(in.WriteFile("f" + std::to_string(i) + ".dxf"), i);
  settings::TConversionSettings settings;
  settings.OutputDirectory = out.path();
  settings.TargetFormat = 1;
  settings.DwgDxfVersion = 8;
  settings.PreserveFileDate = false;

  auto engine = test::MakeFakeEngine();
  ConversionRun run(engine->Factory());
  run.SetJobs(8);
  run.SetAddWorkerAfter(std::chrono::hours(1));  // no worker added for a slow machine
  test::RecordingView view;
  run.RunConversion(selected, settings, view);
  // Eight jobs and six files still create one host; HostsAlive at 0 shows that host is closed when
  // the run returns.
  EXPECT_EQ(engine->CallsNamed({"CreateEngineHost"}).size(), 1u);
  EXPECT_EQ(view.States(), std::vector<std::string>(6, " Done"));
  EXPECT_EQ(engine->HostsAlive(), 0);
}

}  // namespace
}  // namespace vz::convert
