// The cell style of the table kinds (2010 and later files): read from its bits, and written
// as a cell style map's DXF tags.
#include "engine/dwg/kinds/cell_style_codec.h"

namespace vz::engine::dwg {

TableColour ReadTableColour(TagBuilder& o) {
  BitReader& in = o.in();
  TableColour c;
  c.index = in.BS();
  const auto word = static_cast<uint32_t>(in.BL());
  const int names = in.RC();
  if (names & 1) o.TV();
  if (names & 2) o.TV();
  switch (word >> 24) {
    case 0xC0: c.index = 256; break;
    case 0xC1: c.index = 0; break;
    case 0xC2: c.rgb = word & 0xFFFFFF; break;
    case 0xC3: c.index = static_cast<int>(word & 0xFF); break;
    case 0xC8: c.index = 257; break;  // no colour
    default: break;
  }
  return c;
}

namespace {

ContentFormat ReadContentFormat(TagBuilder& o) {
  BitReader& in = o.in();
  ContentFormat f;
  f.overrides = in.BL();
  f.property_flags = in.BL();
  f.value_type = in.BL();
  f.unit_type = in.BL();
  f.format = o.TV();
  f.rotation = in.BD();
  f.block_scale = in.BD();
  f.alignment = in.BL();
  f.colour = ReadTableColour(o);
  f.text_style = o.r().Handle();
  f.text_height = in.BD();
  return f;
}

}  // namespace

CellStyle ReadCellStyle(TagBuilder& o, bool named) {
  BitReader& in = o.in();
  CellStyle s;
  s.type = in.BL();
  s.data = in.BS();
  if (s.data) {
    s.overrides = in.BL();
    s.merge_flags = in.BL();
    s.background = ReadTableColour(o);
    s.layout = in.BL();
    s.content = ReadContentFormat(o);
    s.margin_flags = in.BS();
    if (s.margin_flags & 1)
      for (double& m : s.margins) m = in.BD();
    const int n = BoundedCount(in, in.BL(), 2);
    for (int i = 0; i < n && in.ok(); ++i) {
      CellBorder b;
      b.edges = in.BL();
      if (b.edges) {
        b.overrides = in.BL();
        b.type = in.BL();
        b.colour = ReadTableColour(o);
        b.lineweight = in.BL();
        b.linetype = o.r().Handle();
        b.invisible = in.BL();
        b.spacing = in.BD();
      }
      s.borders.push_back(b);
    }
  }
  if (named) {
    s.id = in.BL();
    s.style_class = in.BL();
    s.name = o.TV();
  }
  return s;
}

void CellStyleMapTags(TagBuilder& o, const CellStyle& s) {
  o.Str(300, "CELLSTYLE");
  o.Str(1, "TABLEFORMAT_BEGIN");
  o.Int(90, s.type);
  o.Int(170, s.data);
  if (s.data) {
    o.Int(91, s.overrides);
    o.Int(92, s.merge_flags);
    o.Int(62, s.background.index);
    o.Int(93, s.layout);
    const ContentFormat& f = s.content;
    o.Str(300, "CONTENTFORMAT");
    o.Str(1, "CONTENTFORMAT_BEGIN");
    o.Int(90, f.overrides);
    o.Int(91, f.property_flags);
    o.Int(92, f.value_type);
    o.Int(93, f.unit_type);
    o.Str(300, f.format);
    o.Real(40, f.rotation);
    o.Real(140, f.block_scale);
    o.Int(94, f.alignment);
    o.Int(62, f.colour.index);
    o.Handle(340, f.text_style);
    o.Real(144, f.text_height);
    o.Str(309, "CONTENTFORMAT_END");
    o.Int(171, s.margin_flags);
    if (s.margin_flags & 1) {
      o.Str(301, "MARGIN");
      o.Str(1, "CELLMARGIN_BEGIN");
      for (double m : s.margins) o.Real(40, m);
      o.Str(309, "CELLMARGIN_END");
    }
    o.Int(94, static_cast<int64_t>(s.borders.size()));
    for (const CellBorder& b : s.borders) {
      o.Int(95, b.edges);
      if (!b.edges) continue;
      o.Str(302, "GRIDFORMAT");
      o.Str(1, "GRIDFORMAT_BEGIN");
      o.Int(90, b.overrides);
      o.Int(91, b.type);
      o.Int(62, b.colour.index);
      o.Int(92, b.lineweight);
      o.Handle(340, b.linetype);
      o.Int(93, b.invisible);
      o.Real(40, b.spacing);
      o.Str(309, "GRIDFORMAT_END");
    }
  }
  o.Str(309, "TABLEFORMAT_END");
  o.Str(1, "CELLSTYLE_BEGIN");
  o.Int(90, s.id);
  o.Int(91, s.style_class);
  o.Str(300, s.name);
  o.Str(309, "CELLSTYLE_END");
}

}  // namespace vz::engine::dwg
