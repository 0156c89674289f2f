// DWG container read throughput (MB/s of file bytes) over the shared corpus, one benchmark
// per release: file header, section and page maps, decompression, header variables, classes,
// object map and every object record with its CRC.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/dwg/dwg_container.h"
#include "dwg_corpus_files.h"

namespace {

using Files = vz::bench::DwgFiles;

void ReadRelease(benchmark::State& state, const Files* files) {
  int64_t bytes = 0;
  for (auto _ : state) {
    for (const auto& f : *files) {
      auto c = vz::engine::dwg::ReadDwgContainer(f, "bench.dwg");
      benchmark::DoNotOptimize(c.objects.data());
      bytes += static_cast<int64_t>(f.size());
    }
  }
  state.SetBytesProcessed(bytes);
}

const bool kRegistered = [] {
  static const auto corpus = vz::bench::LoadDwgCorpus();
  for (const auto& [release, files] : corpus)
    benchmark::RegisterBenchmark(("DwgContainerRead/" + release).c_str(), ReadRelease, &files)
        ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
