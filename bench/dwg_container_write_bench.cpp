// DWG container writing over the shared corpus (2004 and later): the sections of each file
// are read once, then
//   Compress2004/<chain>, Compress2007/<chain>: MB/s of section bytes through each compressor
//     in pages of 0x7400 bytes, with the compressed/raw ratio as a counter;
//   ContainerWrite/<release>: MB/s of section bytes written into whole files (compression,
//     Reed-Solomon coding for 2007, maps, header), with the written/original size ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "engine/dwg/detail/r2004_compress.h"
#include "engine/dwg/detail/r2007_compress.h"
#include "engine/dwg/detail/sectioned_file.h"
#include "dwg_corpus_files.h"

namespace {

using namespace vz::engine::dwg::detail;

// Per-release totals: original_bytes sums the sizes of the files that were read, and section_bytes
// sums the section data of those same files.
struct Release {
  std::vector<SectionedFile> files;
  size_t original_bytes = 0;
  size_t section_bytes = 0;
};

const std::map<std::string, Release>& Corpus() {
  static const auto corpus = [] {
    std::map<std::string, Release> out;
    for (const auto& [version, files] : vz::bench::LoadDwgCorpus()) {
      // Release strings compare lexicographically. "AC1015" < "AC1018" is skipped, while "AC1018"
      // and "AC1021" are kept.
      if (version < "AC1018") continue;
      // out[version] creates the entry before any read, so a release whose files all fail still
      // appears, with no files.
      Release& r = out[version];
      for (const auto& f : files) {
        try {
          r.files.push_back(ReadSectionedFile(f, "bench.dwg"));
        } catch (const std::exception&) {
          // A file that fails to read adds to neither total, so both totals describe only the
          // files in r.files.
          continue;
        }
        r.original_bytes += f.size();
        for (const auto& s : r.files.back().sections) r.section_bytes += s.data.size();
      }
    }
    return out;
  }();
  return corpus;
}

// Compress may be any callable that takes a byte span and returns something with data() and
// size().
template <typename Compress>
void CompressAll(benchmark::State& state, Compress compress) {
  int64_t raw = 0, packed = 0;
  for (auto _ : state) {
    // The counters are reset on each pass, so the final ratio describes one pass over the corpus.
    raw = packed = 0;
    for (const auto& [version, release] : Corpus())
      for (const auto& file : release.files)
        for (const auto& s : file.sections)
          for (size_t at = 0; at < s.data.size(); at += 0x7400) {
            // The last page of a section is shorter. A 0x10000-byte section gives pages of 0x7400,
            // 0x7400 and 0x1800 bytes.
            const size_t n = std::min<size_t>(0x7400, s.data.size() - at);
            const auto out = compress(std::span<const uint8_t>(s.data).subspan(at, n));
            benchmark::DoNotOptimize(out.data());
            raw += static_cast<int64_t>(n);
            packed += static_cast<int64_t>(out.size());
          }
    // One pass's raw bytes are added to the total the state keeps, so bytes processed covers every
    // iteration.
    state.SetBytesProcessed(state.bytes_processed() + raw);
  }
  // The ratio comes from the last pass only, and it is 0 when the corpus held no section data.
  state.counters["ratio"] = raw ? double(packed) / double(raw) : 0.0;
}

void Compress2004Bench(benchmark::State& state) {
  const unsigned chain = static_cast<unsigned>(state.range(0));
  // The chain length from the registration argument goes to each call of the compressor.
  CompressAll(state, [&](std::span<const uint8_t> p) { return Compress2004(p, {chain}); });
}
void Compress2007Bench(benchmark::State& state) {
  const unsigned chain = static_cast<unsigned>(state.range(0));
  CompressAll(state, [&](std::span<const uint8_t> p) { return Compress2007(p, chain); });
}
// Five chain lengths are measured for the 2004 compressor and three for 2007.
BENCHMARK(Compress2004Bench)->Name("Compress2004")->Arg(8)->Arg(16)->Arg(32)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);
BENCHMARK(Compress2007Bench)->Name("Compress2007")->Arg(8)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);

void WriteRelease(benchmark::State& state, const Release* release) {
  size_t written = 0;
  for (auto _ : state) {
    written = 0;
    for (const auto& file : release->files) {
      const auto bytes = WriteSectionedFile(file);
      benchmark::DoNotOptimize(bytes.data());
      written += bytes.size();
    }
    // Throughput counts section bytes going in, not the bytes written.
    state.SetBytesProcessed(state.bytes_processed() + static_cast<int64_t>(release->section_bytes));
  }
  state.counters["files"] = static_cast<double>(release->files.size());
  // size_ratio uses the written total from the last iteration. For example, 900 KB written from
  // 1000 KB of originals gives 0.9.
  state.counters["size_ratio"] = release->original_bytes ? double(written) / double(release->original_bytes) : 0.0;
}

// Calling Corpus here reads the whole corpus during static initialisation. The pointers stay valid
// because the map is a function-local static.
const bool kRegistered = [] {
  for (const auto& [version, release] : Corpus())
    benchmark::RegisterBenchmark(("ContainerWrite/" + version).c_str(), WriteRelease, &release)
        ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
