/*
 * Checks THash through its two flavours, TIntegerHash and TStringHash. The table is string-keyed,
 * spreads keys over 128 buckets and keeps values in slots reused from a stack of freed ones. It
 * packs those slots once enough are free. Besides fixed worked hashes, exact error types and
 * messages, and the iteration rules, the file has ReferenceTable, a plain restatement of the
 * bucket, slot and packing rules. Typed tests drive a real table and the model with the same calls
 * and compare keys in visiting order, with their slots and values. Iteration is Restart, then Next
 * until it returns false, reading CurrentKey in between.
 */
#include "selection/hashes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace vz::selection {
namespace {

// The bucket is the hash modulo 128, the bucket count the worked cases below confirm.
int32_t BucketOf(std::string_view key) { return static_cast<int32_t>(THash::HashOf(key) % 128); }

// Every key of the table in visiting order.
std::vector<std::string> VisitOrder(THash& table) {
  // Keys come out bucket by bucket in index order, and within a bucket in record order; the
  // expected orders below rely on this.
  std::vector<std::string> keys;
  table.Restart();
  while (table.Next()) keys.push_back(table.CurrentKey());
  return keys;
}

// n distinct keys that all land in one bucket (paths with one extension mostly do).
std::vector<std::string> KeysInOneBucket(std::size_t n) {
  // The loop tries "/data/drawing-1.dxf", "-2" and so on, keeping those whose bucket equals that
  // of the first key. It runs until n keys are found, so it depends on such collisions occurring.
  std::vector<std::string> keys{"/data/drawing-0.dxf"};
  for (int i = 1; keys.size() < n; ++i) {
    std::string key = "/data/drawing-" + std::to_string(i) + ".dxf";
    if (BucketOf(key) == BucketOf(keys.front())) keys.push_back(std::move(key));
  }
  return keys;
}

// Reference model: 128 buckets scanned linearly, a stack of free slots, and packing with flag
// arrays over every slot, step by step as the rules state them. Slots are modelled, values ride
// on the records.
template <typename Value>
class ReferenceTable {
 public:
  // The slot is the modelled index into the value array, and it is compared along with the key and
  // the value.
  struct Record {
    std::string key;
    int32_t slot;
    Value value;
    bool operator==(const Record&) const = default;
    // PrintTo lets gtest print mismatched records as key, slot and value instead of raw bytes.
    friend void PrintTo(const Record& r, std::ostream* os) {
      *os << "{" << r.key << ", slot " << r.slot << ", " << ::testing::PrintToString(r.value) << "}";
    }
  };

  // An existing key has its value replaced in place, keeping its slot and bucket position. A new
  // key takes the most recently freed slot, or slot_count_ if none is free, and is appended to its
  // bucket.
  void SetValue(const std::string& key, Value value) {
    auto& bucket = buckets_[BucketOf(key)];
    for (auto& record : bucket) {
      if (record.key == key) {
        record.value = std::move(value);
        return;
      }
    }
    int32_t slot = slot_count_;
    if (!free_.empty()) {
      slot = free_.back();
      free_.pop_back();
    }
    // A reused slot lies below slot_count_, so max keeps the count from shrinking; only a fresh
    // slot raises it by one.
    slot_count_ = std::max(slot_count_, slot + 1);
    bucket.push_back({key, slot, std::move(value)});
  }

  bool Remove(const std::string& key) {
    auto& bucket = buckets_[BucketOf(key)];
    for (auto& record : bucket) {
      if (record.key == key) {
        // The freed slot goes on top of the free stack, so the next new key reuses it first.
        free_.push_back(record.slot);
        // The bucket's last record is copied over the removed one and the last entry is dropped,
        // so only that record changes position. When the removed record is itself the last, it is
        // copied onto itself and then popped.
        record = bucket.back();
        bucket.pop_back();
        // Packing needs at least 100 free slots and fewer free slots than 2 * (slot_count_ - 1).
        // With 150 slots and 100 free, 298 > 100, so the table packs.
        if (free_.size() >= 100 && 2 * (slot_count_ - 1) > static_cast<int32_t>(free_.size())) {
          Pack();
        }
        return true;
      }
    }
    return false;
  }

  std::vector<Record> Contents() const {
    std::vector<Record> all;
    for (const auto& bucket : buckets_) all.insert(all.end(), bucket.begin(), bucket.end());
    return all;
  }
  int32_t SlotCount() const { return slot_count_; }

 private:
  // j scans up for the lowest free slot and i scans down for the highest occupied one, and slot i
  // moves into j. Example: with slots 0 to 4 and slots 1 and 3 free, slot 4 moves to 1, and i then
  // stops at 3 because j has reached 3.
  void Pack() {
    const int32_t high = slot_count_ - 1;
    std::vector<bool> is_free(high + 1, false);
    std::vector<int32_t> map(high + 1);
    for (int32_t n = 0; n <= high; ++n) map[n] = n;
    for (int32_t f : free_) is_free[f] = true;
    int32_t j = 0;
    int32_t i = high;
    while (i > j) {
      if (!is_free[j]) {
        ++j;
      } else {
        while (i > j && is_free[i]) --i;
        if (i > j) {
          is_free[j] = false;
          is_free[i] = true;
          map[i] = j;
        }
      }
    }
    // After compaction every free slot lies above every occupied one, so trimming them leaves none
    // free. In the example, k stops at 2 and slot_count_ becomes 3. If every slot is free, k ends
    // at -1 and the count becomes 0.
    int32_t k = high;
    while (k >= 0 && is_free[k]) --k;
    slot_count_ = k + 1;
    free_.clear();
    // Records keep their bucket positions; only their slot numbers are rewritten through map.
    for (auto& bucket : buckets_) {
      for (auto& record : bucket) record.slot = map[record.slot];
    }
  }

  // There are 128 buckets, matching BucketOf; each holds its records in insertion order, with
  // changes made only by Remove.
  std::array<std::vector<Record>, 128> buckets_;
  // A stack of freed slots; back() is the slot reused next.
  std::vector<int32_t> free_;
  // One past the highest slot ever handed out, free slots included; only Pack lowers it.
  int32_t slot_count_ = 0;
};

// Typed tests run over both value types; Make turns a number into a value of the type.
template <typename Table>
struct ValueOf;
template <>
struct ValueOf<TIntegerHash> {
  using Type = int32_t;
  // Integer values are the number itself.
  static int32_t Make(int n) { return n; }
};
template <>
struct ValueOf<TStringHash> {
  using Type = std::string;
  // Long enough to live on the heap, so that a bad move of a value shows under the sanitizers.
  static std::string Make(int n) { return "value number " + std::to_string(n) + " of the table"; }
};

// Keys in visiting order with their slots and values, to compare with the reference model.
template <typename Table>
std::vector<typename ReferenceTable<typename ValueOf<Table>::Type>::Record> Contents(Table& table) {
  // The real table is visited and each key's slot and value are read. Since the model's Contents
  // also concatenates buckets in index order, equal vectors mean equal order, slots and values.
  std::vector<typename ReferenceTable<typename ValueOf<Table>::Type>::Record> all;
  for (const std::string& key : VisitOrder(table)) {
    all.push_back({key, table.SlotOf(key), table.GetValue(key)});
  }
  return all;
}

// "a" and "A" share a hash and bucket here, so it is the comparison of whole keys that keeps them
// apart, as the next test checks.
TEST(HashOf, MatchesWorkedValues) {
  struct Case {
    std::string key;
    uint32_t hash;
    int32_t bucket;
  };
  // Besides the short keys, keys longer than seven bytes, whose top nibble is folded into
  // bits 4..7 by OR, and bytes above 0x7F, which count as unsigned.
  const Case cases[] = {
      {"abc", 0x456767C3u, 67},
      {"a", 0x23456761u, 97},
      {"A", 0x23456761u, 97},
      {"abcdefghij", 0xDEFEFEFAu, 122},
      {"C:\\A.DWG", 0x80587FB7u, 55},
      {"C:\\a.dwg", 0x80787FD7u, 87},
      {"\xE9t\xE9.dwg", 0xF4706FF7u, 119},
      {"/home/user/projects/site-001/plans/floor-000001.dwg", 0xFB347FF7u, 119},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(THash::HashOf(c.key), c.hash);
    EXPECT_EQ(BucketOf(c.key), c.bucket);
  }
}

TEST(THash, KeysDifferingInCaseAreDistinct) {
  TIntegerHash table;
  EXPECT_EQ(table.KeyCount(), 0);
  table.SetValue("a", 1);
  table.SetValue("A", 2);
  table.SetValue("C:\\A.DWG", 3);
  table.SetValue("C:\\a.dwg", 4);
  EXPECT_EQ(table.KeyCount(), 4);
  EXPECT_EQ(table.GetValue("a"), 1);
  EXPECT_EQ(table.GetValue("A"), 2);
  EXPECT_EQ(table.GetValue("C:\\A.DWG"), 3);
  EXPECT_EQ(table.GetValue("C:\\a.dwg"), 4);
  EXPECT_FALSE(table.HasKey("c:\\a.dwg"));
  // A key that is a prefix of another is a key of its own.
  EXPECT_FALSE(table.HasKey("C:\\a.dw"));
  // "a" and "A" share bucket 97, after "abc" in bucket 67 whatever the order of adding.
  table.SetValue("abc", 5);
  // By bucket, the visiting order runs 55 for C:\A.DWG, 67 for abc, 87 for C:\a.dwg, and 97 for a
  // and then A in the order they were added.
  EXPECT_EQ(VisitOrder(table),
            (std::vector<std::string>{"C:\\A.DWG", "abc", "C:\\a.dwg", "a", "A"}));
}

TEST(THash, ReplacingAValueKeepsKeySlotAndOrder) {
  TStringHash table;
  table.SetValue("x.dwg", "first");
  table.SetValue("y.dwg", "second");
  const auto order = VisitOrder(table);
  // Replacing must keep the slot, so a stored value is overwritten, not reallocated.
  const int32_t slot = table.SlotOf("x.dwg");
  table.SetValue("x.dwg", "replaced");
  EXPECT_EQ(table.GetValue("x.dwg"), "replaced");
  EXPECT_EQ(table.SlotOf("x.dwg"), slot);
  EXPECT_EQ(table.KeyCount(), 2);
  EXPECT_EQ(VisitOrder(table), order);
}

TEST(THash, ErrorsCarryTheirTypeAndMessage) {
  struct Case {
    const char* name;
    std::function<void(TIntegerHash&, TStringHash&)> call;
    std::type_index type;
    std::string message;
  };
  const std::string kInvalid = "Key cannot be an empty string";
  const std::string kNextModified =
      "Cannot get Next as the hash has been modified since Restart was called";
  const std::string kCurrentModified =
      "Cannot find CurrentKey as the hash has been modified since Restart was called";
  const std::string kCurrentNoNext =
      "Cannot find CurrentKey as Next has not yet been called after Restart";
  const std::type_index invalid = typeid(EHashInvalidKeyError);
  const std::type_index find = typeid(EHashFindError);
  const std::type_index iterate = typeid(EHashIterateError);

  // Next and CurrentKey before any Restart give the "modified since Restart" messages, so a new
  // table starts in the invalidated iteration state. HashOf rejects an empty key even when called
  // on its own.
  const Case cases[] = {
      {"HashOf empty", [](auto&, auto&) { THash::HashOf(""); }, invalid, kInvalid},
      {"HasKey empty", [](auto& i, auto&) { i.HasKey(""); }, invalid, kInvalid},
      {"SetValue empty", [](auto& i, auto&) { i.SetValue("", 1); }, invalid, kInvalid},
      {"GetValue empty", [](auto& i, auto&) { i.GetValue(""); }, invalid, kInvalid},
      {"Remove empty", [](auto& i, auto&) { i.Remove(""); }, invalid, kInvalid},
      {"string SetValue empty", [](auto&, auto& s) { s.SetValue("", "v"); }, invalid, kInvalid},
      {"string GetValue empty", [](auto&, auto& s) { s.GetValue(""); }, invalid, kInvalid},
      {"GetValue absent", [](auto& i, auto&) { i.GetValue("C:\\b.dwg"); }, find,
       "Key \"C:\\b.dwg\" not found"},
      {"GetValue other case", [](auto& i, auto&) { i.GetValue("C:\\A.DWG"); }, find,
       "Key \"C:\\A.DWG\" not found"},
      {"Remove absent", [](auto& i, auto&) { i.Remove("%s.dwg"); }, find,
       "Key \"%s.dwg\" not found"},
      {"string GetValue absent", [](auto&, auto& s) { s.GetValue("nope"); }, find,
       "Key \"nope\" not found"},
      {"Next before Restart", [](auto& i, auto&) { i.Next(); }, iterate, kNextModified},
      {"CurrentKey before Restart", [](auto& i, auto&) { i.CurrentKey(); }, iterate,
       kCurrentModified},
      {"CurrentKey right after Restart",
       [](auto& i, auto&) {
         i.Restart();
         i.CurrentKey();
       },
       iterate, kCurrentNoNext},
      {"CurrentKey on empty table after Next",
       [](auto&, auto& s) {
         s.Restart();
         s.Next();
         s.CurrentKey();
       },
       iterate, kCurrentNoNext},
      {"Next after adding a key",
       [](auto& i, auto&) {
         // Adding a new key after Restart invalidates the iteration, even before the first Next.
         i.Restart();
         i.SetValue("new", 2);
         i.Next();
       },
       iterate, kNextModified},
      {"CurrentKey after Remove",
       [](auto& i, auto&) {
         i.Restart();
         i.Next();
         i.Remove("C:\\a.dwg");
         i.CurrentKey();
       },
       iterate, kCurrentModified},
  };
  // Each case starts from fresh tables in which the integer table holds only "C:\a.dwg", so other
  // spellings fail with EHashFindError.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TIntegerHash integers;
    integers.SetValue("C:\\a.dwg", 1);
    TStringHash strings;
    try {
      c.call(integers, strings);
      ADD_FAILURE() << "no exception";
    } catch (const EHashError& e) {
      // typeid on the caught reference gives the dynamic type, so each case checks the exact
      // subclass, not just EHashError.
      EXPECT_EQ(std::type_index(typeid(e)), c.type);
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(THash, FailedCallsLeaveTableAndIterationAlone) {
  TIntegerHash table;
  for (const char* key : {"p.dwg", "q.dwg", "r.dxf"}) table.SetValue(key, 7);
  const auto order = VisitOrder(table);
  table.Restart();
  ASSERT_TRUE(table.Next());
  const std::string first = table.CurrentKey();

  // Failed SetValue, GetValue and HasKey calls must leave the iteration on the same key.
  EXPECT_THROW(table.SetValue("", 1), EHashInvalidKeyError);
  EXPECT_THROW(table.GetValue("absent"), EHashFindError);
  EXPECT_THROW(table.HasKey(""), EHashInvalidKeyError);
  EXPECT_EQ(table.CurrentKey(), first);
  std::vector<std::string> rest{first};
  while (table.Next()) rest.push_back(table.CurrentKey());
  EXPECT_EQ(rest, order);
  EXPECT_EQ(table.KeyCount(), 3);

  // A failed Remove, unlike the others, has already ended the iteration.
  table.Restart();
  ASSERT_TRUE(table.Next());
  // A failed Remove invalidates the iteration even though nothing was removed, and so does one
  // with an empty key. The contents stay unchanged, as the final order check shows.
  EXPECT_THROW(table.Remove("absent"), EHashFindError);
  EXPECT_THROW(table.Next(), EHashIterateError);
  EXPECT_THROW(table.CurrentKey(), EHashIterateError);
  table.Restart();
  EXPECT_THROW(table.Remove(""), EHashInvalidKeyError);
  EXPECT_THROW(table.Next(), EHashIterateError);
  EXPECT_EQ(VisitOrder(table), order);
}

TEST(THash, RemoveMovesTheBucketsLastRecordIntoTheHole) {
  // The three keys share one bucket, so their visiting order shows the bucket's record order.
  const auto keys = KeysInOneBucket(3);
  const std::string& p = keys[0];
  const std::string& q = keys[1];
  const std::string& r = keys[2];
  struct Case {
    const char* name;
    std::vector<std::string> removed;
    std::vector<std::string> order;
  };
  // Removing p moves r, the bucket's last record, into p's place, giving r then q. Removing q next
  // leaves r alone.
  const Case cases[] = {
      {"nothing removed", {}, {p, q, r}},
      {"first removed", {p}, {r, q}},
      {"last removed", {r}, {p, q}},
      {"middle removed", {q}, {p, r}},
      {"first then new last", {p, q}, {r}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TIntegerHash table;
    table.SetValue(p, 1);
    table.SetValue(q, 2);
    table.SetValue(r, 3);
    for (const auto& key : c.removed) table.Remove(key);
    EXPECT_EQ(VisitOrder(table), c.order);
    EXPECT_EQ(table.KeyCount(), static_cast<int32_t>(c.order.size()));
  }

  // A key added again goes to the end of its bucket.
  TIntegerHash table;
  table.SetValue(p, 1);
  table.SetValue(q, 2);
  table.SetValue(r, 3);
  // p's record is replaced by r and its slot is freed.
  table.Remove(p);
  table.SetValue(p, 4);
  // The re-added p is appended at the end of its bucket and takes p's freed slot.
  EXPECT_EQ(VisitOrder(table), (std::vector<std::string>{r, q, p}));
  EXPECT_EQ(table.GetValue(p), 4);
  EXPECT_EQ(table.GetValue(q), 2);
}

TEST(THash, IterationStates) {
  TIntegerHash table;
  for (const char* key : {"a.dwg", "b.dwg", "c.dxf", "d.dwf"}) table.SetValue(key, 1);
  const auto order = VisitOrder(table);
  ASSERT_EQ(order.size(), 4u);

  // Replacing a value while iterating keeps the iteration running.
  table.Restart();
  ASSERT_TRUE(table.Next());
  std::vector<std::string> seen{table.CurrentKey()};
  // Replacing values of existing keys does not count as a change, so the iteration continues.
  table.SetValue(order[2], 99);
  table.SetValue(order[0], 98);
  while (table.Next()) seen.push_back(table.CurrentKey());
  EXPECT_EQ(seen, order);

  // After the end, Next stays false and CurrentKey keeps the last key.
  EXPECT_FALSE(table.Next());
  EXPECT_FALSE(table.Next());
  EXPECT_EQ(table.CurrentKey(), order.back());

  // Restart forgets the key of the completed iteration.
  table.Restart();
  // Restart drops the finished iteration's key, so CurrentKey throws until Next is called.
  EXPECT_THROW(table.CurrentKey(), EHashIterateError);
  ASSERT_TRUE(table.Next());
  EXPECT_EQ(table.CurrentKey(), order.front());

  // Adding a key or removing one invalidates until the next Restart.
  table.SetValue("e.dwg", 1);
  // Adding "e.dwg" invalidates the iteration; the Remove below invalidates it again after a new
  // Restart.
  EXPECT_THROW(table.Next(), EHashIterateError);
  table.Restart();
  ASSERT_TRUE(table.Next());
  table.Remove("e.dwg");
  EXPECT_THROW(table.Next(), EHashIterateError);
  EXPECT_EQ(VisitOrder(table), order);
}

TEST(THash, FreedSlotsAreReusedLastFreedFirst) {
  TIntegerHash table;
  for (int i = 0; i < 5; ++i) table.SetValue("k" + std::to_string(i), i);
  const int32_t slot1 = table.SlotOf("k1");
  const int32_t slot3 = table.SlotOf("k3");
  // k3 is freed last, so it sits on top of the free stack.
  table.Remove("k1");
  table.Remove("k3");
  EXPECT_EQ(table.FreeSlotCount(), 2);
  table.SetValue("new-a", 10);
  table.SetValue("new-b", 11);
  // The last freed slot is reused first, so new-a gets k3's slot and new-b gets k1's. Neither
  // raises the slot count.
  EXPECT_EQ(table.SlotOf("new-a"), slot3);
  EXPECT_EQ(table.SlotOf("new-b"), slot1);
  EXPECT_EQ(table.SlotCount(), 5);
  EXPECT_EQ(table.FreeSlotCount(), 0);
  table.SetValue("new-c", 12);
  // With the stack empty, the next key takes a fresh slot, 5.
  EXPECT_EQ(table.SlotOf("new-c"), 5);
  EXPECT_EQ(table.GetValue("new-a"), 10);
  EXPECT_EQ(table.GetValue("new-b"), 11);
}

template <typename Table>
class HashValues : public ::testing::Test {};
using TableTypes = ::testing::Types<TIntegerHash, TStringHash>;
TYPED_TEST_SUITE(HashValues, TableTypes);

// Of the 150 keys, two out of every three are removed, 100 in all. After 99 removals no packing
// happens because fewer than 100 slots are free.
TYPED_TEST(HashValues, PacksAtTheHundredthFreeSlot) {
  using V = ValueOf<TypeParam>;
  TypeParam table;
  ReferenceTable<typename V::Type> reference;
  // Keys sharing buckets, so that the removals reorder them.
  std::vector<std::string> keys;
  for (int i = 0; i < 150; ++i) keys.push_back("/p/f" + std::to_string(i) + ".dwg");
  for (int i = 0; i < 150; ++i) {
    table.SetValue(keys[i], V::Make(i));
    reference.SetValue(keys[i], V::Make(i));
  }
  std::vector<std::string> removed;
  for (int i = 0; i < 150; ++i) {
    if (i % 3 != 0) removed.push_back(keys[i]);
  }
  ASSERT_EQ(removed.size(), 100u);
  for (std::size_t n = 0; n < 99; ++n) {
    table.Remove(removed[n]);
    reference.Remove(removed[n]);
  }
  EXPECT_EQ(table.SlotCount(), 150);
  EXPECT_EQ(table.FreeSlotCount(), 99);

  // The hundredth free slot meets both conditions, 100 free against 2 * 149, so the 50 live
  // records are packed into slots 0 to 49.
  table.Remove(removed[99]);
  reference.Remove(removed[99]);
  EXPECT_EQ(table.SlotCount(), 50);
  EXPECT_EQ(table.FreeSlotCount(), 0);
  EXPECT_EQ(table.KeyCount(), 50);
  EXPECT_EQ(Contents(table), reference.Contents());
  // New keys fill the packed array from its end.
  table.SetValue("/p/after.dwg", V::Make(1000));
  // After packing, the free stack is empty, so the next key takes slot 50.
  EXPECT_EQ(table.SlotOf("/p/after.dwg"), 50);
  EXPECT_EQ(table.GetValue("/p/after.dwg"), V::Make(1000));
}

TYPED_TEST(HashValues, RemovingEveryKeyEmptiesTheValues) {
  using V = ValueOf<TypeParam>;
  TypeParam table;
  for (int i = 0; i < 100; ++i) table.SetValue("key" + std::to_string(i), V::Make(i));
  for (int i = 0; i < 99; ++i) table.Remove("key" + std::to_string(i));
  EXPECT_EQ(table.SlotCount(), 100);
  // After 99 removals, 99 free slots are below the threshold, so the count stays 100. The
  // hundredth gives 100 free against 2 * 99 = 198, which packs, and every slot is trimmed.
  table.Remove("key99");
  EXPECT_EQ(table.SlotCount(), 0);
  EXPECT_EQ(table.FreeSlotCount(), 0);
  EXPECT_EQ(table.KeyCount(), 0);
  EXPECT_TRUE(VisitOrder(table).empty());
  table.SetValue("again", V::Make(5));
  EXPECT_EQ(table.SlotOf("again"), 0);
  EXPECT_EQ(table.GetValue("again"), V::Make(5));
}

// Random adds, replacements and removals against the reference model, over a key pool whose
// keys crowd into few buckets; checks the whole visiting order and every value after each step.
TYPED_TEST(HashValues, MatchesReferenceModel) {
  using V = ValueOf<TypeParam>;
  std::vector<std::string> pool;
  for (int i = 0; i < 400; ++i) {
    // The empty extension and the seven folders make the keys crowd into few buckets, so removals
    // move records within buckets.
    static const char* const kExtensions[] = {".dwg", ".DWG", ".dxf", ".dwf", ""};
    pool.push_back("/home/u/p" + std::to_string(i % 7) + "/f" + std::to_string(i) +
                   kExtensions[i % 5]);
  }
  // A fixed seed makes every run, and every failure, repeat the same steps.
  std::mt19937 random(20240611);
  TypeParam table;
  ReferenceTable<typename V::Type> reference;
  int packs_seen = 0;
  for (int step = 0; step < 6000; ++step) {
    const std::string& key = pool[random() % pool.size()];
    // Bias towards adding early and towards removing later, so that packing happens.
    const bool remove = random() % 100 < (step < 2000 ? 30u : 65u);
    // Removal is picked 30% of the time in the first 2000 steps and 65% after, so free slots pile
    // up and packing happens.
    if (remove) {
      // Only packing lowers the slot count, so a drop after a removal counts as a pack.
      const int32_t slots_before = table.SlotCount();
      if (reference.Remove(key)) {
        table.Remove(key);
      } else {
        // Removing an absent key must throw EHashFindError, while the model returns false and
        // stays unchanged.
        EXPECT_THROW(table.Remove(key), EHashFindError);
      }
      if (table.SlotCount() < slots_before) ++packs_seen;
    } else {
      table.SetValue(key, V::Make(step));
      reference.SetValue(key, V::Make(step));
    }
    const auto expected = reference.Contents();
    ASSERT_EQ(table.KeyCount(), static_cast<int32_t>(expected.size())) << "step " << step;
    ASSERT_EQ(table.SlotCount(), reference.SlotCount()) << "step " << step;
    ASSERT_EQ(Contents(table), expected) << "step " << step;
  }
  // This guards against a run whose random steps never reach the packing threshold.
  EXPECT_GT(packs_seen, 0);
}

TEST(THash, MovedTableKeepsItsKeysAndOrder) {
  TStringHash source;
  for (int i = 0; i < 20; ++i) source.SetValue("k" + std::to_string(i), std::to_string(i));
  const auto order = VisitOrder(source);
  // The moved-to table keeps the source's visiting order and still works for Remove and GetValue.
  TStringHash moved(std::move(source));
  EXPECT_EQ(VisitOrder(moved), order);
  moved.Remove("k3");
  EXPECT_FALSE(moved.HasKey("k3"));
  EXPECT_EQ(moved.GetValue("k4"), "4");
}

}  // namespace
}  // namespace vz::selection
