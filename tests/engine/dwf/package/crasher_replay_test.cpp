// Replays each kept fuzzer finding through the fuzz harness: the reader, then writing what it
// read and reading that back, which must give the same sheets and the same bytes again. A
// finding that comes back aborts or trips the sanitizers.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "package_fixtures.h"

extern "C" int Fuzz_dwf_package(const uint8_t* data, size_t size);

namespace vz::engine::dwf {
namespace {

TEST(DwfPackageCrasherReplay, EveryKeptFindingRunsCleanly) {
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(VZ_CRASHERS_DIR)) {
    SCOPED_TRACE(entry.path().string());
    const std::string bytes = test::ReadFile(entry.path().string());
    EXPECT_EQ(Fuzz_dwf_package(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
    ++replayed;
  }
  EXPECT_GT(replayed, 0) << "no findings under " << VZ_CRASHERS_DIR;
}

}  // namespace
}  // namespace vz::engine::dwf
