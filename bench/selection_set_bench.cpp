// Selection set with 10^4 to 10^6 paths: adding, visiting in the table's order, looking up and
// removing. "per_op" is the time of one operation (one key).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "selection/hashes.h"

namespace {

using vz::selection::TIntegerHash;

// Paths as a folder search would add them: many sites, one plans folder each.
const std::vector<std::string>& Paths(int64_t count) {
  // The cache is keyed by count, so each size is built once and shared by all four benchmarks. The
  // returned reference stays valid because map nodes do not move.
  static std::map<int64_t, std::vector<std::string>> cache;
  auto& paths = cache[count];
  if (paths.empty()) {
    paths.reserve(static_cast<std::size_t>(count));
    char buffer[96];
    for (int64_t i = 0; i < count; ++i) {
      // The site number is i / 1000 % 1000, so each run of 1000 consecutive paths shares a site.
      // For i = 123456 this gives site-123 and floor-123456.
      std::snprintf(buffer, sizeof buffer, "/home/user/projects/site-%03d/plans/floor-%06d.dwg",
                    static_cast<int>(i / 1000 % 1000), static_cast<int>(i));
      paths.emplace_back(buffer);
    }
  }
  return paths;
}

// The same paths in a fixed random order, as a user removes them.
std::vector<std::string> Shuffled(int64_t count) {
  // The vector is copied, then shuffled with the fixed seed 42, so the order is the same on every
  // run.
  std::vector<std::string> paths = Paths(count);
  std::shuffle(paths.begin(), paths.end(), std::mt19937_64(42));
  return paths;
}

std::unique_ptr<TIntegerHash> Filled(const std::vector<std::string>& paths) {
  auto table = std::make_unique<TIntegerHash>();
  int32_t n = 0;
  // Values run from 0 to n - 1 in path order, and every path is a distinct key.
  for (const auto& path : paths) table->SetValue(path, n++);
  return table;
}

void PerOp(benchmark::State& state) {
  // ops is iterations times keys. kIsRate with kInvert gives seconds per key, so 10 iterations of
  // 10000 keys in 0.5 s gives 5 µs.
  const auto ops = static_cast<double>(state.iterations() * state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["per_op"] =
      benchmark::Counter(ops, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Add(benchmark::State& state) {
  const auto& paths = Paths(state.range(0));
  for (auto _ : state) {
    auto table = Filled(paths);
    benchmark::DoNotOptimize(table->KeyCount());
    // Freeing the table is paused so that only filling is timed.
    state.PauseTiming();
    table.reset();
    state.ResumeTiming();
  }
  PerOp(state);
}

void BM_Visit(benchmark::State& state) {
  const auto table = Filled(Paths(state.range(0)));
  for (auto _ : state) {
    std::size_t bytes = 0;
    // Restart resets the walk before each pass, and Next returns false after the last key.
    table->Restart();
    while (table->Next()) bytes += table->CurrentKey().size();
    benchmark::DoNotOptimize(bytes);
  }
  PerOp(state);
}

void BM_HasKey(benchmark::State& state) {
  const auto table = Filled(Paths(state.range(0)));
  // Every probe is a key in the table, so every lookup is a hit.
  const auto probes = Shuffled(state.range(0));
  for (auto _ : state) {
    int64_t found = 0;
    for (const auto& path : probes) found += table->HasKey(path);
    benchmark::DoNotOptimize(found);
  }
  PerOp(state);
}

void BM_Remove(benchmark::State& state) {
  const auto& paths = Paths(state.range(0));
  const auto order = Shuffled(state.range(0));
  for (auto _ : state) {
    // Refilling is paused, so only the removals are timed.
    state.PauseTiming();
    auto table = Filled(paths);
    state.ResumeTiming();
    for (const auto& path : order) table->Remove(path);
    benchmark::DoNotOptimize(table->KeyCount());
    state.PauseTiming();
    table.reset();
    state.ResumeTiming();
  }
  PerOp(state);
}

void Sizes(benchmark::internal::Benchmark* bench) {
  // Each benchmark runs at 10^4, 10^5 and 10^6 paths.
  bench->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Add)->Apply(Sizes);
BENCHMARK(BM_Visit)->Apply(Sizes);
BENCHMARK(BM_HasKey)->Apply(Sizes);
BENCHMARK(BM_Remove)->Apply(Sizes);

}  // namespace
