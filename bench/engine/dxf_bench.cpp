// Read and write throughput of the DXF reader and writer over the DXF drawings of the shared
// corpus (bytes of DXF read or written per second).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/dxf/dxf_error.h"
#include "engine/dxf/dxf_reader.h"
#include "engine/dxf/dxf_writer.h"

namespace {

namespace fs = std::filesystem;
using vz::engine::dxf::ReadDxf;
using vz::engine::dxf::WriteDxf;
using vz::engine::model::Release;

// data and databases are parallel: index i in each comes from the same file. bytes is the sum of
// the sizes in data.
struct Corpus {
  std::vector<std::string> data;  // readable drawings, in memory
  std::vector<vz::engine::model::Database> databases;
  size_t bytes = 0;
};

const Corpus& GetCorpus() {
  static const Corpus corpus = [] {
    Corpus c;
    fs::path root = fs::path(VZ_SHARED_DIR) / "corpus";
    std::vector<fs::path> files;
    // A missing corpus folder leaves the corpus empty, and both benchmarks then report zero bytes.
    if (fs::exists(root))
      for (const auto& e : fs::recursive_directory_iterator(root)) {
        std::string ext = e.path().extension().string();
        // Only ".dxf" and ".DXF" match, so a mixed-case extension such as ".Dxf" is not included.
        if (e.is_regular_file() && (ext == ".dxf" || ext == ".DXF")) files.push_back(e.path());
      }
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
      try {
        std::string bytes = vz::engine::dxf::ReadFileBytes(f.string());
        auto r = ReadDxf(bytes, f.string(), {});
        // Bytes are added only after ReadDxf succeeds. A DxfError skips the file, and any other
        // exception propagates.
        c.bytes += bytes.size();
        c.data.push_back(std::move(bytes));
        c.databases.push_back(std::move(r.database));
      } catch (const vz::engine::dxf::DxfError&) {
      }
    }
    return c;
  }();
  return corpus;
}

void BM_ReadDxf(benchmark::State& state) {
  const Corpus& c = GetCorpus();
  for (auto _ : state) {
    // The result is dropped. DoNotOptimize keeps the read from being optimised away.
    for (const auto& d : c.data) benchmark::DoNotOptimize(ReadDxf(d, "bench.dxf", {}));
  }
  // Each iteration reads the whole corpus, so the total is iterations times the corpus bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.bytes));
}
BENCHMARK(BM_ReadDxf)->Unit(benchmark::kMillisecond);

void BM_WriteDxf(benchmark::State& state) {
  const Corpus& c = GetCorpus();
  // The release enumerator comes back from the int that Arg stored.
  auto release = static_cast<Release>(state.range(0));
  size_t written = 0;
  for (auto _ : state) {
    for (const auto& db : c.databases) written += WriteDxf(db, release).size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(written));
  // The release name labels the result, because the argument alone is just an integer.
  state.SetLabel(std::string(vz::engine::model::ReleaseName(release)));
}
BENCHMARK(BM_WriteDxf)
    ->Arg(static_cast<int>(Release::R2007))
    ->Arg(static_cast<int>(Release::R2000))
    ->Arg(static_cast<int>(Release::R12))
    ->Unit(benchmark::kMillisecond);

}  // namespace
