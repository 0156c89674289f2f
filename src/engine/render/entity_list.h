// A list of entities to draw that refers to the database's records instead of copying them:
// either a whole vector of records (a block's entities) or records picked one by one (a
// layout's share of the ENTITIES section and of its block).
#pragma once

#include <cstddef>
#include <vector>

#include "engine/model/object.h"

namespace vz::engine::render {

class EntityList {
 public:
  EntityList() = default;
  // Refers to every record of `all`, which must outlive the list.
  EntityList(const std::vector<model::Object>& all) : all_(&all) {}  // NOLINT: implicit on purpose

  // Appends one record (a list that refers to a whole vector takes no more).
  void Add(const model::Object& o) { picked_.push_back(&o); }
  void Reserve(size_t n) { picked_.reserve(n); }

  size_t size() const { return all_ ? all_->size() : picked_.size(); }
  bool empty() const { return size() == 0; }
  const model::Object& operator[](size_t i) const { return all_ ? (*all_)[i] : *picked_[i]; }

  class Iterator {
   public:
    Iterator(const EntityList* list, size_t i) : list_(list), i_(i) {}
    const model::Object& operator*() const { return (*list_)[i_]; }
    Iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator!=(const Iterator& o) const { return i_ != o.i_; }

   private:
    const EntityList* list_;
    size_t i_;
  };
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size()}; }

 private:
  const std::vector<model::Object>* all_ = nullptr;
  std::vector<const model::Object*> picked_;
};

}  // namespace vz::engine::render
