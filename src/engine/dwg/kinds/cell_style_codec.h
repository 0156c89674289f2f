// Internal: the cell style that table styles, cell style maps and table contents share
// (2010 and later files), read from its bits and written as the tags DXF gives it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/dwg/kinds/tag_builder.h"
#include "engine/dwg/kinds/tag_sequence.h"

namespace vz::engine::dwg {

// A colour of the table kinds: its index as DXF writes it (257 for none, 256 by layer, 0 by
// block) and, for a true colour, its RGB value.
struct TableColour {
  int index = 0;
  int64_t rgb = -1;  // 0xRRGGBB, or -1
};
// A colour of these kinds: BS index, BL colour word and an RC saying which names follow, in
// files of every release (they hold the colour in full also where other kinds store the
// index only).
TableColour ReadTableColour(TagBuilder& o);

// How the content of a cell is formatted.
struct ContentFormat {
  int32_t overrides = 0, property_flags = 0, value_type = 0, unit_type = 0;
  std::string format;
  double rotation = 0, block_scale = 1;
  int32_t alignment = 0;
  TableColour colour;
  uint64_t text_style = 0;
  double text_height = 0;
};

// One edge of a cell's grid.
struct CellBorder {
  int32_t edges = 0;  // 1 top, 2 right, 4 bottom, 8 left, 16 inside vertical, 32 inside horizontal
  int32_t overrides = 0, type = 1;
  TableColour colour;
  int32_t lineweight = -2;
  uint64_t linetype = 0;
  int32_t invisible = 0;
  double spacing = 0;
};

struct CellStyle {
  int32_t type = 0;
  int data = 0;  // whether the fields below were stored
  int32_t overrides = 0, merge_flags = 0;
  TableColour background;
  int32_t layout = 0;
  ContentFormat content;
  int margin_flags = 0;
  std::array<double, 6> margins{};
  std::vector<CellBorder> borders;
  // The id, class and name that follow a style in a table style or a cell style map.
  int32_t id = 0, style_class = 0;
  std::string name;
};

// The cell style fields; `named` reads the id, class and name after them.
CellStyle ReadCellStyle(TagBuilder& o, bool named);
// A named cell style as a cell style map's DXF tags (CELLSTYLE ... CELLSTYLE_END).
void CellStyleMapTags(TagBuilder& o, const CellStyle& s);

namespace write {
// A colour in the form ReadTableColour reads (257: no colour).
void WriteTableColour(BitWriter& d, int index);
// A named cell style from the tags CellStyleMapTags gives, `s` at its 300 CELLSTYLE.
void WriteCellStyle(RecordWriter& w, Sequence& s);
}  // namespace write

}  // namespace vz::engine::dwg
