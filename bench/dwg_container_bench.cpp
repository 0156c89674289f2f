// DWG container read throughput (MB/s of file bytes) over the shared corpus, one benchmark
// per release: file header, section and page maps, decompression, header variables, classes,
// object map and every object record with its CRC.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dwg/dwg_container.h"

namespace {

using Files = std::vector<std::vector<uint8_t>>;

std::map<std::string, Files> LoadCorpus() {
  const std::string dir = std::string(VZ_SHARED_DIR) + "/corpus/";
  std::ifstream manifest(dir + "MANIFEST.tsv");
  std::map<std::string, Files> by_release;
  std::string line;
  std::getline(manifest, line);
  while (std::getline(manifest, line)) {
    std::istringstream fields(line);
    std::string path, format, release;
    std::getline(fields, path, '\t');
    std::getline(fields, format, '\t');
    std::getline(fields, release, '\t');
    if (format != "dwg" || release < "AC1012" || release.rfind("AC10", 0) != 0) continue;
    std::ifstream in(dir + path, std::ios::binary);
    by_release[release].emplace_back(std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>());
  }
  return by_release;
}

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
  static const auto corpus = LoadCorpus();
  for (const auto& [release, files] : corpus)
    benchmark::RegisterBenchmark(("DwgContainerRead/" + release).c_str(), ReadRelease, &files)
        ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
