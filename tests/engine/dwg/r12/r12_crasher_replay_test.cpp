// Replays each kept finding of the R2.10-R12 fuzz target through its harness. A finding that
// comes back aborts the harness or trips the sanitizers.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "dwg_files.h"

extern "C" int Fuzz_r12(const uint8_t* data, size_t size);

namespace vz::engine::dwg {
namespace {

TEST(DwgR12CrasherReplay, EveryKeptFindingRunsCleanly) {
  const std::filesystem::path dir = std::filesystem::path(VZ_CRASHERS_DIR) / "r12";
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    SCOPED_TRACE(entry.path().string());
    const auto bytes = test::ReadFile(entry.path().string());
    EXPECT_EQ(Fuzz_r12(bytes.data(), bytes.size()), 0);
    ++replayed;
  }
  EXPECT_GT(replayed, 0) << "no crasher files under " << dir;
}

}  // namespace
}  // namespace vz::engine::dwg
