// Replays each kept fuzzer finding through the harness that found it. A finding that comes
// back aborts the harness or trips the sanitizers.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "dwg_files.h"

// Entry points of the fuzz harnesses, linked into this test so each kept input can be replayed
// through the harness that found it.
extern "C" int Fuzz_bit_reader(const uint8_t* data, size_t size);
extern "C" int Fuzz_decompress2004(const uint8_t* data, size_t size);
extern "C" int Fuzz_r2007_pages(const uint8_t* data, size_t size);
extern "C" int Fuzz_container(const uint8_t* data, size_t size);

namespace vz::engine::dwg {
namespace {

// Pairs a subfolder under VZ_CRASHERS_DIR with the harness whose inputs it holds.
struct Harness {
  const char* folder;
  int (*run)(const uint8_t*, size_t);
};

TEST(DwgCrasherReplay, EveryKeptFindingRunsCleanly) {
  const Harness harnesses[] = {{"bit_reader", Fuzz_bit_reader},
                               {"decompress2004", Fuzz_decompress2004},
                               {"r2007_pages", Fuzz_r2007_pages},
                               {"container", Fuzz_container}};
  int replayed = 0;
  for (const auto& h : harnesses) {
    const std::filesystem::path dir = std::filesystem::path(VZ_CRASHERS_DIR) / h.folder;
    // A harness with no kept findings has no folder and is skipped.
    if (!std::filesystem::exists(dir)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      SCOPED_TRACE(entry.path().string());
      const auto bytes = test::ReadFile(entry.path().string());
      // Each harness must return 0 on its finding.
      EXPECT_EQ(h.run(bytes.data(), bytes.size()), 0);
      ++replayed;
    }
  }
  // Fails if no file at all was replayed, for example when VZ_CRASHERS_DIR points to the wrong
  // place.
  EXPECT_GT(replayed, 0) << "no crasher files under " << VZ_CRASHERS_DIR;
}

}  // namespace
}  // namespace vz::engine::dwg
