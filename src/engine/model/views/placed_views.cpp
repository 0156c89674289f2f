/*
 * Fills the corner, insert and text views from a record. Each Of chooses a field list by the
 * record's kind, looks the fields up with FindFields, and converts each slot with a default.
 */
#include "engine/model/views/placed_views.h"

#include "engine/model/kind_id.h"

namespace vz::engine::model {

CornersView CornersView::Of(const Object& e) {
  CornersView v;
  // A 3DFACE uses the shorter face list, whose slot 12 is 70 rather than 210.
  const bool face = KindOf(e) == Kind::k3dFace;
  std::array<const Tag*, kTraceFields.size()> t{};
  if (face) {
    auto f = FindFields(e, kFaceFields);
    std::copy(f.begin(), f.end(), t.begin());
    v.invisible_edges = IntOr(f[12], 0);
    // Slot 12 is the face's edge flags. It is cleared so the flags are never read as a corner, and
    // 13 and 14 stay null.
    t[12] = nullptr;
  } else {
    t = FindFields(e, kTraceFields);
    v.extrusion = PointOr(t, 12, {0, 0, 1});
  }
  for (size_t k = 0; k < 3; ++k) v.corners[k] = PointOr(t, 3 * k);
  // When 13 is absent, the fourth corner repeats the third, which gives a triangle.
  v.corners[3] = PointOr(t, 9, v.corners[2]);
  return v;
}

InsertView InsertView::Of(const Object& e) {
  auto t = FindFields(e, kFields);
  InsertView v;
  v.block = TextOr(t[0], {});
  v.insert = PointOr(t, 1);
  v.scale = PointOr(t, 4, {1, 1, 1});
  v.rotation = RealOr(t[7], 0);
  v.columns = IntOr(t[8], 1);
  v.rows = IntOr(t[9], 1);
  v.column_spacing = RealOr(t[10], 0);
  v.row_spacing = RealOr(t[11], 0);
  // Only a value of exactly 1 counts; 2 or any other value leaves it false.
  v.attributes_follow = IntOr(t[12], 0) == 1;
  v.extrusion = PointOr(t, 13, {0, 0, 1});
  return v;
}

TextView TextView::Of(const Object& e) {
  const Kind kind = KindOf(e);
  // The array is sized for the longest list. TEXT leaves slots 16 to 18 null and ATTRIB leaves
  // slot 18 null, so tag, flags and prompt keep their empty defaults.
  std::array<const Tag*, kAttdefFields.size()> t{};
  if (kind == Kind::kAttdef) {
    t = FindFields(e, kAttdefFields);
  } else if (kind == Kind::kAttrib) {
    auto f = FindFields(e, kAttribFields);
    std::copy(f.begin(), f.end(), t.begin());
  } else {
    auto f = FindFields(e, kTextFields);
    std::copy(f.begin(), f.end(), t.begin());
  }
  TextView v;
  v.text = TextOr(t[0], {});
  v.style = t[1];
  v.insert = PointOr(t, 2);
  v.align_x = t[5];
  v.align_y = t[6];
  v.align_z = t[7];
  v.height = t[8];
  v.width_factor = t[9];
  v.rotation = RealOr(t[10], 0);
  v.oblique = RealOr(t[11], 0);
  v.generation = IntOr(t[12], 0);
  v.halign = IntOr(t[13], 0);
  v.thickness = RealOr(t[14], 0);
  // Slot kOwnFirst (15) holds TEXT's 73 or the attribute part's 74.
  v.valign = IntOr(t[kOwnFirst], 0);
  v.tag = TextOr(t[kOwnFirst + 1], {});
  v.flags = IntOr(t[kOwnFirst + 2], 0);
  v.prompt = TextOr(t[kOwnFirst + 3], {});
  return v;
}

}  // namespace vz::engine::model
