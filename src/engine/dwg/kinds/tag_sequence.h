// Internal: the tags of a record read in order, for the writers of sub-formats.
#pragma once

#include <string>
#include <vector>

#include "engine/dwg/write/record_writer.h"

namespace vz::engine::dwg::write {

// The tags of a record in order, each taken only when it has the expected code: the
// sub-formats repeat codes (10, 20, 72, 73 ...) whose meaning depends on where they stand.
class Sequence {
 public:
  explicit Sequence(const TagSource& t) : tags_(t.tags()) {}
  bool At(int code) const { return pos_ < tags_.size() && tags_[pos_]->code == code; }
  double Real(int code, double fallback = 0) { return At(code) ? tags_[pos_++]->AsReal() : fallback; }
  int64_t Int(int code, int64_t fallback = 0) { return At(code) ? tags_[pos_++]->AsInt() : fallback; }
  std::string Text(int code) { return At(code) ? tags_[pos_++]->text : std::string(); }
  Point2 P2(int code) {
    Point2 p;
    p.x = Real(code);
    p.y = Real(code + 10);
    return p;
  }
  Point3 P3(int code, Point3 fallback = {}) {
    Point3 p;
    p.x = Real(code, fallback.x);
    p.y = Real(code + 10, fallback.y);
    p.z = Real(code + 20, fallback.z);
    return p;
  }
  // Moves to the next tag with `code` (from here on); false when there is none.
  bool SeekTo(int code) {
    for (size_t i = pos_; i < tags_.size(); ++i)
      if (tags_[i]->code == code) {
        pos_ = i;
        return true;
      }
    return false;
  }
  void Skip() { ++pos_; }
  const model::Tag& Peek() const { return *tags_[pos_]; }  // only where At() said so
  bool Done() const { return pos_ >= tags_.size(); }

 private:
  const std::vector<const model::Tag*>& tags_;
  size_t pos_ = 0;
};

}  // namespace vz::engine::dwg::write
