// Reading a record's fields by the subclass part that holds them. A group code can stand in
// more than one part of a record (LAYOUT holds 1, 70 and 76 in its plot settings and again in
// its layout part; the common entity part holds 48, 62, 92 or 310 that some kinds use for
// fields of their own), so a field is named by its part and its code, not by the code alone.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "engine/model/curves.h"
#include "engine/model/object.h"

namespace vz::engine::model {

// Where a field is read: the subclass marker of its part ("AcDbEntity" for the common entity
// fields) and its group code. `nth` counts the parts of the kind before this one that hold the
// same code: records without markers (R12 data, files whose writer left them out) tell their
// parts apart only by order.
struct FieldAt {
  std::string_view subclass;
  int code;
  int nth = 0;
};

// The tags of `fields` in `record`, found in one pass (nullptr where absent), into `out`
// (as many as `fields`). A record with the field's marker: the first tag with the code inside
// a part of that marker. A record without markers: the tag with the code after `nth` others.
// A record with markers but not the field's: the first tag with the code, wherever it stands.
// Extended data (codes from 1000) is never searched. At most kMaxFields fields are looked for.
constexpr size_t kMaxFields = 32;
void FindFields(const Object& record, std::span<const FieldAt> fields, std::span<const Tag*> out);

template <size_t N>
std::array<const Tag*, N> FindFields(const Object& record, const std::array<FieldAt, N>& fields) {
  static_assert(N <= kMaxFields);
  std::array<const Tag*, N> out;
  FindFields(record, std::span<const FieldAt>(fields), std::span<const Tag*>(out));
  return out;
}

// One field, as FindFields finds it.
const Tag* FindField(const Object& record, const FieldAt& at);

// Values of found tags, with the value a missing field stands for.
inline double RealOr(const Tag* t, double fallback) { return t ? t->AsReal() : fallback; }
inline int64_t IntOr(const Tag* t, int64_t fallback) { return t ? t->AsInt() : fallback; }
inline std::string_view TextOr(const Tag* t, std::string_view fallback) {
  return t ? std::string_view(t->text) : fallback;
}

// The point whose coordinates are the three tags from `at` on in `found`.
template <size_t N>
Vec3 PointOr(const std::array<const Tag*, N>& found, size_t at, Vec3 fallback = {0, 0, 0}) {
  return {RealOr(found[at], fallback.x), RealOr(found[at + 1], fallback.y),
          RealOr(found[at + 2], fallback.z)};
}

}  // namespace vz::engine::model
