/*
 * Fills the image and underlay views through FindFields, and collects their clip points by walking
 * the part for each point's x code. ClipPolygon turns a two-point boundary into four corners.
 */
#include "engine/model/views/raster_views.h"

#include "engine/model/views/part_tags.h"

namespace vz::engine::model {
namespace {

std::vector<Vec3> PointsOf(const Object& e, std::string_view part_marker, int x_code) {
  std::vector<Vec3> out;
  const std::span<const Tag> part = PartTags(e, part_marker);
  for (size_t k = 0; k < part.size(); ++k)
    if (part[k].code == x_code) out.push_back(PointFrom(part, k));
  return out;
}

std::vector<Vec3> Polygon(const std::vector<Vec3>& clip) {
  // Only two points are taken as opposite corners of a rectangle; any other count, empty included,
  // is returned as it is.
  if (clip.size() != 2) return clip;
  const Vec3 a = clip[0], b = clip[1];
  // For a at (0,0) and b at (4,3), this gives (0,0), (4,0), (4,3), (0,3). The added corners get z
  // 0.
  return {a, {b.x, a.y, 0}, b, {a.x, b.y, 0}};
}

}  // namespace

RasterImageView RasterImageView::Of(const Object& e) {
  auto t = FindFields(e, kFields);
  RasterImageView v;
  v.insert = PointOr(t, 1);
  v.u = PointOr(t, 4);
  v.v = PointOr(t, 7);
  v.width = RealOr(t[10], 0);
  v.height = RealOr(t[11], 0);
  v.definition = t[12];
  // Without their fields, display is 1, brightness and contrast are 50, and clip type is 1.
  v.display = IntOr(t[13], 1);
  v.clipping = IntOr(t[14], 0) == 1;
  v.brightness = IntOr(t[15], 50);
  v.contrast = IntOr(t[16], 50);
  v.fade = IntOr(t[17], 0);
  v.reactor = t[18];
  v.clip_type = IntOr(t[19], 1);
  v.clip_count = IntOr(t[20], 0);
  // The clip points are read in order from the 14s of the image part; clip_count is kept as stated
  // and does not limit them.
  v.clip = PointsOf(e, kPart, 14);
  return v;
}

std::vector<Vec3> RasterImageView::ClipPolygon() const { return Polygon(clip); }

UnderlayView UnderlayView::Of(const Object& e) {
  auto t = FindFields(e, kFields);
  UnderlayView v;
  v.definition = t[0];
  v.insert = PointOr(t, 1);
  v.scale.x = RealOr(t[4], 1);
  // An absent y scale takes the x scale, so a record with only 41 scales evenly in x and y.
  v.scale.y = RealOr(t[5], v.scale.x);
  v.scale.z = RealOr(t[6], 1);
  v.rotation = RealOr(t[7], 0);
  v.extrusion = PointOr(t, 8, {0, 0, 1});
  v.flags = IntOr(t[11], 0);
  v.contrast = IntOr(t[12], 100);
  v.fade = IntOr(t[13], 0);
  // The underlay's clip points start at its 11s.
  v.clip = PointsOf(e, kPart, 11);
  return v;
}

std::vector<Vec3> UnderlayView::ClipPolygon() const { return Polygon(clip); }

}  // namespace vz::engine::model
