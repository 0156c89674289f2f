// OLE2FRAME: the frame of the OLE object, from the four corners its data start with (else the
// two corners DXF gives). The object's own picture is not drawn.
#include <vector>

#include "engine/model/ole_frame.h"
#include "engine/render/drawer.h"

namespace vz::engine::render {

void Drawer::DrawOle2Frame(const model::Object& e, const Props& p) {
  const model::OleFrameHeader h = model::ReadOleFrameHeader(model::OleData(e));
  std::vector<Pt> frame;
  if (h.ok) {
    for (const model::Vec3& c : {h.upper_left, h.upper_right, h.lower_right, h.lower_left})
      frame.push_back({c.x, c.y});
  } else {
    const double x0 = e.Real(10), y0 = e.Real(20), x1 = e.Real(11), y1 = e.Real(21);
    frame = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  }
  Stroke(frame, true, p, {});
}

}  // namespace vz::engine::render
