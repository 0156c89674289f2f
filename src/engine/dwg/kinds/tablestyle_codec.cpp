// TABLESTYLE: the table-wide settings and three row styles (data, title, header), each with
// its text, colours and six borders. Files before 2010 store the row styles as DXF has them;
// 2010 and later files store cell styles instead, which are read into the same row-style
// tags (DXF keeps the older form in every release).
// Reading (bits to DXF-shaped tags) and writing (tags back to bits) side by side.
#include <array>
#include <string>

#include "engine/dwg/kinds/cell_style_codec.h"
#include "engine/dwg/kinds/hook_writer.h"
#include "engine/dwg/kinds/kind_codecs.h"
#include "engine/dwg/kinds/tag_builder.h"
#include "engine/dwg/kinds/tag_sequence.h"

namespace vz::engine::dwg {

using R = Release;

namespace {

// The cell style edge (its flag) of each DXF border in DXF order: top, inside horizontal,
// bottom, left, inside vertical, right.
constexpr std::array<int, 6> kEdgeOfBorder = {1, 32, 4, 8, 16, 2};

void DecodeRowStylesBefore2010(TagBuilder& o) {
  BitReader& in = o.in();
  for (int row = 0; row < 3 && in.ok(); ++row) {
    o.NameOf(7, o.r().Handle());
    o.Real(140, in.BD());
    o.Int(170, in.BS());
    o.Int(62, ReadTableColour(o).index);
    o.Int(63, ReadTableColour(o).index);
    o.Int(283, in.B());
    // The borders come before the value format in the file, after it in DXF.
    std::array<int, 6> weight{}, visible{}, colour{};
    for (int i = 0; i < 6; ++i) {
      weight[i] = in.BS();
      visible[i] = in.B();
      colour[i] = ReadTableColour(o).index;
    }
    if (o.AtLeast(R::R2007)) {
      o.Int(90, in.BL());
      o.Int(91, in.BL());
      o.Str(1, o.TV());
    }
    for (int i = 0; i < 6; ++i) {
      o.Int(274 + i, weight[i]);
      o.Int(284 + i, visible[i]);
      o.Int(64 + i, colour[i]);
    }
  }
}

// A cell style as the row-style tags of DXF.
void RowStyleTags(TagBuilder& o, const CellStyle& s) {
  const ContentFormat& f = s.content;
  o.NameOf(7, f.text_style);
  o.Real(140, f.text_height);
  o.Int(170, f.alignment);
  o.Int(62, f.colour.index);
  const bool filled = s.background.index != 257;
  o.Int(63, filled ? s.background.index : 7);
  o.Int(283, filled ? 1 : 0);
  o.Int(90, f.value_type);
  o.Int(91, f.unit_type);
  o.Str(1, f.format);
  for (size_t i = 0; i < kEdgeOfBorder.size(); ++i) {
    CellBorder b;
    for (const CellBorder& have : s.borders)
      if (have.edges == kEdgeOfBorder[i]) b = have;
    o.Int(274 + static_cast<int>(i), b.lineweight);
    o.Int(284 + static_cast<int>(i), b.invisible ? 0 : 1);
    o.Int(64 + static_cast<int>(i), b.colour.index);
  }
}

void DecodeFrom2010(TagBuilder& o) {
  BitReader& in = o.in();
  o.Int(280, in.RC());
  o.Str(3, o.TV());
  in.BL();  // flags of their own (0 or 8), not the 71 of DXF, which is 0 in every file seen
  in.BL();  // the id the next custom cell style gets (101 on)
  o.r().Handle();
  const CellStyle table = ReadCellStyle(o, true);
  // Each cell style follows its id (and holds it again): title 1, header 2, data 3.
  const int n = BoundedCount(in, in.BL(), 10);
  std::array<CellStyle, 3> rows;  // in DXF order: data, title, header
  for (int i = 0; i < n && in.ok(); ++i) {
    const int32_t id = in.BL();
    CellStyle s = ReadCellStyle(o, true);
    if (id >= 1 && id <= 3) rows[static_cast<size_t>(id % 3)] = std::move(s);
  }
  o.Int(70, (table.content.overrides & 0x10000) || (table.merge_flags & 0x10000) ? 1 : 0);
  o.Int(71, 0);
  o.Real(40, table.margins[0]);
  o.Real(41, table.margins[1]);
  // Suppressed title and header rows: no field of the 2010 form is known to hold them (every
  // DXF table style of the corpus has 0).
  o.Int(280, 0);
  o.Int(281, 0);
  for (const CellStyle& s : rows) RowStyleTags(o, s);
}

}  // namespace

void DecodeTableStyle(TagBuilder& o) {
  Groups(o);
  o.Marker("AcDbTableStyle");
  if (o.AtLeast(R::R2010)) {
    DecodeFrom2010(o);
    return;
  }
  BitReader& in = o.in();
  o.Str(3, o.TV());
  o.Int(70, in.BS());
  o.Int(71, in.BS());
  o.Real(40, in.BD());
  o.Real(41, in.BD());
  o.Int(280, in.B());
  o.Int(281, in.B());
  DecodeRowStylesBefore2010(o);
}

// The form before 2010 (the writer's releases); tags read from a 2010 or later source carry
// a leading 280 (the form's version) that this form has no place for.
void write::EncodeTableStyle(RecordWriter& w) {
  Sequence s(w.tags());
  BitWriter& d = w.data();
  if (!s.SeekTo(100)) return;
  s.Skip();
  if (s.At(280)) s.Skip();
  w.Text(s.Text(3));
  d.BS(static_cast<int16_t>(s.Int(70)));
  d.BS(static_cast<int16_t>(s.Int(71)));
  d.BD(s.Real(40));
  d.BD(s.Real(41));
  d.B(s.Int(280) != 0);
  d.B(s.Int(281) != 0);
  // Colours in full in every release (index, colour word, no names).
  auto colour = [&](int code, int fallback) {
    WriteTableColour(d, static_cast<int>(s.Int(code, fallback)));
  };
  for (int row = 0; row < 3; ++row) {
    w.Ref(kHardPointer, w.ctx().Named("STYLE", s.At(7) ? s.Text(7) : "Standard"));
    d.BD(s.Real(140, 0.18));
    d.BS(static_cast<int16_t>(s.Int(170, 5)));
    colour(62, 0);
    colour(63, 7);
    d.B(s.Int(283) != 0);
    const int64_t type = s.Int(90, 512), unit = s.Int(91, 0);
    const std::string format = s.Text(1);
    for (int i = 0; i < 6; ++i) {
      d.BS(static_cast<int16_t>(s.Int(274 + i, -2)));
      d.B(s.Int(284 + i, 1) != 0);
      colour(64 + i, 0);
    }
    if (w.AtLeast(R::R2007)) {
      d.BL(static_cast<int32_t>(type));
      d.BL(static_cast<int32_t>(unit));
      w.Text(format);
    }
  }
}

}  // namespace vz::engine::dwg
