/*
 * Fills ViewportView and LayoutView from one record by looking up every kFields entry with
 * FindFields, then converting each found tag or keeping the given default when it is absent. Text
 * and Tag pointers point into the record.
 */
#include "engine/model/views/layout_views.h"

namespace vz::engine::model {

ViewportView ViewportView::Of(const Object& e) {
  auto t = FindFields(e, kFields);
  ViewportView v;
  // The centre comes from slots 0 to 2, where 10, 20 and 30 stand in kFields.
  v.center = PointOr(t, 0);
  v.width = RealOr(t[3], 0);
  v.height = RealOr(t[4], 0);
  // Status and id stay as tag pointers, so a caller can tell an absent field (null) from a 0.
  v.status = t[5];
  v.id = t[6];
  v.view_center_x = RealOr(t[7], 0);
  v.view_center_y = RealOr(t[8], 0);
  v.target_x = RealOr(t[9], 0);
  v.target_y = RealOr(t[10], 0);
  v.view_height = RealOr(t[11], 0);
  v.flags = IntOr(t[12], 0);
  return v;
}

LayoutView LayoutView::Of(const Object& o) {
  auto t = FindFields(o, kFields);
  LayoutView v;
  v.plot.page_setup = TextOr(t[0], {});
  v.plot.device = TextOr(t[1], {});
  v.plot.media = TextOr(t[2], {});
  v.plot.paper_width = RealOr(t[3], 0);
  v.plot.paper_height = RealOr(t[4], 0);
  v.plot.flags = IntOr(t[5], 0);
  v.plot.plot_type = IntOr(t[6], 0);
  v.plot.standard_scale = IntOr(t[7], 0);
  v.plot.shade_plot_mode = IntOr(t[8], 0);
  v.layout.name = TextOr(t[9], {});
  v.layout.flags = IntOr(t[10], 0);
  v.layout.tab_order = IntOr(t[11], 0);
  v.layout.ucs_type = IntOr(t[12], 0);
  // Looked up in the layout part alone, so the 330 of a reactor or owner elsewhere is never taken.
  v.layout.block_record = o.FindIn(kBlockRecord.code, kBlockRecord.subclass);
  return v;
}

}  // namespace vz::engine::model
