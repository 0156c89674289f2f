// The cell style of the table kinds (2010 and later files): read from its bits, and written
// as a cell style map's DXF tags.
#include "engine/dwg/kinds/cell_style_codec.h"

#include "engine/dwg/kinds/hook_writer.h"
#include "engine/dwg/write/colour_encoding.h"

namespace vz::engine::dwg {

// The BS index is read first and then overridden by the method byte of the BL word. For example,
// 0xC3000005 gives index 5 whatever the BS held, 0xC0 gives 256 and 0xC8 gives 257. A true colour
// (0xC2) keeps the BS index and stores the low 24 bits in rgb. Each name flag bit that is set
// means a text follows, which is read and dropped.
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
  // The text style comes from the handle stream while the other fields come from the data stream,
  // so the two streams advance together.
  f.text_style = o.r().Handle();
  f.text_height = in.BD();
  return f;
}

}  // namespace

// When data is 0, only the type is read, plus the id, class and name when named is set.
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
    // The border count read from the stream is passed through BoundedCount before it drives the
    // loop, and the loop also stops as soon as the reader fails.
    const int n = BoundedCount(in, in.BL(), 2);
    for (int i = 0; i < n && in.ok(); ++i) {
      CellBorder b;
      b.edges = in.BL();
      // A border whose edges word is 0 has no further fields. It is still pushed with default
      // values, so each border read gets an entry.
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

// Writes the tags in the same order that WriteCellStyle reads them back. Each nested part is
// framed by a 1 "..._BEGIN" tag and a 309 "..._END" tag, and only a colour's index is written.
void CellStyleMapTags(TagBuilder& o, const CellStyle& s) {
  o.Str(300, "CELLSTYLE");
  o.Str(1, "TABLEFORMAT_BEGIN");
  o.Int(90, s.type);
  o.Int(170, s.data);
  if (s.data) {
    o.Int(91, s.overrides);
    o.Int(92, s.merge_flags);
    // Only the index is written, so a true colour's rgb is dropped from the DXF form.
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
    // This count equals the number of borders ReadCellStyle pushed, including those with zero
    // edges.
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

// Index 257 stands for no colour and is written as BS 0 with word 0xC8000000. Any other index goes
// through CmcWord. The trailing RC 0 sets no name flags, so no names follow.
void write::WriteTableColour(BitWriter& d, int index) {
  const bool none = index == 257;
  d.BS(static_cast<int16_t>(none ? 0 : index));
  d.BL(static_cast<int32_t>(none ? 0xC8000000u : CmcWord(index, std::nullopt)));
  d.RC(0);
}

// Consumes a tag sequence in the order CellStyleMapTags produces it. The marker tags are optional
// here. A field's default applies when its tag is absent: the background colour defaults to 257,
// the content and border colours to 0, and the block scale to 1.
void write::WriteCellStyle(RecordWriter& w, Sequence& s) {
  BitWriter& d = w.data();
  auto bl = [&](int code) { d.BL(static_cast<int32_t>(s.Int(code))); };
  auto ref = [&](int code) {
    // A handle the context does not write becomes a null reference, 0.
    const uint64_t h = model::ParseHandle(s.Text(code));
    w.Ref(kHardPointer, w.ctx().Writes(h) ? h : 0);
  };
  // Skips a marker tag (300 CELLSTYLE, 1 TABLEFORMAT_BEGIN, 309 ..._END) when it stands here.
  auto marker = [&](int code, std::string_view text) {
    // The tag is skipped only when both its code and its text match, so a data tag with the same
    // code is left for the next read.
    if (s.At(code) && s.Peek().text == text) s.Skip();
  };
  marker(300, "CELLSTYLE");
  marker(1, "TABLEFORMAT_BEGIN");
  bl(90);
  const int64_t data = s.Int(170);
  d.BS(static_cast<int16_t>(data));
  if (data) {
    bl(91);
    bl(92);
    WriteTableColour(d, static_cast<int>(s.Int(62, 257)));
    bl(93);
    marker(300, "CONTENTFORMAT");
    marker(1, "CONTENTFORMAT_BEGIN");
    for (int code : {90, 91, 92, 93}) bl(code);
    w.Text(s.Text(300));
    d.BD(s.Real(40));
    d.BD(s.Real(140, 1));
    bl(94);
    WriteTableColour(d, static_cast<int>(s.Int(62, 0)));
    ref(340);
    d.BD(s.Real(144));
    marker(309, "CONTENTFORMAT_END");
    const int64_t margins = s.Int(171);
    d.BS(static_cast<int16_t>(margins));
    if (margins & 1) {
      marker(301, "MARGIN");
      marker(1, "CELLMARGIN_BEGIN");
      // Six reals are taken from successive 40 tags.
      for (int i = 0; i < 6; ++i) d.BD(s.Real(40));
      marker(309, "CELLMARGIN_END");
    }
    const int64_t borders = s.Int(94);
    d.BL(static_cast<int32_t>(borders));
    // Each border expects a 95 tag. When that tag gives 0 edges, no grid format follows for that
    // border.
    for (int64_t i = 0; i < borders; ++i) {
      const int64_t edges = s.Int(95);
      d.BL(static_cast<int32_t>(edges));
      if (!edges) continue;
      marker(302, "GRIDFORMAT");
      marker(1, "GRIDFORMAT_BEGIN");
      bl(90);
      bl(91);
      WriteTableColour(d, static_cast<int>(s.Int(62, 0)));
      bl(92);
      ref(340);
      bl(93);
      d.BD(s.Real(40));
      marker(309, "GRIDFORMAT_END");
    }
  }
  // The id, class and name are always written here, after the table format.
  marker(309, "TABLEFORMAT_END");
  marker(1, "CELLSTYLE_BEGIN");
  bl(90);
  bl(91);
  w.Text(s.Text(300));
  marker(309, "CELLSTYLE_END");
}

}  // namespace vz::engine::dwg
