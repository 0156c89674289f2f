// ACAD_PROXY_ENTITY: the proxy graphics its application left in the record, drawn as their
// paths and text lines seen from above, in the entity's colours unless a chunk sets its own.
#include <cmath>
#include <string>
#include <vector>

#include "engine/model/proxy_graphics.h"
#include "engine/render/aci_colors.h"
#include "engine/render/drawer.h"

namespace vz::engine::render {

// Order of precedence: a true colour, then colour index 1 to 255 (index 7 as the foreground
// colour), else the entity's colour.
Rgb Drawer::ProxyColorOf(const model::ProxyColor& c, const Props& p) const {
  if (c.rgb >= 0) return TrueColor(c.rgb);
  if (c.aci >= 1 && c.aci <= 255) return c.aci == 7 ? fg_ : AciColor(c.aci);
  return p.color;  // the entity's own (by layer and by block resolved with it)
}

Drawer::Props Drawer::ProxyPropsOf(const model::ProxyLine& line, const Props& p) const {
  Props own = p;
  // Lineweight is in hundredths of a millimetre: 50 gives 0.5 mm.
  if (line.lineweight >= 0) own.width_mm = line.lineweight / 100.0;
  if (line.linetype != model::ProxyLine::kByEntity) {
    const model::Table* table = index_.db.FindTable("LTYPE");
    // linetype indexes the LTYPE table's entries; an index outside them leaves the inherited
    // dashes unchanged.
    if (table && static_cast<uint64_t>(line.linetype) < table->entries.size()) {
      const std::string name = LowerName(table->entries[static_cast<size_t>(line.linetype)].Text(2));
      auto it = index_.linetypes.find(name);
      // An unknown or continuous linetype draws solid.
      own.dashes = nullptr;
      if (it != index_.linetypes.end() && !it->second.Continuous()) {
        own.dashes = &it->second;
        if (!p.dashes) own.dash_scale = index_.ltscale * lt_factor_;
      }
    }
  }
  // Applied even when the linetype is by entity, on top of the inherited scale.
  own.dash_scale *= line.linetype_scale;
  return own;
}

// Follows parent links from the path's clip up to the root. The walk is capped at the number of
// clips, so a parent cycle still ends. The clips are pushed outermost first, and the count is
// returned so the caller pops the same number. A negative clip index pushes nothing.
int Drawer::PushProxyClip(const model::ProxyGraphics& g, int clip) {
  std::vector<int> chain;
  for (int c = clip; c >= 0 && static_cast<size_t>(c) < g.clips.size() && chain.size() < g.clips.size();
       c = g.clips[static_cast<size_t>(c)].parent)
    chain.push_back(c);
  for (auto c = chain.rbegin(); c != chain.rend(); ++c) {
    Loop page;
    for (const model::Vec3& v : g.clips[static_cast<size_t>(*c)].boundary)
      page.push_back(xf_.Apply({v.x, v.y}));
    canvas_.PushClip({page});
  }
  return static_cast<int>(chain.size());
}

void Drawer::DrawProxy(const model::Object& e, const Props& p) {
  std::vector<uint8_t> bytes = model::ProxyGraphicsBytes(e);
  if (bytes.empty()) return;
  model::ProxyGraphics g = model::ParseProxyGraphics(bytes);
  for (const model::ProxyPath& path : g.paths) {
    if (path.points.empty()) continue;
    Props own = ProxyPropsOf(path.line, p);
    own.color = ProxyColorOf(path.color, p);
    const int clips = PushProxyClip(g, path.clip);
    std::vector<Pt> pts;
    pts.reserve(path.points.size());
    for (const model::Vec3& v : path.points) pts.push_back({v.x, v.y});
    // An area needs three points; shorter filled paths are stroked.
    if (path.filled && pts.size() >= 3)
      FillLoops({pts}, own.color, {});
    else
      Stroke(pts, path.closed, own, {});
    for (int i = 0; i < clips; ++i) canvas_.PopClip();
  }
  for (const model::ProxyText& t : g.texts) {
    // !(height > 0) also rejects a NaN height.
    if (t.text.empty() || !(t.height > 0)) continue;
    Props own = p;
    own.color = ProxyColorOf(t.color, p);
    TextLine line;
    line.text = DecodeSpecialCodes(t.text);
    line.style = "Standard";
    line.height = t.height;
    // A width factor that is not positive draws at 1.
    line.width_factor = t.width_factor > 0 ? t.width_factor : 1;
    line.oblique = t.oblique;
    line.rotation = std::atan2(t.direction.y, t.direction.x);
    // Text seen from below (its normal pointing down) reads mirrored in the plan view.
    line.mirror_x = t.normal.z < 0;
    const int clips = PushProxyClip(g, t.clip);
    DrawTextLine(line, {t.position.x, t.position.y}, own, {});
    for (int i = 0; i < clips; ++i) canvas_.PopClip();
  }
}

}  // namespace vz::engine::render
