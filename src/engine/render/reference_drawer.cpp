// Entities that stand for something outside the drawing's own geometry: raster pictures
// (IMAGE), underlays of other documents, and the infinite lines XLINE and RAY.
#include <cmath>
#include <cstdio>

#include "engine/image/image_error.h"
#include "engine/image/picture_reader.h"
#include "engine/model/views/raster_views.h"
#include "engine/render/drawer.h"
#include "engine/render/search_path.h"

namespace vz::engine::render {
std::shared_ptr<const image::RasterImage> DrawingIndex::PictureOf(const std::string& stored) const {
  auto it = pictures_.find(stored);
  if (it != pictures_.end()) return it->second;
  std::shared_ptr<const image::RasterImage> picture;
  auto held = db.embedded_pictures.find(stored);
  std::string path = held != db.embedded_pictures.end() ? std::string()
                                                        : FindReferencedFile(stored, support_path);
  if (held != db.embedded_pictures.end()) {
    try {
      picture = std::make_shared<image::RasterImage>(image::ReadPictureBytes(held->second, stored));
    } catch (const image::ImageError& e) {
      std::fprintf(stderr, "warning: %s; its frame is drawn instead\n", e.what());
    }
  } else if (!path.empty()) {
    try {
      picture = std::make_shared<image::RasterImage>(image::ReadPicture(path));
    } catch (const image::ImageError& e) {
      std::fprintf(stderr, "warning: %s; its frame is drawn instead\n", e.what());
    }
  }
  pictures_.emplace(stored, picture);
  return picture;
}

void Drawer::DrawImage(const model::Object& e, const Props& p) {
  const auto image = model::RasterImageView::Of(e);
  Pt o{image.insert.x, image.insert.y}, u{image.u.x, image.u.y}, v{image.v.x, image.v.y};
  double w = image.width, h = image.height;
  if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) return;
  auto at = [&](double s, double t) { return Pt{o.x + s * u.x + t * v.x, o.y + s * u.y + t * v.y}; };
  Loop frame = {at(0, 0), at(w, 0), at(w, h), at(0, h)};
  // Clip boundary in pixels: origin at the centre of the top left pixel, y down.
  Loop clip;
  if (image.clipping)
    for (const model::Vec3& q : image.ClipPolygon()) clip.push_back(at(q.x + 0.5, h - (q.y + 0.5)));
  if (clip.size() < 3) clip = frame;

  std::shared_ptr<const image::RasterImage> picture;
  uint64_t def = model::ParseHandle(model::TextOr(image.definition, {}));
  for (const model::Object& d : index_.db.objects)
    if (def && d.handle == def) {
      if (image.display & 1) picture = index_.PictureOf(d.Text(1));
      break;
    }
  if (!picture || picture->width <= 0 || picture->height <= 0) {
    // As CAD programs show a picture they cannot find: its frame.
    Stroke(clip, true, p, {});
    return;
  }
  // The stored pixel size may differ from the file's: the picture fills the frame.
  Affine full = xf_;
  Picture pic;
  pic.width = picture->width;
  pic.height = picture->height;
  pic.rgb = &picture->pixels;
  pic.origin = full.Apply(o);
  Pt pu = full.Apply(at(w / pic.width, 0)), pv = full.Apply(at(0, h / pic.height));
  pic.u = {pu.x - pic.origin.x, pu.y - pic.origin.y};
  pic.v = {pv.x - pic.origin.x, pv.y - pic.origin.y};
  Loop page_clip;
  for (Pt q : clip) page_clip.push_back(full.Apply(q));
  canvas_.PushClip({page_clip});
  canvas_.DrawPicture(pic);
  canvas_.PopClip();
}

void Drawer::DrawUnderlay(const model::Object& e, const Props& p) {
  // The frame of the underlaid document: its clip boundary when it has one. The size of the
  // document itself is not in the drawing; without a boundary a unit square stands for it.
  const auto underlay = model::UnderlayView::Of(e);
  std::vector<Pt> boundary;
  for (const model::Vec3& q : underlay.ClipPolygon()) boundary.push_back({q.x, q.y});
  if (boundary.size() < 3) boundary = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  double sx = underlay.scale.x, sy = underlay.scale.y;
  Affine place = OcsToWorld(underlay.extrusion) *
                 Affine::Translate(underlay.insert.x, underlay.insert.y) *
                 Affine::Rotation(underlay.rotation * kPi / 180) * Affine::Scaling(sx, sy);
  Stroke(boundary, true, p, place);
}

void Drawer::DrawInfiniteLine(const model::Object& e, const Props& p, bool ray) {
  Pt base{e.Real(10), e.Real(20)}, dir{e.Real(11), e.Real(21)};
  double len = std::hypot(dir.x, dir.y);
  if (!(len > 0) || !std::isfinite(len)) return;
  dir = {dir.x / len, dir.y / len};
  Pt p0 = xf_.Apply(base), p1 = xf_.Apply({base.x + dir.x, base.y + dir.y});
  if (!page_box_) {
    // Extents: the line reaches as far as the rest of the plot, so only its base counts.
    canvas_.Polyline({p0}, false, {p.color, p.width_mm});
    if (infinite_log_) infinite_log_->push_back(p0);
    return;
  }
  // Clip p0 + t (p1 - p0) to the page (Liang-Barsky).
  double t0 = ray ? 0 : -INFINITY, t1 = INFINITY;
  double d[2] = {p1.x - p0.x, p1.y - p0.y}, s[2] = {p0.x, p0.y};
  double lo[2] = {page_box_->x0, page_box_->y0}, hi[2] = {page_box_->x1, page_box_->y1};
  for (int k = 0; k < 2; ++k) {
    if (std::abs(d[k]) < 1e-15) {
      if (s[k] < lo[k] || s[k] > hi[k]) return;
      continue;
    }
    double a = (lo[k] - s[k]) / d[k], b = (hi[k] - s[k]) / d[k];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
  }
  if (!(t0 < t1)) return;
  Stroke({{base.x + t0 * dir.x, base.y + t0 * dir.y}, {base.x + t1 * dir.x, base.y + t1 * dir.y}},
         false, p, {});
}

}  // namespace vz::engine::render
