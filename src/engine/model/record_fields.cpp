#include "engine/model/record_fields.h"

#include <algorithm>

namespace vz::engine::model {

void FindFields(const Object& record, std::span<const FieldAt> fields, std::span<const Tag*> out) {
  std::fill(out.begin(), out.end(), nullptr);
  const size_t n = std::min({fields.size(), out.size(), kMaxFields});
  // Which markers the record holds decides, per field, how it is looked for.
  bool any_marker = false;
  std::array<bool, kMaxFields> marker_held{};
  for (const Tag& t : record.tags) {
    if (t.code >= 1000) break;
    if (t.code != 100) continue;
    any_marker = true;
    for (size_t i = 0; i < n; ++i) marker_held[i] = marker_held[i] || fields[i].subclass == t.text;
  }
  std::array<int, kMaxFields> seen{};  // without markers: tags with the code passed so far
  std::string_view part;        // the marker of the part the walk is in
  size_t left = n;
  for (const Tag& t : record.tags) {
    if (t.code >= 1000 || left == 0) break;
    if (t.code == 100) {
      part = t.text;
      continue;
    }
    for (size_t i = 0; i < n; ++i) {
      if (out[i] || fields[i].code != t.code) continue;
      bool take;
      if (!any_marker) take = seen[i]++ == fields[i].nth;
      else if (marker_held[i]) take = part == fields[i].subclass;
      else take = true;
      if (take) {
        out[i] = &t;
        --left;
      }
    }
  }
}

const Tag* FindField(const Object& record, const FieldAt& at) {
  const Tag* out = nullptr;
  FindFields(record, std::span(&at, 1), std::span(&out, 1));
  return out;
}

}  // namespace vz::engine::model
