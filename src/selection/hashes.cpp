#include "selection/hashes.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace vz::selection {
namespace {

void CheckKey(std::string_view key) {
  if (key.empty()) throw EHashInvalidKeyError("Key cannot be an empty string");
}

[[noreturn]] void ThrowNotFound(std::string_view key) {
  std::string message = "Key \"";
  message.append(key);
  message.append("\" not found");
  throw EHashFindError(message);
}

}  // namespace

THash::THash() = default;
THash::~THash() = default;

uint32_t THash::HashOf(std::string_view key) {
  CheckKey(key);
  // The top nibble is ORed into bits 4..7 and left in place (neither cleared nor XORed).
  uint32_t h = 0x12345670u;
  for (const char c : key) {
    h = (h << 4) + static_cast<unsigned char>(c);
    const uint32_t g = h & 0xF0000000u;
    if (g != 0) h |= g >> 24;
  }
  return h;
}

const THash::Entry* THash::Find(std::string_view key) const {
  CheckKey(key);
  const auto it = index_.find(key);
  return it == index_.end() ? nullptr : &*it;
}

bool THash::HasKey(std::string_view key) const { return Find(key) != nullptr; }

int32_t THash::SlotOf(std::string_view key) const {
  const Entry* entry = Find(key);
  if (entry == nullptr) ThrowNotFound(key);
  return entry->second.slot;
}

int32_t THash::SlotForSet(std::string_view key) {
  if (const Entry* entry = Find(key)) return entry->second.slot;

  const auto bucket_index = static_cast<int32_t>(HashOf(key) & kBucketMask);
  auto& bucket = buckets_[bucket_index];
  const bool reuse = !free_slots_.empty();
  const int32_t slot = reuse ? free_slots_.back() : HighSlot() + 1;
  const int32_t old_high = HighSlot();

  // Everything that can throw comes first and is undone on failure, so a failed add leaves
  // the table unchanged.
  const auto it =
      index_.emplace(std::string(key), Record{slot, bucket_index, static_cast<int32_t>(bucket.size())})
          .first;
  try {
    if (slot > old_high) {
      slot_owner_.resize(static_cast<std::size_t>(slot) + 1);
      SetSlotCount(slot + 1);
    }
    bucket.push_back(&*it);
  } catch (...) {
    if (HighSlot() != old_high) SetSlotCount(old_high + 1);
    slot_owner_.resize(static_cast<std::size_t>(old_high) + 1);
    index_.erase(it);
    throw;
  }
  slot_owner_[slot] = &*it;
  if (reuse) free_slots_.pop_back();
  iter_valid_ = false;
  return slot;
}

void THash::Remove(std::string_view key) {
  iter_valid_ = false;  // first, so that even a failed Remove ends an iteration
  CheckKey(key);
  const auto it = index_.find(key);
  if (it == index_.end()) ThrowNotFound(key);

  const Record removed = it->second;
  free_slots_.push_back(removed.slot);
  ClearSlot(removed.slot);
  slot_owner_[removed.slot] = nullptr;

  // The bucket's last record takes the freed place.
  auto& bucket = buckets_[removed.bucket];
  Entry* last = bucket.back();
  bucket[removed.position] = last;
  last->second.position = removed.position;
  bucket.pop_back();
  index_.erase(it);

  // There are never more free slots than slots, so this packs whenever 100 slots are free.
  if (free_slots_.size() >= kPackThreshold &&
      2 * static_cast<int64_t>(HighSlot()) > static_cast<int64_t>(free_slots_.size())) {
    PackSlots();
  }
}

// Fills the lowest free slot from the highest used one until the two meet, then drops the free
// tail. Only the moved records change slot, so the work is in the number of free slots (about
// 100), not in the number of keys.
void THash::PackSlots() {
  std::vector<int32_t> holes = free_slots_;
  std::sort(holes.begin(), holes.end());
  int32_t i = HighSlot();
  auto hole = holes.begin();
  auto high_free = holes.end();  // free slots above i are skipped from the top down
  while (hole != holes.end() && i > *hole) {
    if (high_free != holes.begin() && *std::prev(high_free) == i) {
      --high_free;
      --i;
      continue;
    }
    const int32_t j = *hole++;
    MoveSlot(i, j);
    Entry* owner = slot_owner_[i];
    owner->second.slot = j;
    slot_owner_[j] = owner;
    slot_owner_[i] = nullptr;
    --i;
  }
  const auto used = static_cast<int32_t>(slot_owner_.size() - free_slots_.size());
  SetSlotCount(used);
  slot_owner_.resize(static_cast<std::size_t>(used));
  free_slots_.clear();
}

int32_t THash::KeyCount() const { return static_cast<int32_t>(index_.size()); }

void THash::Restart() {
  iter_bucket_ = -1;
  iter_pos_ = 0;
  iter_key_ = nullptr;
  iter_valid_ = true;
}

bool THash::Next() {
  if (!iter_valid_) {
    throw EHashIterateError("Cannot get Next as the hash has been modified since Restart was called");
  }
  if (iter_bucket_ == -1) {
    iter_bucket_ = 0;
    iter_pos_ = 0;
  }
  while (iter_bucket_ <= kLastBucket) {
    const auto& bucket = buckets_[iter_bucket_];
    if (static_cast<std::size_t>(iter_pos_) < bucket.size()) {
      iter_key_ = &bucket[iter_pos_]->first;
      ++iter_pos_;
      return true;
    }
    ++iter_bucket_;
    iter_pos_ = 0;
  }
  return false;  // iter_key_ keeps the last key returned
}

const std::string& THash::CurrentKey() const {
  if (!iter_valid_) {
    throw EHashIterateError(
        "Cannot find CurrentKey as the hash has been modified since Restart was called");
  }
  if (iter_key_ == nullptr) {
    throw EHashIterateError("Cannot find CurrentKey as Next has not yet been called after Restart");
  }
  return *iter_key_;
}

void TIntegerHash::SetValue(std::string_view key, int32_t value) { values_[SlotForSet(key)] = value; }

int32_t TIntegerHash::GetValue(std::string_view key) const { return values_[SlotOf(key)]; }

void TIntegerHash::ClearSlot(int32_t index) { values_[index] = 0; }
void TIntegerHash::MoveSlot(int32_t from, int32_t to) { values_[to] = values_[from]; }
void TIntegerHash::SetSlotCount(int32_t count) { values_.resize(static_cast<std::size_t>(count)); }
void TIntegerHash::ClearSlots() { values_.clear(); }
int32_t TIntegerHash::HighSlot() const { return static_cast<int32_t>(values_.size()) - 1; }

void TStringHash::SetValue(std::string_view key, std::string value) {
  values_[SlotForSet(key)] = std::move(value);
}

const std::string& TStringHash::GetValue(std::string_view key) const { return values_[SlotOf(key)]; }

void TStringHash::ClearSlot(int32_t index) { values_[index] = std::string(); }
// The source slot is always dropped by the packing that moves it, so its text can be moved.
void TStringHash::MoveSlot(int32_t from, int32_t to) { values_[to] = std::move(values_[from]); }
void TStringHash::SetSlotCount(int32_t count) { values_.resize(static_cast<std::size_t>(count)); }
void TStringHash::ClearSlots() { values_.clear(); }
int32_t TStringHash::HighSlot() const { return static_cast<int32_t>(values_.size()) - 1; }

}  // namespace vz::selection
