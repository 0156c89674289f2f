// DWG read throughput (MB/s of file bytes) over the shared corpus, one benchmark per release,
// through the whole read a drawing gets when it is opened: the container and every object
// decoded into the drawing database (recovering, as a batch conversion reads).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/dwg/dwg_database.h"
#include "dwg_corpus_files.h"

namespace {

void ReadRelease(benchmark::State& state, const vz::bench::DwgFiles* files) {
  int64_t bytes = 0;
  for (auto _ : state) {
    for (const auto& f : *files) {
      auto r = vz::engine::dwg::ReadDwgDatabase(f, "bench.dwg", true);
      benchmark::DoNotOptimize(r.database.entities.data());
      bytes += static_cast<int64_t>(f.size());
    }
  }
  state.SetBytesProcessed(bytes);
}

const bool kRegistered = [] {
  static const auto corpus = vz::bench::LoadDwgCorpus();
  for (const auto& [release, files] : corpus)
    benchmark::RegisterBenchmark(("DwgDatabaseRead/" + release).c_str(), ReadRelease, &files)
        ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
