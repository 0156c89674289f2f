// DWG database read throughput (MB/s of file bytes per CPU second) on the larger R13-and-later
// drawings of the shared corpus, each file on its own, through the read a drawing gets when it
// is opened (container and every object decoded, recovering).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/dwg/dwg_database.h"
#include "dwg_corpus_files.h"

namespace {

constexpr size_t kLargeFileBytes = 512 * 1024;

void ReadOne(benchmark::State& state, const std::vector<uint8_t>* file) {
  for (auto _ : state) {
    auto r = vz::engine::dwg::ReadDwgDatabase(*file, "bench.dwg", true);
    benchmark::DoNotOptimize(r.database.entities.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(file->size()));
}

const bool kRegistered = [] {
  static const auto corpus = vz::bench::LoadDwgCorpus();
  for (const auto& [release, files] : corpus)
    for (size_t i = 0; i < files.size(); ++i)
      if (files[i].size() >= kLargeFileBytes)
        benchmark::RegisterBenchmark(
            ("DwgReadLarge/" + release + "/" + std::to_string(i) + "/" +
             std::to_string(files[i].size() / 1024) + "KiB")
                .c_str(),
            ReadOne, &files[i])
            ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
