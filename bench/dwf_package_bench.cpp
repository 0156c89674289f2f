// DWF 6 packages: reading the corpus packages (manifest, descriptors, inflating the W2D
// resources) and writing their sheets back, deflated and stored. Bytes/s count the package file.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/dwf/package/dwf_package.h"

namespace {

using vz::engine::dwf::Package;

// The default-constructed second iterator is the end of stream, so the string receives every byte
// of the file.
std::string Corpus(const std::string& name) {
  std::ifstream in(std::string(VZ_SHARED_DIR) + "/corpus/dwf/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each package gets one read benchmark and two write benchmarks, one deflated and one stored.
const char* const kPackages[] = {"dwftk_ird_addition_v0600.dwf", "dwftk_content_v0620.dwf",
                                 "mapguide_basicsymbols_v0601.dwf"};

void Read(benchmark::State& state, const char* name) {
  const std::string bytes = Corpus(name);
  for (auto _ : state) {
    const Package p = vz::engine::dwf::ReadDwfPackage(bytes, name);
    benchmark::DoNotOptimize(p.sheets.data());
  }
  // The input is the same for every iteration, so the total is the iteration count times the
  // package size.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

void Write(benchmark::State& state, const char* name, bool deflate) {
  // The package is read once, outside the timing, so only WriteDwfPackage is measured.
  Package p = vz::engine::dwf::ReadDwfPackage(Corpus(name), name);
  // Bytes are counted from the output, so the deflated and stored runs of one package report
  // different byte totals.
  p.compress_resources = deflate;
  int64_t bytes = 0;
  for (auto _ : state) {
    const std::string out = vz::engine::dwf::WriteDwfPackage(p);
    bytes += static_cast<int64_t>(out.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(bytes);
}

// Registration happens during static initialisation, before main runs the benchmarks. The bool
// only exists so that the lambda runs.
const bool kRegistered = [] {
  for (const char* name : kPackages) {
    benchmark::RegisterBenchmark((std::string("DwfPackageRead/") + name).c_str(), Read, name)
        ->Unit(benchmark::kMillisecond);
    for (const bool deflate : {true, false}) {
      benchmark::RegisterBenchmark(
          (std::string("DwfPackageWrite/") + (deflate ? "deflated/" : "stored/") + name).c_str(),
          Write, name, deflate)
          ->Unit(benchmark::kMillisecond);
    }
  }
  return true;
}();

}  // namespace
