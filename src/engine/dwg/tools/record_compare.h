// Record-by-record comparison of two drawings of one source (by handle): the records both hold
// must carry the same tags, references to records only the first holds aside; records only the
// first holds must be of kinds the caller accepts as left out. For the check that a drawing
// written as DWG and read back gives the DXF written directly from it.
#pragma once

#include <cmath>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/model/database.h"

namespace vz::engine::dwg {

inline std::unordered_map<uint64_t, const model::Object*> RecordsByHandle(
    const model::Database& db) {
  std::unordered_map<uint64_t, const model::Object*> m;
  auto add = [&](const model::Object& o) {
    if (o.handle) m[o.handle] = &o;
  };
  for (const auto& t : db.tables) {
    add(t.head);
    for (const auto& e : t.entries) add(e);
  }
  for (const auto& b : db.blocks) {
    add(b.begin);
    add(b.end);
    for (const auto& e : b.entities) add(e);
  }
  for (const auto& e : db.entities) add(e);
  for (const auto& o : db.objects) add(o);
  return m;
}

// The tags without references (handle codes 330-369, 390-399) to records `held` lacks; a
// dictionary entry's name goes with its reference, an emptied 102 group with its brackets.
inline std::vector<model::Tag> TagsHeldIn(
    const std::vector<model::Tag>& tags,
    const std::unordered_map<uint64_t, const model::Object*>& held) {
  std::vector<model::Tag> out;
  for (const model::Tag& t : tags) {
    const bool reference = (t.code >= 330 && t.code <= 369) || (t.code >= 390 && t.code <= 399);
    if (reference && !held.count(model::ParseHandle(t.text))) {
      if (!out.empty() && out.back().code == 3) out.pop_back();
      continue;
    }
    if (t.code == 102 && t.text == "}" && !out.empty() && out.back().code == 102) {
      out.pop_back();
      continue;
    }
    out.push_back(t);
  }
  return out;
}

inline bool SameTag(const model::Tag& a, const model::Tag& b) {
  if (a.code != b.code) return false;
  if (a.type() == model::ValueType::Real)
    return std::fabs(a.real - b.real) <= 1e-9 * std::max(1.0, std::fabs(a.real));
  // Linetype, text style and layer names refer to table records, whose names compare
  // without letter case ("BYLAYER" and "ByLayer" are one record).
  if (a.code >= 6 && a.code <= 8) return model::EqualsNoCase(a.text, b.text);
  if (model::IsTextType(a.type())) return a.text == b.text;
  return a.integer == b.integer;
}

// Empty when `second` holds every record of `first` with the same tags, but records for which
// `left_out` is true; else the first difference ("LINE 1F: tags differ").
inline std::string FirstRecordDifference(const model::Database& first,
                                         const model::Database& second,
                                         const std::function<bool(const model::Object&)>& left_out,
                                         int* compared) {
  const auto a = RecordsByHandle(first), b = RecordsByHandle(second);
  *compared = 0;
  std::string first_difference;
  uint64_t first_handle = 0;
  for (const auto& [handle, o] : a) {
    auto it = b.find(handle);
    std::string why;
    if (it == b.end()) {
      if (!left_out(*o)) why = "missing";
    } else {
      const auto x = TagsHeldIn(o->tags, b), y = TagsHeldIn(it->second->tags, b);
      size_t i = 0;
      while (i < x.size() && i < y.size() && SameTag(x[i], y[i])) ++i;
      if (o->type != it->second->type || i < x.size() || i < y.size()) {
        auto show = [](const std::vector<model::Tag>& t, size_t k) {
          if (k >= t.size()) return std::string("(end)");
          const model::Tag& g = t[k];
          return std::to_string(g.code) + "=" +
                 (g.type() == model::ValueType::Real ? std::to_string(g.real)
                  : model::IsIntegerType(g.type())   ? std::to_string(g.integer)
                                                     : g.text);
        };
        why = o->type != it->second->type ? "read back as " + it->second->type
                                          : "tag " + std::to_string(i) + ": " + show(x, i) +
                                                " vs " + show(y, i);
      }
      ++*compared;
    }
    if (!why.empty() && (first_difference.empty() || handle < first_handle)) {
      first_handle = handle;
      first_difference = o->type + " " + model::FormatHandle(handle) + ": " + why;
    }
  }
  return first_difference;
}

}  // namespace vz::engine::dwg
