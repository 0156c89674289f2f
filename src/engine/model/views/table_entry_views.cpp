/*
 * Builds the typed table-entry views. Most read their fixed fields by code through kFields and
 * fill in a default where a field is absent. LTYPE also walks its tags to gather dash elements.
 * DIMSTYLE keeps a pointer to its record so each variable is looked up when asked for. EntryName
 * picks the part by kind so the name comes from the entry's own part.
 */
#include "engine/model/views/table_entry_views.h"

#include "engine/model/kind_id.h"

namespace vz::engine::model {

LayerView LayerView::Of(const Object& o) {
  auto t = FindFields(o, kFields);
  LayerView v;
  v.name = TextOr(t[0], {});
  v.flags = IntOr(t[1], 0);
  v.color = IntOr(t[2], 7);
  v.true_color = t[3];
  v.linetype = TextOr(t[4], "Continuous");
  // An absent 290 reads as 1, so a layer plots unless it states 0.
  v.plotted = IntOr(t[5], 1) != 0;
  v.lineweight = IntOr(t[6], -3);
  return v;
}

LtypeView LtypeView::Of(const Object& o) {
  auto t = FindFields(o, kFields);
  LtypeView v;
  v.name = TextOr(t[0], {});
  v.flags = IntOr(t[1], 0);
  v.description = TextOr(t[2], {});
  v.dash_count = IntOr(t[3], 0);
  v.pattern_length = RealOr(t[4], 0);
  // The dashes: each 49 starts one, the codes after it up to the next 49 are its own. Only
  // the linetype's own part holds them (all of the record when it has no such marker).
  bool own_marker = false;
  // First pass: whether any 100 marker names the linetype's own part. Codes from 1000 up (extended
  // data) end the scan.
  for (const Tag& tag : o.tags) {
    if (tag.code >= 1000) break;
    own_marker = own_marker || (tag.code == 100 && tag.text == kPart);
  }
  // Without the marker every tag counts. With it, inside stays false until the 100 naming kPart,
  // so tags of the common part before it are skipped.
  bool inside = !own_marker;
  for (const Tag& tag : o.tags) {
    if (tag.code >= 1000) break;
    // Each 100 sets inside afresh, so a marker of another part after kPart stops the collection.
    if (tag.code == 100) {
      inside = !own_marker || tag.text == kPart;
      continue;
    }
    if (!inside) continue;
    if (tag.code == 49) {
      // emplace_back starts a dash with the LtypeDash defaults, so a dash without 74 or 46 keeps
      // flags 0 and scale 1.
      v.dashes.emplace_back().length = tag.AsReal();
      continue;
    }
    // Codes before the first 49, such as the 2, 70, 3, 73 and 40 read above, belong to no dash and
    // are skipped.
    if (v.dashes.empty()) continue;
    LtypeDash& d = v.dashes.back();
    switch (tag.code) {
      case 74: d.flags = tag.AsInt(); break;
      case 75: d.shape = tag.AsInt(); break;
      // The loop runs by reference over o.tags, so the pointer is into the record and lasts only
      // as long as it does.
      case 340: d.style = &tag; break;
      case 46: d.scale = tag.AsReal(); break;
      case 50: d.rotation = tag.AsReal(); break;
      case 44: d.x = tag.AsReal(); break;
      case 45: d.y = tag.AsReal(); break;
      case 9: d.text = tag.text; break;
      default: break;
    }
  }
  return v;
}

StyleView StyleView::Of(const Object& o) {
  auto t = FindFields(o, kFields);
  StyleView v;
  v.name = TextOr(t[0], {});
  v.flags = IntOr(t[1], 0);
  v.height = RealOr(t[2], 0);
  // An absent 41 gives a width factor of 1, which leaves glyphs unscaled.
  v.width = RealOr(t[3], 1);
  v.oblique = RealOr(t[4], 0);
  v.generation = IntOr(t[5], 0);
  v.last_height = RealOr(t[6], 0);
  v.font = TextOr(t[7], {});
  v.bigfont = TextOr(t[8], {});
  return v;
}

const Tag* DimStyleView::Variable(int code) const {
  // Each call searches the record again; a view without a record gives nullptr.
  return record ? FindField(*record, {kPart, code}) : nullptr;
}

DimStyleView DimStyleView::Of(const Object& o) {
  DimStyleView v;
  // Only the address is kept, so every later Variable call needs o to still be alive.
  v.record = &o;
  v.name = TextOr(FindField(o, kName), {});
  return v;
}

BlockRecordView BlockRecordView::Of(const Object& o) {
  auto t = FindFields(o, kFields);
  BlockRecordView v;
  v.name = TextOr(t[0], {});
  v.layout = t[1];
  v.insert_units = IntOr(t[2], 0);
  v.explodable = IntOr(t[3], 1) != 0;
  v.scalable = IntOr(t[4], 1) != 0;
  return v;
}

BlockView BlockView::Of(const Object& o) {
  auto t = FindFields(o, kFields);
  BlockView v;
  v.name = TextOr(t[0], {});
  v.flags = IntOr(t[1], 0);
  // The base point comes from kFields index 2 to 4 (10, 20, 30); index 5 is code 1 and index 6 is
  // code 4.
  v.base = PointOr(t, 2);
  v.xref_path = TextOr(t[5], {});
  v.description = TextOr(t[6], {});
  return v;
}

AppIdView AppIdView::Of(const Object& o) {
  auto t = FindFields(o, kFields);
  return {TextOr(t[0], {}), IntOr(t[1], 0)};
}

VportView VportView::Of(const Object& o) {
  auto t = FindFields(o, kFields);
  VportView v;
  v.name = TextOr(t[0], {});
  v.flags = IntOr(t[1], 0);
  v.lower_left_x = RealOr(t[2], 0);
  v.lower_left_y = RealOr(t[3], 0);
  // The upper right corner defaults to 1, 1, so an entry without corners spans the whole 0..1
  // screen.
  v.upper_right_x = RealOr(t[4], 1);
  v.upper_right_y = RealOr(t[5], 1);
  v.center_x = RealOr(t[6], 0);
  v.center_y = RealOr(t[7], 0);
  v.height = RealOr(t[8], 0);
  v.aspect = RealOr(t[9], 0);
  v.twist = RealOr(t[10], 0);
  return v;
}

ViewView ViewView::Of(const Object& o) {
  auto t = FindFields(o, kFields);
  ViewView v;
  v.name = TextOr(t[0], {});
  v.flags = IntOr(t[1], 0);
  v.height = RealOr(t[2], 0);
  v.width = RealOr(t[3], 0);
  v.center_x = RealOr(t[4], 0);
  v.center_y = RealOr(t[5], 0);
  v.twist = RealOr(t[6], 0);
  // The 11 tag itself is kept, not a parsed point, and it is nullptr when absent.
  v.direction = t[7];
  return v;
}

UcsView UcsView::Of(const Object& o) {
  auto t = FindFields(o, kFields);
  UcsView v;
  v.name = TextOr(t[0], {});
  v.flags = IntOr(t[1], 0);
  v.origin = PointOr(t, 2);
  // The axes default to world x and y; kFields index 5 to 7 are 11, 21, 31 and index 8 to 10 are
  // 12, 22, 32.
  v.x_axis = PointOr(t, 5, {1, 0, 0});
  v.y_axis = PointOr(t, 8, {0, 1, 0});
  return v;
}

std::string_view EntryName(const Object& entry) {
  std::string_view part;
  // Each table keeps its name under code 2 in its own part, so the kind decides which part to
  // search.
  switch (KindOf(entry)) {
    case Kind::kLayer: part = LayerView::kPart; break;
    case Kind::kLtype: part = LtypeView::kPart; break;
    case Kind::kStyle: part = StyleView::kPart; break;
    case Kind::kDimStyle: part = DimStyleView::kPart; break;
    case Kind::kBlockRecord: part = BlockRecordView::kPart; break;
    case Kind::kAppId: part = AppIdView::kPart; break;
    case Kind::kVport: part = VportView::kPart; break;
    case Kind::kView: part = ViewView::kPart; break;
    case Kind::kUcs: part = UcsView::kPart; break;
    default: break;  // not a table entry: the first 2
  }
  // When the name is absent the result is an empty view.
  return TextOr(FindField(entry, {part, 2}), {});
}

}  // namespace vz::engine::model
