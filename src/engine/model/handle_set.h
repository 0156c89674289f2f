// A set of handles in one flat table (open addressing, linear probing). Readers and writers
// keep every handle of a drawing in such a set; a node per handle, as a node-based set takes,
// costs an allocation and ~40 bytes a handle, which dominates the set's work on large drawings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vz::engine::model {

class HandleSet {
 public:
  // True when `h` was not in the set yet.
  bool insert(uint64_t h) {
    if (h == 0) return has_zero_ ? false : (has_zero_ = true);
    if ((size_ + 1) * 2 > slots_.size()) Grow();
    size_t i = Slot(h);
    while (slots_[i] != 0) {
      if (slots_[i] == h) return false;
      i = (i + 1) & mask_;
    }
    slots_[i] = h;
    ++size_;
    return true;
  }

  bool contains(uint64_t h) const {
    if (h == 0) return has_zero_;
    if (slots_.empty()) return false;
    for (size_t i = Slot(h); slots_[i] != 0; i = (i + 1) & mask_)
      if (slots_[i] == h) return true;
    return false;
  }
  size_t count(uint64_t h) const { return contains(h) ? 1 : 0; }

  // True when `h` was in the set. The entries after it in its probe run move back so that
  // every entry stays reachable from its home slot without markers for removed entries.
  bool erase(uint64_t h) {
    if (h == 0) {
      bool was = has_zero_;
      has_zero_ = false;
      return was;
    }
    if (slots_.empty()) return false;
    size_t i = Slot(h);
    while (slots_[i] != h) {
      if (slots_[i] == 0) return false;
      i = (i + 1) & mask_;
    }
    size_t hole = i;
    for (size_t j = (hole + 1) & mask_; slots_[j] != 0; j = (j + 1) & mask_) {
      // An entry may fill the hole when its home slot is not within (hole, j].
      size_t home = Slot(slots_[j]);
      bool home_after_hole = ((j - home) & mask_) < ((j - hole) & mask_);
      if (!home_after_hole) {
        slots_[hole] = slots_[j];
        hole = j;
      }
    }
    slots_[hole] = 0;
    --size_;
    return true;
  }

  size_t size() const { return size_ + (has_zero_ ? 1 : 0); }
  void reserve(size_t n) {
    while (n * 2 > slots_.size()) Grow();
  }

 private:
  size_t Slot(uint64_t h) const {
    // Handles are mostly consecutive numbers: a multiplicative hash spreads them.
    return static_cast<size_t>((h * 0x9E3779B97F4A7C15ull) >> shift_);
  }

  void Grow() {
    std::vector<uint64_t> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, 0);
    mask_ = slots_.size() - 1;
    shift_ = 64;
    for (size_t n = slots_.size(); n > 1; n >>= 1) --shift_;
    size_ = 0;
    for (uint64_t h : old)
      if (h != 0) insert(h);
  }

  std::vector<uint64_t> slots_;
  size_t mask_ = 0;
  int shift_ = 63;
  size_t size_ = 0;
  bool has_zero_ = false;
};

}  // namespace vz::engine::model
