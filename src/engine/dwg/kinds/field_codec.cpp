// FIELD (a field's code, children, cached value and its keyed values) and FIELDLIST (the
// drawing's fields).
// Reading (bits to DXF-shaped tags) and writing (tags back to bits) side by side.
#include <string>
#include <string_view>
#include <vector>

#include "engine/dwg/kinds/hook_writer.h"
#include "engine/dwg/text_codec.h"
#include "engine/dwg/kinds/kind_codecs.h"
#include "engine/dwg/kinds/tag_builder.h"
#include "engine/dwg/kinds/tag_sequence.h"
#include "engine/dwg/kinds/value_codec.h"

namespace vz::engine::dwg {

using R = Release;

void DecodeField(TagBuilder& o) {
  BitReader& in = o.in();
  Groups(o);
  o.Marker("AcDbField");
  o.Str(1, o.TV());
  LongText(o, 2, 3, o.TV());
  const int children = BoundedCount(in, in.BL(), 0);
  o.Int(90, children);
  for (int i = 0; i < children && o.r().ok(); ++i) o.Handle(360, o.r().Handle());
  const int objects = BoundedCount(in, in.BL(), 0);
  o.Int(97, objects);
  for (int i = 0; i < objects && o.r().ok(); ++i) o.Handle(331, o.r().Handle());
  if (!o.AtLeast(R::R2007)) o.Str(4, o.TV());
  for (int code : {91, 92, 94, 95, 96}) o.Int(code, in.BL());
  o.Str(300, o.TV());
  // The file holds the field's own value before its keyed values; DXF after them, under 7.
  const size_t value_at = o.d().object.tags.size();
  ReadValue(o);
  std::vector<model::Tag> value(o.d().object.tags.begin() + static_cast<ptrdiff_t>(value_at),
                                o.d().object.tags.end());
  o.d().object.tags.resize(value_at);
  const std::string text = o.TV();
  const int32_t length = in.BL();
  const int keyed = BoundedCount(in, in.BL(), 6);
  o.Int(93, keyed);
  for (int i = 0; i < keyed && in.ok() && !o.d().unsupported; ++i) {
    o.Str(6, o.TV());
    ReadValue(o);
  }
  o.Str(7, "ACFD_FIELD_VALUE");
  for (model::Tag& t : value) o.d().object.tags.push_back(std::move(t));
  LongText(o, 301, 9, text);
  o.Int(98, length);
}

void write::EncodeField(RecordWriter& w) {
  Sequence s(w.tags());
  BitWriter& d = w.data();
  if (!s.SeekTo(100)) return;
  s.Skip();
  w.Text(s.Text(1));
  std::string code = s.Text(2);
  while (s.At(3)) code += s.Text(3);
  w.Text(code);
  s.Int(90);
  std::vector<uint64_t> children, objects;
  while (s.At(360)) children.push_back(model::ParseHandle(s.Text(360)));
  s.Int(97);
  while (s.At(331)) objects.push_back(model::ParseHandle(s.Text(331)));
  auto written = [&](std::vector<uint64_t>& v) {
    std::erase_if(v, [&](uint64_t h) { return !w.ctx().Writes(h); });
  };
  written(children);
  written(objects);
  d.BL(static_cast<int32_t>(children.size()));
  for (uint64_t h : children) w.Ref(kHardOwner, h);
  d.BL(static_cast<int32_t>(objects.size()));
  for (uint64_t h : objects) w.Ref(kSoftPointer, h);
  const std::string format = s.Text(4);
  if (!w.AtLeast(R::R2007)) w.Text(format);
  for (int code : {91, 92, 94, 95, 96}) d.BL(static_cast<int32_t>(s.Int(code)));
  w.Text(s.Text(300));
  // Keyed values come before the field's own value in DXF, after it in the file: the tags
  // are walked twice, once from the field's value on (after 7, a code no value uses), once
  // for the keyed values.
  const int64_t keyed = s.Int(93);
  Sequence find = s;
  if (find.SeekTo(7)) {
    find.Skip();
    WriteValue(w, find);
  } else {
    if (w.AtLeast(R::R2007)) d.BL(1);
    d.BL(0);  // unknown type
    if (w.AtLeast(R::R2007)) {
      d.BL(0);
      w.Text("");
      w.Text("");
    }
  }
  std::string text = find.Text(301);
  while (find.At(9)) text += find.Text(9);
  w.Text(text);
  d.BL(static_cast<int32_t>(find.Int(98, static_cast<int64_t>(text.size()))));
  d.BL(static_cast<int32_t>(keyed));
  for (int64_t i = 0; i < keyed && s.At(6); ++i) {
    w.Text(s.Text(6));
    WriteValue(w, s);
  }
}

void DecodeFieldList(TagBuilder& o) {
  BitReader& in = o.in();
  Groups(o);
  o.Marker("AcDbIdSet");
  const int n = BoundedCount(in, in.BL(), 0);
  in.B();
  o.Int(90, n);
  for (int i = 0; i < n && o.r().ok(); ++i) o.Handle(330, o.r().Handle());
  o.Marker("AcDbFieldList");
}

void write::EncodeFieldList(RecordWriter& w) {
  Sequence s(w.tags());
  std::vector<uint64_t> fields;
  if (s.SeekTo(90)) s.Skip();
  while (s.SeekTo(330)) {
    const uint64_t h = model::ParseHandle(s.Text(330));
    if (w.ctx().Writes(h)) fields.push_back(h);
  }
  w.data().BL(static_cast<int32_t>(fields.size()));
  w.data().B(false);
  for (uint64_t h : fields) w.Ref(kSoftPointer, h);
}

}  // namespace vz::engine::dwg
