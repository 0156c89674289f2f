// ACAD_PROXY_ENTITY: the proxy graphics its application left in the record, drawn as their
// paths and text lines seen from above, in the entity's colours unless a chunk sets its own.
#include <cmath>
#include <string>
#include <vector>

#include "engine/model/proxy_graphics.h"
#include "engine/render/aci_colors.h"
#include "engine/render/drawer.h"

namespace vz::engine::render {

Rgb Drawer::ProxyColorOf(const model::ProxyColor& c, const Props& p) const {
  if (c.rgb >= 0) return TrueColor(c.rgb);
  if (c.aci >= 1 && c.aci <= 255) return c.aci == 7 ? fg_ : AciColor(c.aci);
  return p.color;  // the entity's own (by layer and by block resolved with it)
}

void Drawer::DrawProxy(const model::Object& e, const Props& p) {
  std::vector<uint8_t> bytes = model::ProxyGraphicsBytes(e);
  if (bytes.empty()) return;
  model::ProxyGraphics g = model::ParseProxyGraphics(bytes);
  for (const model::ProxyPath& path : g.paths) {
    if (path.points.empty()) continue;
    Props own = p;
    own.color = ProxyColorOf(path.color, p);
    std::vector<Pt> pts;
    pts.reserve(path.points.size());
    for (const model::Vec3& v : path.points) pts.push_back({v.x, v.y});
    if (path.filled && pts.size() >= 3)
      FillLoops({pts}, own.color, {});
    else
      Stroke(pts, path.closed, own, {});
  }
  for (const model::ProxyText& t : g.texts) {
    if (t.text.empty() || !(t.height > 0)) continue;
    Props own = p;
    own.color = ProxyColorOf(t.color, p);
    TextLine line;
    line.text = DecodeSpecialCodes(t.text);
    line.style = "Standard";
    line.height = t.height;
    line.width_factor = t.width_factor > 0 ? t.width_factor : 1;
    line.oblique = t.oblique;
    line.rotation = std::atan2(t.direction.y, t.direction.x);
    // Text seen from below (its normal pointing down) reads mirrored in the plan view.
    line.mirror_x = t.normal.z < 0;
    DrawTextLine(line, {t.position.x, t.position.y}, own, {});
  }
}

}  // namespace vz::engine::render
