// DWG write throughput: the corpus DWG drawings (R13 on, read once beforehand) written as DWG
// 2007, 2004, 2000, R14 and R13, in MB/s of DWG written; and the 1335 DXF drawings of librecad-data
// converted in one process to DWG 2000 against the same files to DXF 2000 (read and write
// both timed, as a batch conversion does them).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/dwg/dwg_database.h"
#include "engine/dwg/dwg_writer.h"
#include "dwg_corpus_files.h"
#include "engine/dxf/dxf_reader.h"
#include "engine/dxf/dxf_writer.h"

namespace {

using vz::engine::model::Database;
using vz::engine::model::Release;

const std::vector<Database>& CorpusDrawings() {
  static const auto* drawings = [] {
    auto* out = new std::vector<Database>;
    for (const auto& [release, files] : vz::bench::LoadDwgCorpus())
      for (const auto& f : files) {
        try {
          out->push_back(vz::engine::dwg::ReadDwgDatabase(f, "bench.dwg", true).database);
        } catch (const std::exception&) {
        }
      }
    return out;
  }();
  return *drawings;
}

void WriteRelease(benchmark::State& state, Release release) {
  const std::vector<Database>& drawings = CorpusDrawings();  // read before the timing starts
  int64_t bytes = 0;
  for (auto _ : state)
    for (const Database& db : drawings) {
      auto r = vz::engine::dwg::WriteDwg(db, release);
      bytes += static_cast<int64_t>(r.bytes.size());
      benchmark::DoNotOptimize(r.bytes.data());
    }
  state.SetBytesProcessed(bytes);
  state.counters["drawings"] = static_cast<double>(drawings.size());
}

std::vector<std::string> LibrecadDxf() {
  std::vector<std::string> files;
  const std::filesystem::path root = "/usr/share/doc/librecad";
  const std::filesystem::path other = "/usr/share/librecad";
  for (const auto& base : {root, other}) {
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(base, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (it->is_regular_file() && it->path().extension() == ".dxf") {
        std::ifstream in(it->path(), std::ios::binary);
        files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      }
  }
  return files;
}

// DXF -> DWG 2000 (dwg true) or DXF -> DXF 2000 for every librecad-data drawing.
void ConvertLibrecad(benchmark::State& state, bool dwg) {
  static const std::vector<std::string> files = LibrecadDxf();
  int64_t bytes = 0;
  for (auto _ : state)
    for (const std::string& text : files) {
      Database db;
      try {
        db = vz::engine::dxf::ReadDxf(text, "bench.dxf", {.recover = true}).database;
      } catch (const std::exception&) {
        continue;
      }
      bytes += static_cast<int64_t>(text.size());
      if (dwg) {
        auto r = vz::engine::dwg::WriteDwg(db, Release::R2000);
        benchmark::DoNotOptimize(r.bytes.data());
      } else {
        auto out = vz::engine::dxf::WriteDxf(db, Release::R2000);
        benchmark::DoNotOptimize(out.data());
      }
    }
  state.counters["files"] = static_cast<double>(files.size());
  state.SetBytesProcessed(bytes);
}

BENCHMARK_CAPTURE(WriteRelease, Dwg2007, Release::R2007)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WriteRelease, Dwg2004, Release::R2004)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WriteRelease, Dwg2000, Release::R2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WriteRelease, Dwg14, Release::R14)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WriteRelease, Dwg13, Release::R13)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ConvertLibrecad, DxfToDwg2000, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ConvertLibrecad, DxfToDxf2000, false)->Unit(benchmark::kMillisecond);

}  // namespace
