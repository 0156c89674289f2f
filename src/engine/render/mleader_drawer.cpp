// MULTILEADER: leader lines with arrowheads, the dogleg, and the MTEXT content.
#include <algorithm>
#include <cmath>

#include "engine/model/multileader.h"
#include "engine/model/views/table_entry_views.h"
#include "engine/render/drawer.h"

namespace vz::engine::render {

// Each leader line is stroked with the landing appended, then gets an arrowhead at its start. The
// dogleg is drawn from the landing. The text goes through DrawMText as an MTEXT object built here.
void Drawer::DrawMultiLeader(const model::Object& e, const Props& p) {
  const model::MultiLeaderData d = model::ParseMultiLeader(e);
  const double arrow = d.arrow;
  for (const model::MultiLeaderLeader& l : d.leaders) {
    Pt landing{l.landing.x, l.landing.y};
    for (const auto& points : l.lines) {
      std::vector<Pt> line;
      for (const model::Vec3& q : points) line.push_back({q.x, q.y});
      if (l.has_landing) line.push_back(landing);
      // With no vertices and no landing, a line can neither be stroked nor give an arrow
      // direction.
      if (line.size() < 2) continue;
      Stroke(line, false, p, {});
      // A closed filled arrowhead at the first point, pointing away from the second.
      double dx = line[0].x - line[1].x, dy = line[0].y - line[1].y, len = std::hypot(dx, dy);
      if (arrow > 0 && len > 0) {
        dx /= len;
        dy /= len;
        Pt tip = line[0], back{tip.x - dx * arrow, tip.y - dy * arrow};
        FillLoops({{tip, {back.x - dy * arrow / 6, back.y + dx * arrow / 6},
                    {back.x + dy * arrow / 6, back.y - dx * arrow / 6}}},
                  p.color, {});
      }
    }
    double dl = std::hypot(l.dogleg_dir.x, l.dogleg_dir.y);
    // Dividing by `dl` makes `dogleg` the length in drawing units. A zero direction draws no
    // dogleg.
    if (l.has_landing && l.dogleg > 0 && dl > 0)
      Stroke({landing, {landing.x + l.dogleg_dir.x / dl * l.dogleg,
                        landing.y + l.dogleg_dir.y / dl * l.dogleg}},
             false, p, {});
  }
  // Empty text or a height that is not positive (NaN included) draws no text.
  if (!d.has_text || d.text.empty() || !(d.text_height > 0)) return;
  std::string style;
  // The style is matched by handle over every indexed style, and a later match overwrites an
  // earlier one. With no match, no group 7 is written, so DrawMText gets no style name.
  for (const auto& [name, s] : index_.styles)
    if (d.text_style && s->handle == d.text_style) style = model::StyleView::Of(*s).name;
  model::Object mtext;
  mtext.type = "MTEXT";
  // The parsed fields are laid out as MTEXT group codes: 10/20 position, 40 height, 41 width, 71
  // attachment, 11/21 direction and 1 content.
  mtext.tags = {model::Tag::Real(10, d.text_at.x), model::Tag::Real(20, d.text_at.y),
                model::Tag::Real(40, d.text_height), model::Tag::Real(41, d.text_width),
                model::Tag::Int(71, d.attachment),
                model::Tag::Real(11, d.text_dir.x), model::Tag::Real(21, d.text_dir.y),
                model::Tag::Text(1, d.text)};
  if (!style.empty()) mtext.tags.push_back(model::Tag::Text(7, style));
  DrawMText(mtext, p);
}

}  // namespace vz::engine::render
