// OLE2FRAME: an embedded or linked OLE object. The record holds its version (70), from R2000
// its space (72: 0 model, 1 paper), the object's data (kept whole, in 310 tags as DXF holds
// it) and from R2000 a byte more (73). The object's type (71: 1 link, 2 embedded, 3 static) has
// no field of its own: DXF gives it the version's value (so do the files we compared with and
// the reference's example). The data start with a header of their own: two bytes, then the
// frame's four corners (upper left, upper right, lower right, lower left) as three raw doubles
// each; DXF gives the upper left and lower right corners as 10 and 11.
// Reading (bits to DXF-shaped tags) and writing (tags back to bits) side by side.
#include <cstring>
#include <string>
#include <vector>

#include "engine/dwg/kinds/hook_writer.h"
#include "engine/dwg/write/record_writer.h"
#include "engine/dwg/kinds/kind_codecs.h"
#include "engine/dwg/kinds/tag_builder.h"
#include "engine/model/ole_frame.h"

namespace vz::engine::dwg {

using model::Tag;
using R = Release;

void DecodeOle2Frame(TagBuilder& o) {
  BitReader& in = o.in();
  o.Marker("AcDbOle2Frame");
  const int version = in.BS();
  const int mode = o.AtLeast(R::R2000) ? in.BS() : 0;
  const int32_t size = in.BL();
  if (size < 0 || static_cast<uint64_t>(size) > in.bits_left() / 8) {
    in.Fail("OLE data size out of range");
    return;
  }
  const std::vector<uint8_t> data = in.RawBytes(static_cast<uint64_t>(size));
  const int last = o.AtLeast(R::R2000) ? in.RC() : 0;
  const model::OleFrameHeader head = model::ReadOleFrameHeader(data);
  o.Int(70, version);
  o.Str(3, "OLE");
  o.P3(10, {head.upper_left.x, head.upper_left.y, head.upper_left.z});
  o.P3(11, {head.lower_right.x, head.lower_right.y, head.lower_right.z});
  o.Int(71, version);
  o.Int(72, o.AtLeast(R::R2000) ? mode : (o.d().common.entity_mode == 1 ? 1 : 0));
  if (o.AtLeast(R::R2000)) o.Int(73, last);
  o.Int(90, size);
  for (Tag& t : model::OleDataTags(data)) o.d().object.tags.push_back(std::move(t));
  o.Str(1, "OLE");
}

void write::EncodeOle2Frame(RecordWriter& w) {
  BitWriter& d = w.data();
  const model::Object& o = w.object();
  const std::vector<uint8_t> data = model::OleData(o);
  d.BS(static_cast<int16_t>(o.Int(70, 2)));
  if (w.AtLeast(R::R2000)) d.BS(static_cast<int16_t>(o.Int(72, 0)));
  d.BL(static_cast<int32_t>(data.size()));
  d.RawBytes(data);
  if (w.AtLeast(R::R2000)) d.RC(static_cast<uint8_t>(o.Int(73, 1)));
}

}  // namespace vz::engine::dwg
