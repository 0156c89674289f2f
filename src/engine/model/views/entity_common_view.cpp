/*
 * Fills the view with the AcDbEntity tags that FindFields finds, in kFields order, kept as
 * pointers into the record.
 */
#include "engine/model/views/entity_common_view.h"

namespace vz::engine::model {

EntityCommonView EntityCommonView::Of(const Object& e) {
  std::array<const Tag*, kFields.size()> t;
  FindFields(e, kFields, t);
  EntityCommonView v;
  v.layer = t[0];
  v.linetype = t[1];
  v.color = t[2];
  v.true_color = t[3];
  v.lineweight = t[4];
  v.linetype_scale = t[5];
  v.invisible = t[6];
  v.paper_space = t[7];
  return v;
}

}  // namespace vz::engine::model
