/*
 * Locates one marker's tags before the record's extended data, and reads a point from the tags
 * that follow its x.
 */
#include "engine/model/views/part_tags.h"

namespace vz::engine::model {

std::span<const Tag> PartTags(const Object& record, std::string_view marker) {
  const size_t end = record.XDataBegin();
  const std::span<const Tag> all(record.tags.data(), end);
  for (size_t i = 0; i < end; ++i) {
    if (all[i].code != 100 || all[i].text != marker) continue;
    size_t j = i + 1;
    while (j < end && all[j].code != 100) ++j;
    // The span starts after the marker and stops before the next 100. For example, a marker at 4
    // and the next 100 at 9 gives tags 5 to 8.
    return all.subspan(i + 1, j - i - 1);
  }
  return all;
}

Vec3 PointFrom(std::span<const Tag> tags, size_t k) {
  Vec3 p{tags[k].AsReal(), 0, 0};
  // The y and z are taken only when their codes fit; otherwise they stay 0.
  if (k + 1 < tags.size() && tags[k + 1].code == tags[k].code + 10) p.y = tags[k + 1].AsReal();
  if (k + 2 < tags.size() && tags[k + 2].code == tags[k].code + 20) p.z = tags[k + 2].AsReal();
  return p;
}

}  // namespace vz::engine::model
