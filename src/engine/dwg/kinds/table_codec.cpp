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
      // Entries 0..3 stand alone, then groups of one value per row type.
      const int rank = i < 4 ? static_cast<int>(i)
                             : 4 + static_cast<int>((i - 4) / 3) * 3 +
                                   (static_cast<int>((i - 4) % 3) + 1) % 3;
      table.emplace_back(rank, h);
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

}  // namespace vz::engine::dwg
