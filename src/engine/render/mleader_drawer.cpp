// MULTILEADER: leader lines with arrowheads, the dogleg, and the MTEXT content, from the
// entity's context data (CONTEXT_DATA{ ... LEADER{ ... LEADER_LINE{ ... } } }).
#include <cmath>

#include "engine/render/drawer.h"

namespace vz::engine::render {

void Drawer::DrawMultiLeader(const model::Object& e, const Props& p) {
  struct Leader {
    std::vector<std::vector<Pt>> lines;
    Pt landing;
    bool has_landing = false;
    Pt dogleg_dir{1, 0};
    double dogleg = 0;
  };
  std::vector<Leader> leaders;
  bool in_context = false, in_leader = false, in_line = false;
  bool has_text = false, dogleg_on = true;
  std::string text, style;
  Pt text_at, text_dir{1, 0};
  double text_height = 0, text_width = 0, arrow = 0, scale = 1;
  int attachment = 1;
  for (size_t k = 0; k < e.tags.size(); ++k) {
    const model::Tag& t = e.tags[k];
    auto y_of = [&](int code) {
      return k + 1 < e.tags.size() && e.tags[k + 1].code == code ? e.tags[k + 1].AsReal() : 0.0;
    };
    if (t.code == 300 && t.text == "CONTEXT_DATA{") in_context = true;
    else if (t.code == 301) in_context = false;
    else if (in_context && t.code == 302 && t.text == "LEADER{") {
      in_leader = true;
      leaders.emplace_back();
    } else if (t.code == 303) in_leader = false;
    else if (in_leader && t.code == 304 && t.text == "LEADER_LINE{") {
      in_line = true;
      leaders.back().lines.emplace_back();
    } else if (t.code == 305) in_line = false;
    else if (in_line && t.code == 10) leaders.back().lines.back().push_back({t.AsReal(), y_of(20)});
    else if (in_leader && !in_line) {
      Leader& l = leaders.back();
      if (t.code == 10) {
        l.landing = {t.AsReal(), y_of(20)};
        l.has_landing = true;
      } else if (t.code == 11) l.dogleg_dir = {t.AsReal(), y_of(21)};
      else if (t.code == 40) l.dogleg = t.AsReal();
      else if (t.code == 291) dogleg_on = t.AsInt() != 0;
    } else if (in_context) {
      switch (t.code) {
        case 40: scale = t.AsReal() > 0 ? t.AsReal() : 1; break;
        case 41: text_height = t.AsReal(); break;
        case 140: arrow = t.AsReal(); break;
        case 290: has_text = t.AsInt() != 0; break;
        case 304: text = t.text; break;
        case 12: text_at = {t.AsReal(), y_of(22)}; break;
        case 13: text_dir = {t.AsReal(), y_of(23)}; break;
        case 43: text_width = t.AsReal(); break;
        case 171: attachment = static_cast<int>(t.AsInt()); break;
        case 340: {
          uint64_t h = model::ParseHandle(t.text);
          for (const auto& [name, s] : index_.styles)
            if (h && s->handle == h) style = s->Text(2);
          break;
        }
        default: break;
      }
    }
  }
  (void)scale;  // sizes in the context data are already scaled
  Props solid = p;
  for (const Leader& l : leaders) {
    for (std::vector<Pt> line : l.lines) {
      if (l.has_landing) line.push_back(l.landing);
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
    if (l.has_landing && dogleg_on && l.dogleg > 0 && dl > 0)
      Stroke({l.landing, {l.landing.x + l.dogleg_dir.x / dl * l.dogleg,
                          l.landing.y + l.dogleg_dir.y / dl * l.dogleg}},
             false, solid, {});
  }
  if (!has_text || text.empty() || !(text_height > 0)) return;
  model::Object mtext;
  mtext.type = "MTEXT";
  mtext.tags = {model::Tag::Real(10, text_at.x), model::Tag::Real(20, text_at.y),
                model::Tag::Real(40, text_height), model::Tag::Real(41, text_width),
                model::Tag::Int(71, std::clamp(attachment, 1, 9)),
                model::Tag::Real(11, text_dir.x), model::Tag::Real(21, text_dir.y),
                model::Tag::Text(1, text)};
  if (!style.empty()) mtext.tags.push_back(model::Tag::Text(7, style));
  DrawMText(mtext, p);
}

}  // namespace vz::engine::render
