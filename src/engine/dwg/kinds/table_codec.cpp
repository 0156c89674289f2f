// ACAD_TABLE in the form files up to 2007 store it: the block reference it is drawn as, then
// its own rows, columns and cells (type, merging, text or block, per-cell overrides of
// alignment, colours, text and borders; from 2007 a value per cell), the table-wide
// overrides and the border overrides of its title, header and data rows.
// Reading (bits to DXF-shaped tags) and writing (tags back to bits) side by side. Later files
// hold the table through its table content; that form is not decoded here.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/dwg/kinds/cell_style_codec.h"
#include "engine/dwg/kinds/hook_codecs.h"
#include "engine/dwg/kinds/hook_writer.h"
#include "engine/dwg/kinds/kind_codecs.h"
#include "engine/dwg/kinds/tag_builder.h"
#include "engine/dwg/kinds/tag_sequence.h"
#include "engine/dwg/kinds/value_codec.h"
#include "engine/dwg/text_codec.h"

namespace vz::engine::dwg {

using R = Release;

namespace {

// A cell edge's overrides: the flag bits of its colour, lineweight and visibility and the
// DXF codes they go under. The file holds them top, right, bottom, left; DXF right,
// bottom, left, top, each lineweight before colour, and no visibility (the file's values
// stay in the cell's own record of them).
struct Edge {
  int32_t colour_bit, weight_bit, visible_bit;
  int colour_code, weight_code, visible_code;
};
constexpr std::array<Edge, 4> kEdges = {{
    {0x40, 0x400, 0x4000, 69, 279, 289},     // top
    {0x80, 0x800, 0x8000, 65, 275, 285},     // right
    {0x100, 0x1000, 0x10000, 66, 276, 286},  // bottom
    {0x200, 0x2000, 0x20000, 68, 278, 288},  // left
}};
constexpr std::array<int, 4> kDxfEdgeOrder = {1, 2, 3, 0};

// Cell override bits of the content.
enum CellBit : int32_t {
  kAlignment = 0x1,
  kFillNone = 0x2,
  kBackground = 0x4,
  kContentColour = 0x8,
  kTextStyle = 0x10,
  kTextHeight = 0x20,
};

// The table-wide overrides: per bit its DXF code and how it is stored, in file order.
enum class Stored { kB, kBS, kBD, kColour, kStyle };
struct TableOverride {
  int32_t bit;
  int code;
  Stored stored;
};
constexpr std::array<TableOverride, 22> kTableOverrides = {{
    {0x1, 280, Stored::kB},          {0x4, 70, Stored::kBS},
    {0x8, 40, Stored::kBD},          {0x10, 41, Stored::kBD},
    {0x20, 64, Stored::kColour},     {0x40, 64, Stored::kColour},
    {0x80, 64, Stored::kColour},     {0x100, 283, Stored::kB},
    {0x200, 283, Stored::kB},        {0x400, 283, Stored::kB},
    {0x800, 63, Stored::kColour},    {0x1000, 63, Stored::kColour},
    {0x2000, 63, Stored::kColour},   {0x4000, 170, Stored::kBS},
    {0x8000, 170, Stored::kBS},      {0x10000, 170, Stored::kBS},
    {0x20000, 7, Stored::kStyle},    {0x40000, 7, Stored::kStyle},
    {0x80000, 7, Stored::kStyle},    {0x100000, 140, Stored::kBD},
    {0x200000, 140, Stored::kBD},    {0x400000, 140, Stored::kBD},
}};
// The borders of each row type (title, header, data), in file order: horizontal top,
// inside and bottom, vertical left, inside and right; their colour codes (lineweights go
// under 274 on, visibility under 284 on).
constexpr std::array<int, 6> kBorderColourCodes = {64, 65, 66, 63, 68, 69};

// A table-wide override value as read, kept until its place in DXF order.
struct Held {
  int code;
  Stored stored;
  int64_t integer = 0;
  double real = 0;
};

void Emit(TagBuilder& o, const Held& h) {
  switch (h.stored) {
    case Stored::kBD: o.Real(h.code, h.real); break;
    case Stored::kStyle: o.NameOf(h.code, static_cast<uint64_t>(h.integer)); break;
    default: o.Int(h.code, h.integer); break;
  }
}

// One cell's overrides as read (file order), emitted in DXF order.
struct CellOverrides {
  int32_t flags = 0;
  int virtual_edges = 0;
  int alignment = 0, fill_none = 0, background = 0, content = 0;
  uint64_t style = 0;
  double height = 0;
  std::array<int, 4> colour{}, weight{}, visible{};
};

CellOverrides ReadCellOverrides(TagBuilder& o) {
  BitReader& in = o.in();
  CellOverrides c;
  if (!in.B()) return c;
  c.flags = in.BL();
  c.virtual_edges = in.RC();
  if (c.flags & kAlignment) c.alignment = in.BS();
  if (c.flags & kFillNone) c.fill_none = in.B();
  if (c.flags & kBackground) c.background = ReadTableColour(o).index;
  if (c.flags & kContentColour) c.content = ReadTableColour(o).index;
  if (c.flags & kTextStyle) c.style = o.r().Handle();
  if (c.flags & kTextHeight) c.height = in.BD();
  for (size_t e = 0; e < kEdges.size(); ++e) {
    if (c.flags & kEdges[e].colour_bit) c.colour[e] = ReadTableColour(o).index;
    if (c.flags & kEdges[e].weight_bit) c.weight[e] = in.BS();
    if (c.flags & kEdges[e].visible_bit) c.visible[e] = in.BS();
  }
  return c;
}

void CellOverrideTags(TagBuilder& o, const CellOverrides& c) {
  if (c.flags & kAlignment) o.Int(170, c.alignment);
  if (c.flags & kBackground) o.Int(63, c.background);
  if (c.flags & kContentColour) o.Int(64, c.content);
  if (c.flags & kFillNone) o.Int(283, c.fill_none);
  if (c.flags & kTextStyle) o.NameOf(7, c.style);
  if (c.flags & kTextHeight) o.Real(140, c.height);
  for (int e : kDxfEdgeOrder) {
    const Edge& x = kEdges[static_cast<size_t>(e)];
    if (c.flags & x.weight_bit) o.Int(x.weight_code, c.weight[static_cast<size_t>(e)]);
    if (c.flags & x.colour_bit) o.Int(x.colour_code, c.colour[static_cast<size_t>(e)]);
  }
}

// A cell text as DXF holds it: 250-character pieces under 2, the last part under `last`.
void CellText(TagBuilder& o, const std::string& text, int last) {
  constexpr size_t kPiece = 250;
  size_t at = 0;
  for (; text.size() - at > kPiece; at += kPiece) o.Str(2, text.substr(at, kPiece));
  o.Str(last, text.substr(at));
}

void ReadCell(TagBuilder& o) {
  BitReader& in = o.in();
  const int type = in.BS();
  o.Int(171, type);
  o.Int(172, in.RC());
  o.Int(173, in.B());
  o.Int(174, in.B());
  o.Int(175, in.BL());
  o.Int(176, in.BL());
  const double rotation = in.BD();
  // The cell's content comes before its overrides in the file, after its override flags
  // and rotation in DXF: its tags are built aside and moved behind them.
  auto& tags = o.d().object.tags;
  const size_t flags_at = tags.size();
  if (type == 2) {
    o.Handle(340, o.r().Handle());
    o.Real(144, in.BD());
    int count = 0;
    if (in.B()) count = BoundedCount(in, in.BS(), 3);
    o.Int(179, count);
    for (int i = 0; i < count && in.ok(); ++i) {
      in.BS();  // the definition's index (1 on), which DXF does not keep
      o.Handle(331, o.r().Handle());
      o.Str(300, o.TV());
    }
  } else {
    const uint64_t field = o.r().Handle();
    if (field) o.Handle(344, field);
    if (!field && !o.AtLeast(R::R2007)) CellText(o, o.TV(), 1);
  }
  std::vector<model::Tag> content(tags.begin() + static_cast<ptrdiff_t>(flags_at), tags.end());
  tags.resize(flags_at);
  const CellOverrides c = ReadCellOverrides(o);
  // Before 2007 DXF keeps the override flags in a 16-bit code: the bits above (visibility of
  // the bottom and left edges, which their own tags show) do not fit.
  if (o.AtLeast(R::R2007))
    o.Int(91, c.flags);
  else
    o.Int(177, static_cast<int16_t>(c.flags & 0xFFFF));
  o.Int(178, c.virtual_edges);
  o.Real(145, rotation);
  for (model::Tag& t : content) tags.push_back(std::move(t));
  CellOverrideTags(o, c);
  if (o.AtLeast(R::R2007)) {
    o.Int(92, in.BL());
    o.Str(301, "CELL_VALUE");
    ReadValue(o);
  }
}

// The table-wide and border overrides that follow the cells, kept for their place in DXF
// (after the override flags 93 to 96).
struct TableTail {
  int32_t flags = 0, colours = 0, weights = 0, visibility = 0;
  std::vector<Held> held;
};

// The position in DXF of the value of override bit `bit` (0 on) of a row-type group: the
// file stores title, header, data; DXF data, title, header (as table styles do).
int DxfRank(int bit, int first_group_bit, int group_size) {
  if (bit < first_group_bit) return bit;
  const int k = bit - first_group_bit, row = k / group_size, at = k % group_size;
  return first_group_bit + ((row + 1) % 3) * group_size + at;
}

// The position in DXF of table override `i` of kTableOverrides: the first four stand alone,
// then groups of one value per row type.
int TableRank(size_t i) {
  if (i < 4) return static_cast<int>(i);
  const int k = static_cast<int>(i) - 4;
  return 4 + (k / 3) * 3 + (k % 3 + 1) % 3;
}

TableTail ReadTableTail(TagBuilder& o) {
  BitReader& in = o.in();
  TableTail t;
  // Values by their place in DXF.
  std::vector<std::pair<int, Held>> table, colours, weights, visibility;
  if (in.B()) {
    t.flags = in.BL();
    for (size_t i = 0; i < kTableOverrides.size(); ++i) {
      const TableOverride& x = kTableOverrides[i];
      if (!(t.flags & x.bit)) continue;
      Held h{x.code, x.stored};
      switch (x.stored) {
        case Stored::kB: h.integer = in.B(); break;
        case Stored::kBS: h.integer = in.BS(); break;
        case Stored::kBD: h.real = in.BD(); break;
        case Stored::kColour: h.integer = ReadTableColour(o).index; break;
        case Stored::kStyle: h.integer = static_cast<int64_t>(o.r().Handle()); break;
      }
      table.emplace_back(TableRank(i), h);
    }
  }
  auto borders = [&](int32_t& mask, std::vector<std::pair<int, Held>>& out, int first_code,
                     bool colour) {
    if (!in.B()) return;
    mask = in.BL();
    for (int bit = 0; bit < 18 && in.ok(); ++bit) {
      if (!(mask & (1 << bit))) continue;
      const int code = colour ? kBorderColourCodes[static_cast<size_t>(bit % 6)]
                              : first_code + bit % 6;
      Held h{code, Stored::kBS};
      h.integer = colour ? ReadTableColour(o).index : in.BS();
      out.emplace_back(DxfRank(bit, 0, 6), h);
    }
  };
  borders(t.colours, colours, 0, true);
  borders(t.weights, weights, 274, false);
  borders(t.visibility, visibility, 284, false);
  for (auto* list : {&table, &colours, &weights, &visibility}) {
    std::stable_sort(list->begin(), list->end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [rank, h] : *list) t.held.push_back(h);
  }
  return t;
}

}  // namespace

void DecodeTable(TagBuilder& o) {
  BitReader& in = o.in();
  // Files of 2010 and later hold the table through its table content.
  if (o.AtLeast(R::R2010)) {
    o.d().unsupported = true;
    return;
  }
  o.Marker("AcDbBlockReference");
  const Point3 at = in.BD3();
  const size_t name_at = o.d().object.tags.size();
  o.P3(10, at);
  DecodeInsertScale(o, DwgField{Bits::kHook, 41});
  const double rotation = in.BD();
  const Point3 normal = in.BD3();
  if (rotation != 0.0) o.Real(50, rotation * 180.0 / 3.14159265358979323846);
  if (normal.x != 0.0 || normal.y != 0.0 || normal.z != 1.0) o.P3(210, normal);
  // Attributes of the block reference: tables hold none; a table with them is left as it is.
  if (in.B()) {
    o.d().unsupported = true;
    return;
  }
  // (the count of owned attributes follows only when there are attributes)
  const uint64_t block = o.r().Handle();
  {
    // The block name comes first in DXF.
    auto& tags = o.d().object.tags;
    std::vector<model::Tag> point(tags.begin() + static_cast<ptrdiff_t>(name_at), tags.end());
    tags.resize(name_at);
    o.NameOf(2, block);
    for (model::Tag& t : point) tags.push_back(std::move(t));
  }
  o.Marker("AcDbTable");
  o.Handle(342, o.r().Handle());
  o.Handle(343, block);
  const int flags = in.BS();
  o.P3(11, in.BD3());
  o.Int(90, flags);
  const int columns = BoundedCount(in, in.BL(), 2);
  const int rows = BoundedCount(in, in.BL(), 2);
  o.Int(91, rows);
  o.Int(92, columns);
  std::vector<double> widths, heights;
  for (int i = 0; i < columns && in.ok(); ++i) widths.push_back(in.BD());
  for (int i = 0; i < rows && in.ok(); ++i) heights.push_back(in.BD());
  // Cells take at least 20 bits each.
  const int64_t cells = static_cast<int64_t>(rows) * columns;
  if (cells * 20 > static_cast<int64_t>(in.bits_left())) {
    in.Fail("table cell count out of range");
    return;
  }
  auto& tags = o.d().object.tags;
  const size_t flags_at = tags.size();
  for (double h : heights) o.Real(141, h);
  for (double w : widths) o.Real(142, w);
  auto& names = o.d().name_refs;
  const size_t names_before = names.size();
  for (int64_t i = 0; i < cells && in.ok(); ++i) ReadCell(o);
  const size_t names_after = names.size();
  const TableTail tail = ReadTableTail(o);
  std::vector<model::Tag> rest(tags.begin() + static_cast<ptrdiff_t>(flags_at), tags.end());
  tags.resize(flags_at);
  o.Int(93, tail.flags);
  o.Int(94, tail.colours);
  o.Int(95, tail.weights);
  o.Int(96, tail.visibility);
  for (const Held& h : tail.held) Emit(o, h);
  // The cells' style names move with their tags.
  for (size_t i = names_before; i < names_after; ++i) names[i].first += tags.size() - flags_at;
  for (model::Tag& t : rest) tags.push_back(std::move(t));
}

namespace write {
namespace {

uint64_t Written(RecordWriter& w, const std::string& handle) {
  const uint64_t h = model::ParseHandle(handle);
  return w.ctx().Writes(h) ? h : 0;
}

// The tags of a value block (from 301 CELL_VALUE to 304 ACVALUE_END), `s` after its 301;
// its display text (302, else its string data under 1 and 2) is returned.
std::string ValueText(Sequence s) {
  std::string data, shown;
  while (!s.Done() && !s.At(304)) {
    if (s.At(1) || s.At(2)) {
      data += s.Peek().text;
    } else if (s.At(302)) {
      shown = s.Peek().text;
    }
    s.Skip();
  }
  return shown.empty() ? data : shown;
}

// A text cell's value where the tags hold only its text (a table of the older form written
// as 2007): a string, or no value when empty.
void WriteTextValue(RecordWriter& w, const std::string& text) {
  BitWriter& d = w.data();
  if (text.empty()) {
    d.BL(7);  // general, no data
    d.BL(0);
  } else {
    d.BL(6);
    d.BL(4);  // string: byte count and UTF-16 units with a terminating zero
    std::vector<uint8_t> bytes;
    for (uint16_t u : Utf8ToUtf16(text)) {
      bytes.push_back(static_cast<uint8_t>(u & 0xFF));
      bytes.push_back(static_cast<uint8_t>(u >> 8));
    }
    bytes.insert(bytes.end(), {0, 0});
    d.BL(static_cast<int32_t>(bytes.size()));
    d.RawBytes(bytes);
  }
  d.BL(0);
  w.Text("");
  w.Text(text);
}

void WriteCell(RecordWriter& w, Sequence& s) {
  BitWriter& d = w.data();
  const int64_t type = s.Int(171, 1);
  d.BS(static_cast<int16_t>(type));
  d.RC(static_cast<uint8_t>(s.Int(172)));
  d.B(s.Int(173) != 0);
  d.B(s.Int(174) != 0);
  d.BL(static_cast<int32_t>(s.Int(175, 1)));
  d.BL(static_cast<int32_t>(s.Int(176, 1)));
  int32_t flags = 0;
  if (s.At(177))
    flags = static_cast<int32_t>(s.Int(177) & 0xFFFF);
  else
    flags = static_cast<int32_t>(s.Int(91));
  const int virtual_edges = static_cast<int>(s.Int(178));
  d.BD(s.Real(145));
  std::string text;
  if (type == 2) {
    w.Ref(kHardPointer, Written(w, s.Text(340)));
    d.BD(s.Real(144, 1));
    const int64_t count = s.Int(179);
    d.B(count > 0);
    if (count > 0) d.BS(static_cast<int16_t>(count));
    for (int64_t i = 0; i < count; ++i) {
      d.BS(static_cast<int16_t>(i + 1));
      w.Ref(kSoftPointer, Written(w, s.Text(331)));
      w.Text(s.Text(300));
    }
  } else {
    const uint64_t field = s.At(344) ? Written(w, s.Text(344)) : 0;
    while (s.At(2)) text += s.Text(2);
    if (s.At(1)) text += s.Text(1);
    w.Ref(kHardPointer, field);
    if (!field && !w.AtLeast(R::R2007)) {
      // A cell of the 2007 form keeps its text in its value, after the overrides.
      if (text.empty()) {
        Sequence ahead = s;
        while (!ahead.Done() && !ahead.At(301) && !ahead.At(171)) ahead.Skip();
        if (ahead.At(301)) {
          ahead.Skip();
          text = ValueText(ahead);
        }
      }
      w.Text(text);
    }
  }
  // Overrides in DXF order, written in file order.
  CellOverrides c;
  c.flags = flags;
  c.virtual_edges = virtual_edges;
  if (flags & kAlignment) c.alignment = static_cast<int>(s.Int(170));
  if (flags & kBackground) c.background = static_cast<int>(s.Int(63, 257));
  if (flags & kContentColour) c.content = static_cast<int>(s.Int(64));
  if (flags & kFillNone) c.fill_none = static_cast<int>(s.Int(283));
  if (flags & kTextStyle) c.style = NameRef(w, 7, s.Text(7));
  if (flags & kTextHeight) c.height = s.Real(140);
  for (int e : kDxfEdgeOrder) {
    const Edge& x = kEdges[static_cast<size_t>(e)];
    if (flags & x.weight_bit) c.weight[static_cast<size_t>(e)] = static_cast<int>(s.Int(x.weight_code));
    if (flags & x.colour_bit) c.colour[static_cast<size_t>(e)] = static_cast<int>(s.Int(x.colour_code));
    // DXF keeps no visibility; the value the files hold where the flag is set is 0.
    if (flags & x.visible_bit) c.visible[static_cast<size_t>(e)] = static_cast<int>(s.Int(x.visible_code));
  }
  d.B(flags != 0 || virtual_edges != 0);
  if (flags != 0 || virtual_edges != 0) {
    d.BL(flags);
    d.RC(static_cast<uint8_t>(virtual_edges));
    if (flags & kAlignment) d.BS(static_cast<int16_t>(c.alignment));
    if (flags & kFillNone) d.B(c.fill_none != 0);
    if (flags & kBackground) WriteTableColour(d, c.background);
    if (flags & kContentColour) WriteTableColour(d, c.content);
    if (flags & kTextStyle) w.Ref(kHardPointer, c.style);
    if (flags & kTextHeight) d.BD(c.height);
    for (size_t e = 0; e < kEdges.size(); ++e) {
      if (flags & kEdges[e].colour_bit) WriteTableColour(d, c.colour[e]);
      if (flags & kEdges[e].weight_bit) d.BS(static_cast<int16_t>(c.weight[e]));
      if (flags & kEdges[e].visible_bit) d.BS(static_cast<int16_t>(c.visible[e]));
    }
  }
  if (!w.AtLeast(R::R2007)) return;
  d.BL(static_cast<int32_t>(s.Int(92)));
  if (s.At(301)) {
    s.Skip();
    WriteValue(w, s);
  } else {
    WriteTextValue(w, text);
  }
}

// The table-wide and border overrides: their values stand after 93..96 in DXF order.
void WriteTableTail(RecordWriter& w, int32_t flags, int32_t colours, int32_t weights,
                    int32_t visibility, Sequence& s) {
  BitWriter& d = w.data();
  struct Slot {
    size_t index;
    int rank;
  };
  std::vector<Slot> order;
  for (size_t i = 0; i < kTableOverrides.size(); ++i)
    if (flags & kTableOverrides[i].bit) order.push_back({i, TableRank(i)});
  std::stable_sort(order.begin(), order.end(),
                   [](const Slot& a, const Slot& b) { return a.rank < b.rank; });
  std::vector<Held> values(kTableOverrides.size());
  for (const Slot& x : order) {
    const TableOverride& o = kTableOverrides[x.index];
    Held& h = values[x.index];
    h.code = o.code;
    h.stored = o.stored;
    if (o.stored == Stored::kBD)
      h.real = s.Real(o.code);
    else if (o.stored == Stored::kStyle)
      h.integer = static_cast<int64_t>(NameRef(w, 7, s.Text(7)));
    else
      h.integer = s.Int(o.code, o.stored == Stored::kColour ? 257 : 0);
  }
  d.B(flags != 0);
  if (flags != 0) {
    d.BL(flags);
    for (size_t i = 0; i < kTableOverrides.size(); ++i) {
      if (!(flags & kTableOverrides[i].bit)) continue;
      const Held& h = values[i];
      switch (h.stored) {
        case Stored::kB: d.B(h.integer != 0); break;
        case Stored::kBS: d.BS(static_cast<int16_t>(h.integer)); break;
        case Stored::kBD: d.BD(h.real); break;
        case Stored::kColour: WriteTableColour(d, static_cast<int>(h.integer)); break;
        case Stored::kStyle: w.Ref(kHardPointer, static_cast<uint64_t>(h.integer)); break;
      }
    }
  }
  auto borders = [&](int32_t mask, int first_code, bool colour) {
    d.B(mask != 0);
    if (!mask) return;
    d.BL(mask);
    std::vector<Slot> bits;
    for (int bit = 0; bit < 18; ++bit)
      if (mask & (1 << bit)) bits.push_back({static_cast<size_t>(bit), DxfRank(bit, 0, 6)});
    std::stable_sort(bits.begin(), bits.end(),
                     [](const Slot& a, const Slot& b) { return a.rank < b.rank; });
    std::array<int64_t, 18> value{};
    for (const Slot& x : bits) {
      const int code = colour ? kBorderColourCodes[x.index % 6]
                              : first_code + static_cast<int>(x.index % 6);
      value[x.index] = s.Int(code, colour ? 257 : 0);
    }
    for (int bit = 0; bit < 18; ++bit) {
      if (!(mask & (1 << bit))) continue;
      if (colour)
        WriteTableColour(d, static_cast<int>(value[static_cast<size_t>(bit)]));
      else
        d.BS(static_cast<int16_t>(value[static_cast<size_t>(bit)]));
    }
  };
  borders(colours, 0, true);
  borders(weights, 274, false);
  borders(visibility, 284, false);
}

}  // namespace

void EncodeTable(RecordWriter& w) {
  TagSource& t = w.tags();
  BitWriter& d = w.data();
  // The block reference part: its tags only (the table part repeats 41 and 50 codes).
  Point3 at, scale{1, 1, 1}, normal{0, 0, 1};
  double rotation = 0;
  {
    const auto& all = t.tags();
    size_t i = 0;
    while (i < all.size() && !(all[i]->code == 100 && all[i]->text == "AcDbBlockReference")) ++i;
    for (++i; i < all.size() && all[i]->code != 100; ++i) {
      const model::Tag& g = *all[i];
      switch (g.code) {
        case 10: at.x = g.AsReal(); break;
        case 20: at.y = g.AsReal(); break;
        case 30: at.z = g.AsReal(); break;
        case 41: scale.x = g.AsReal(); break;
        case 42: scale.y = g.AsReal(); break;
        case 43: scale.z = g.AsReal(); break;
        case 50: rotation = g.AsReal(); break;
        case 210: normal.x = g.AsReal(); break;
        case 220: normal.y = g.AsReal(); break;
        case 230: normal.z = g.AsReal(); break;
        default: break;
      }
    }
  }
  d.BD3(at);
  if (!w.AtLeast(R::R2000)) {
    d.BD3(scale);
  } else if (scale.x == 1.0 && scale.y == 1.0 && scale.z == 1.0) {
    d.BB(3);
  } else if (scale.x == 1.0) {
    d.BB(1);
    d.DD(scale.y, 1.0);
    d.DD(scale.z, 1.0);
  } else if (scale.x == scale.y && scale.x == scale.z) {
    d.BB(2);
    d.RD(scale.x);
  } else {
    d.BB(0);
    d.RD(scale.x);
    d.DD(scale.y, scale.x);
    d.DD(scale.z, scale.x);
  }
  d.BD(RotationRadians(rotation));
  d.BD3(normal);
  t.EnterPart("AcDbBlockReference");
  d.B(0);  // no attributes
  const std::string name = t.Text(2);
  t.EnterPart("AcDbTable");
  uint64_t block = Written(w, t.Text(343));
  if (!block) block = NameRef(w, 2, name);
  w.Ref(kHardPointer, block);
  w.Ref(kHardPointer, Written(w, t.Text(342)));
  d.BS(static_cast<int16_t>(t.Int(90, 22)));
  d.BD3(t.P3(11, {1, 0, 0}));
  int64_t rows = t.Int(91, 0), columns = t.Int(92, 0);
  // Rows and columns far beyond the cells the tags hold are damaged data: the table is
  // written without cells rather than with millions of empty ones.
  const auto cell_tags = static_cast<int64_t>(t.Count(171));
  if (rows < 0 || columns < 0 || (columns > 0 && rows > (cell_tags + 65536) / columns))
    rows = columns = 0;
  const auto flags = static_cast<int32_t>(t.Int(93, 0));
  const auto colours = static_cast<int32_t>(t.Int(94, 0));
  const auto weights = static_cast<int32_t>(t.Int(95, 0));
  const auto visibility = static_cast<int32_t>(t.Int(96, 0));
  d.BL(static_cast<int32_t>(columns));
  d.BL(static_cast<int32_t>(rows));
  std::vector<const model::Tag*> heights = t.TakeAll(141), widths = t.TakeAll(142);
  for (int64_t i = 0; i < columns; ++i)
    d.BD(i < static_cast<int64_t>(widths.size()) ? widths[static_cast<size_t>(i)]->AsReal() : 1.0);
  for (int64_t i = 0; i < rows; ++i)
    d.BD(i < static_cast<int64_t>(heights.size()) ? heights[static_cast<size_t>(i)]->AsReal() : 1.0);
  Sequence s(t);
  s.SeekTo(96);
  if (s.At(96)) s.Skip();
  Sequence tail = s;
  for (int64_t i = 0; i < rows * columns; ++i) {
    if (!s.SeekTo(171)) {
      // Fewer cells than rows times columns: empty text cells.
      d.BS(1);
      d.RC(0);
      d.B(0);
      d.B(0);
      d.BL(1);
      d.BL(1);
      d.BD(0);
      w.Ref(kHardPointer, 0);
      if (!w.AtLeast(R::R2007)) w.Text("");
      d.B(0);
      if (w.AtLeast(R::R2007)) {
        d.BL(0);
        WriteTextValue(w, "");
      }
      continue;
    }
    WriteCell(w, s);
  }
  WriteTableTail(w, flags, colours, weights, visibility, tail);
}

}  // namespace write

}  // namespace vz::engine::dwg
