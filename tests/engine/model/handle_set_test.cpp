// The flat handle set against the standard set, over sequences of inserts and removals that
// make long probe runs (consecutive handles, handles that share a home slot, wrap-around at
// the table's end) and remove from their middle.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_set>
#include <vector>

#include "engine/model/handle_set.h"

namespace vz::engine::model {
namespace {

struct Pattern {
  const char* name;
  uint64_t (*handle)(std::mt19937_64& rng, int i);
};

TEST(HandleSetTest, AgreesWithAStandardSetThroughInsertsAndRemovals) {
  const Pattern patterns[] = {
      {"consecutive", [](std::mt19937_64&, int i) { return static_cast<uint64_t>(i % 3000); }},
      {"few distinct values", [](std::mt19937_64& rng, int) { return rng() % 200; }},
      {"spread over 64 bits", [](std::mt19937_64& rng, int) { return rng() | (rng() % 2) << 63; }},
      {"multiples of a large power of two",
       [](std::mt19937_64& rng, int) { return (rng() % 500) << 40; }},
      {"including zero and the largest value",
       [](std::mt19937_64& rng, int) {
         uint64_t r = rng() % 50;
         return r == 0 ? 0 : r == 1 ? ~uint64_t{0} : r;
       }},
  };
  for (const Pattern& p : patterns) {
    SCOPED_TRACE(p.name);
    std::mt19937_64 rng(7);
    HandleSet set;
    std::unordered_set<uint64_t> want;
    for (int i = 0; i < 20000; ++i) {
      uint64_t h = p.handle(rng, i);
      switch (rng() % 3) {
        case 0:
        case 1:
          ASSERT_EQ(set.insert(h), want.insert(h).second) << "insert " << h << " at step " << i;
          break;
        default:
          ASSERT_EQ(set.erase(h), want.erase(h) == 1) << "erase " << h << " at step " << i;
      }
      ASSERT_EQ(set.size(), want.size());
      uint64_t probe = p.handle(rng, i + 1);
      ASSERT_EQ(set.contains(probe), want.count(probe) == 1) << "contains " << probe;
    }
    for (uint64_t h : want) ASSERT_TRUE(set.contains(h)) << h;
  }
}

}  // namespace
}  // namespace vz::engine::model
