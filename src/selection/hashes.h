// String-keyed hash tables with a fixed, user-visible visiting order. They hold the selection
// set of files to convert (keyed by full path) and the extension-to-icon table.
//
// Keys are byte strings compared byte for byte; the empty string is never a key. The table has
// 128 buckets for its whole life; a key's bucket is the low 7 bits of HashOf(key). A new key is
// appended to its bucket and Remove moves the bucket's last record into the freed place, so the
// visiting order (bucket 0..127, each bucket in record order) follows from the sequence of
// SetValue and Remove calls alone. A secondary index from key to record keeps lookups O(1) on
// average however many keys share a bucket (paths with the same extension mostly do).
//
// Values live apart from the keys in a dense array of slots; freed slots are reused last-freed
// first, and the array is packed once 100 slots are free.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vz::selection {

class EHashError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// GetValue or Remove of an absent key: "Key "<key>" not found".
class EHashFindError : public EHashError {
 public:
  using EHashError::EHashError;
};

// Next or CurrentKey without a valid iteration.
class EHashIterateError : public EHashError {
 public:
  using EHashError::EHashError;
};

// An empty key passed to any key operation.
class EHashInvalidKeyError : public EHashError {
 public:
  using EHashError::EHashError;
};

class THash {
 public:
  static constexpr int32_t kBucketBits = 7;
  static constexpr int32_t kBucketCount = 1 << kBucketBits;
  static constexpr int32_t kBucketMask = kBucketCount - 1;
  static constexpr int32_t kLastBucket = kBucketCount - 1;
  // Number of free slots at which Remove packs the value array.
  static constexpr std::size_t kPackThreshold = 100;

  virtual ~THash();

  // Throws EHashInvalidKeyError for an empty key.
  bool HasKey(std::string_view key) const;
  // Ends any iteration, even when it then throws EHashFindError for an absent key.
  void Remove(std::string_view key);
  int32_t KeyCount() const;

  // Iteration: Restart, then Next until it returns false; CurrentKey is the key that the last
  // successful Next reached. Adding a key or any Remove invalidates the iteration; replacing
  // the value of a present key does not.
  void Restart();
  bool Next();
  // The reference stays valid until the key is removed or the table is destroyed.
  const std::string& CurrentKey() const;

  // The table's hash: throws EHashInvalidKeyError for an empty key.
  static uint32_t HashOf(std::string_view key);

  // Read-only views of the value storage, for tests and diagnostics.
  int32_t SlotCount() const { return HighSlot() + 1; }
  int32_t FreeSlotCount() const { return static_cast<int32_t>(free_slots_.size()); }
  // Slot of a present key; throws EHashFindError for an absent one.
  int32_t SlotOf(std::string_view key) const;

 protected:
  THash();
  THash(THash&&) noexcept = default;
  THash& operator=(THash&&) noexcept = default;
  THash(const THash&) = delete;
  THash& operator=(const THash&) = delete;

  // Value storage supplied by each value type.
  virtual void ClearSlot(int32_t index) = 0;
  virtual void MoveSlot(int32_t from, int32_t to) = 0;
  virtual void SetSlotCount(int32_t count) = 0;
  virtual void ClearSlots() = 0;
  virtual int32_t HighSlot() const = 0;

  // Slot of key for SetValue: the present key's slot, or that of a new record in a fresh or
  // reused slot, whose value the caller then stores (a reused slot holds the cleared value).
  int32_t SlotForSet(std::string_view key);

 private:
  struct Record {
    int32_t slot;
    int32_t bucket;
    int32_t position;  // index of the record inside its bucket
  };
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept {
      return std::hash<std::string_view>{}(key);
    }
  };
  using Index = std::unordered_map<std::string, Record, KeyHash, std::equal_to<>>;
  using Entry = Index::value_type;

  const Entry* Find(std::string_view key) const;
  void PackSlots();

  // Each bucket lists its records in visiting order; the entries (key and record) live in
  // index_, whose nodes never move.
  std::array<std::vector<Entry*>, kBucketCount> buckets_;
  Index index_;
  // The entry whose value lives in each slot (null for a free slot), so that packing touches
  // only the records it moves.
  std::vector<Entry*> slot_owner_;
  std::vector<int32_t> free_slots_;  // a stack: the last freed slot is reused first
  bool iter_valid_ = false;
  const std::string* iter_key_ = nullptr;  // null until Next has returned a key
  int32_t iter_bucket_ = -1;
  int32_t iter_pos_ = 0;
};

class TIntegerHash final : public THash {
 public:
  TIntegerHash() = default;
  TIntegerHash(TIntegerHash&&) noexcept = default;
  TIntegerHash& operator=(TIntegerHash&&) noexcept = default;
  ~TIntegerHash() override = default;

  void SetValue(std::string_view key, int32_t value);
  int32_t GetValue(std::string_view key) const;

 protected:
  void ClearSlot(int32_t index) override;
  void MoveSlot(int32_t from, int32_t to) override;
  void SetSlotCount(int32_t count) override;
  void ClearSlots() override;
  int32_t HighSlot() const override;

 private:
  std::vector<int32_t> values_;
};

class TStringHash final : public THash {
 public:
  TStringHash() = default;
  TStringHash(TStringHash&&) noexcept = default;
  TStringHash& operator=(TStringHash&&) noexcept = default;
  ~TStringHash() override = default;

  void SetValue(std::string_view key, std::string value);
  // The reference stays valid until the next change of the table.
  const std::string& GetValue(std::string_view key) const;

 protected:
  void ClearSlot(int32_t index) override;
  void MoveSlot(int32_t from, int32_t to) override;
  void SetSlotCount(int32_t count) override;
  void ClearSlots() override;
  int32_t HighSlot() const override;

 private:
  std::vector<std::string> values_;
};

}  // namespace vz::selection
