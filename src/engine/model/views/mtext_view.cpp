#include "engine/model/views/mtext_view.h"

#include <cmath>

namespace vz::engine::model {

namespace {

// The tags of the record's own MTEXT part: inside its marker when it has one, else the whole
// record before its extended data (records without markers, or with others only).
std::pair<size_t, size_t> OwnPart(const Object& e, std::string_view marker) {
  const size_t end = e.XDataBegin();
  for (size_t i = 0; i < end; ++i) {
    if (e.tags[i].code != 100 || e.tags[i].text != marker) continue;
    size_t j = i + 1;
    while (j < end && e.tags[j].code != 100) ++j;
    return {i + 1, j};
  }
  return {0, end};
}

}  // namespace

double MTextView::Rotation() const {
  if (x_axis) return std::atan2(x_direction.y, x_direction.x);
  return angle ? angle->AsReal() : 0;
}

MTextView MTextView::Of(const Object& e) {
  MTextView v;
  auto [from, to] = OwnPart(e, kPart);
  const std::vector<Tag>& tags = e.tags;
  // A point's y and z follow its x directly.
  auto point = [&](size_t k, Vec3 fallback) {
    Vec3 p{tags[k].AsReal(), fallback.y, fallback.z};
    if (k + 1 < to && tags[k + 1].code == tags[k].code + 10) p.y = tags[k + 1].AsReal();
    if (k + 2 < to && tags[k + 2].code == tags[k].code + 20) p.z = tags[k + 2].AsReal();
    return p;
  };
  const Tag* last_text = nullptr;
  bool seen[1000] = {};  // codes taken already: the first of each counts
  bool in_columns = false;
  for (size_t k = from; k < to; ++k) {
    const Tag& t = tags[k];
    if (t.code == 101) break;  // the embedded object repeats codes of its own
    if (t.code == 3) {
      v.text += t.text;
      continue;
    }
    if (t.code < 0 || t.code >= 1000) continue;
    if (in_columns && t.code == 50) {
      v.columns.heights.push_back(t.AsReal());
      continue;
    }
    if (in_columns && t.code == 11) continue;
    if (seen[t.code]) continue;
    seen[t.code] = true;
    switch (t.code) {
      case 1: last_text = &t; break;
      case 7: v.style = &t; break;
      case 10: v.insert = point(k, {0, 0, 0}); break;
      case 210: v.extrusion = point(k, {0, 0, 1}); break;
      case 11:
        v.x_axis = &t;
        v.x_direction = point(k, {0, 0, 0});
        break;
      case 40: v.height = &t; break;
      case 41: v.width = t.AsReal(); break;
      case 71: v.attachment = t.AsInt(); break;
      case 72: v.direction = t.AsInt(); break;
      case 50: v.angle = &t; break;
      case 73: v.spacing_style = t.AsInt(); break;
      case 44: v.spacing = t.AsReal(); break;
      case 90: v.background.flags = t.AsInt(); break;
      case 45: v.background.scale = t.AsReal(); break;
      case 63: v.background.color = &t; break;
      case 421: v.background.true_color = &t; break;
      case 441: v.background.transparency = &t; break;
      case 75:
        v.columns.type = t.AsInt();
        in_columns = true;
        break;
      // The column fields follow the column type; before it, 48 is the common part's
      // linetype scale in a record without markers.
      case 76: if (in_columns) v.columns.count = t.AsInt(); else seen[t.code] = false; break;
      case 78: if (in_columns) v.columns.flow_reversed = t.AsInt() != 0; else seen[t.code] = false; break;
      case 79: if (in_columns) v.columns.auto_height = t.AsInt() != 0; else seen[t.code] = false; break;
      case 48: if (in_columns) v.columns.width = t.AsReal(); else seen[t.code] = false; break;
      case 49: if (in_columns) v.columns.gutter = t.AsReal(); else seen[t.code] = false; break;
      default: break;
    }
  }
  if (last_text) v.text += last_text->text;
  return v;
}

}  // namespace vz::engine::model
