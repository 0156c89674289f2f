/*
 * Bounds grows a box by every recorded loop point and text origin; clip items are skipped, so clip
 * areas never enlarge it.
 */
#include "engine/render/recording_canvas.h"

namespace vz::engine::render {

Box RecordingCanvas::Bounds() const {
  Box b;
  for (const Recorded& r : items) {
    if (r.kind == Recorded::Kind::Text) b.Add(r.text.origin);
    if (r.kind == Recorded::Kind::PushClip || r.kind == Recorded::Kind::PopClip) continue;
    for (const Loop& l : r.loops)
      for (Pt p : l) b.Add(p);
  }
  return b;
}

}  // namespace vz::engine::render
