#include "engine/model/downgrade_newer.h"

#include "engine/model/downgrade.h"

namespace vz::engine::model {
namespace {

bool IsDimension(std::string_view type) {
  return type == "ARC_DIMENSION" || type == "LARGE_RADIAL_DIMENSION";
}

void AppendXData(const Object& from, std::vector<Tag>& to) {
  for (size_t i = from.XDataBegin(); i < from.tags.size(); ++i) to.push_back(from.tags[i]);
}

// The dimension's geometry is its block, already in drawing coordinates: an insert at the
// origin with scale 1 draws the same.
std::optional<Object> DimensionInsert(const Object& e) {
  const Tag* block = e.FindIn(2, "AcDbDimension");
  if (!block) block = e.Find(2);
  if (!block || block->text.empty()) return std::nullopt;
  Object o;
  o.type = "INSERT";
  o.handle = e.handle;  // what referred to the entity refers to its older form
  o.owner = e.owner;
  o.tags = CommonTags(e);
  o.tags.push_back(Tag::Text(2, block->text));
  o.tags.push_back(Tag::Real(10, 0));
  o.tags.push_back(Tag::Real(20, 0));
  o.tags.push_back(Tag::Real(30, 0));
  AppendXData(e, o.tags);
  return o;
}

// The tags of a helix up to its own part are those of its spline.
std::optional<Object> HelixSpline(const Object& e) {
  Object o;
  o.type = "SPLINE";
  o.handle = e.handle;  // what referred to the entity refers to its older form
  o.owner = e.owner;
  size_t end = e.XDataBegin();
  bool points = false;
  for (size_t i = 0; i < end; ++i) {
    const Tag& t = e.tags[i];
    if (t.code == 100 && t.text == "AcDbHelix") break;
    points = points || t.code == 10 || t.code == 11;
    o.tags.push_back(t);
  }
  if (!points) return std::nullopt;
  AppendXData(e, o.tags);
  return o;
}

}  // namespace

bool IsNewerKindWithOlderForm(std::string_view type) {
  return IsDimension(type) || type == "HELIX";
}

std::optional<Object> OlderForm(const Object& e) {
  if (IsDimension(e.type)) return DimensionInsert(e);
  if (e.type == "HELIX") return HelixSpline(e);
  return std::nullopt;
}

}  // namespace vz::engine::model
