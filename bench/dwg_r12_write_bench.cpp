// R12 DWG write throughput (MB/s of written file bytes) over the DWG drawings of the shared
// corpus: each drawing is read once (recovering), then written as R12 from its database,
// conversion to R12 kinds included.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/dwg/dwg_database.h"
#include "engine/dwg/r12/r12_writer.h"

namespace {

std::vector<vz::engine::model::Database> LoadDrawings() {
  const std::string dir = std::string(VZ_SHARED_DIR) + "/corpus/";
  std::ifstream manifest(dir + "MANIFEST.tsv");
  std::vector<vz::engine::model::Database> out;
  std::string line;
  std::getline(manifest, line);
  while (std::getline(manifest, line)) {
    std::istringstream fields(line);
    std::string path, format;
    std::getline(fields, path, '\t');
    std::getline(fields, format, '\t');
    if (format != "dwg") continue;
    std::ifstream in(dir + path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    try {
      out.push_back(vz::engine::dwg::ReadDwgDatabase(bytes, path, true).database);
    } catch (const std::exception&) {
      // Drawings that do not open are not part of the measure.
    }
  }
  return out;
}

void WriteR12(benchmark::State& state) {
  static const auto drawings = LoadDrawings();
  int64_t bytes = 0;
  for (auto _ : state) {
    for (const auto& db : drawings) {
      const auto file = vz::engine::dwg::r12::WriteR12Dwg(db);
      benchmark::DoNotOptimize(file.data());
      bytes += static_cast<int64_t>(file.size());
    }
  }
  state.SetBytesProcessed(bytes);
  state.counters["drawings"] = static_cast<double>(drawings.size());
}
BENCHMARK(WriteR12)->Unit(benchmark::kMillisecond);

}  // namespace
