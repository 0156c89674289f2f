// Colours as DWG 2004 stores them, each written and read back: entity colours with their
// true colour and transparency, and the CMC colours of table records.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/dwg/dwg_database.h"
#include "engine/dwg/dwg_writer.h"
#include "engine/dwg/write/colour_encoding.h"
#include "dxf_fixture.h"
#include "engine/dxf/dxf_reader.h"

namespace vz::engine::dwg {
namespace {

using Tags = std::vector<std::pair<int, std::string>>;

model::Database Drawing(const Tags& entities, const Tags& tables = {}) {
  Tags t = {{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1018"}, {0, "ENDSEC"}};
  if (!tables.empty()) {
    t.insert(t.end(), {{0, "SECTION"}, {2, "TABLES"}});
    t.insert(t.end(), tables.begin(), tables.end());
    t.insert(t.end(), {{0, "ENDSEC"}});
  }
  t.insert(t.end(), {{0, "SECTION"}, {2, "ENTITIES"}});
  t.insert(t.end(), entities.begin(), entities.end());
  t.insert(t.end(), {{0, "ENDSEC"}, {0, "EOF"}});
  return dxf::ReadDxf(test::Dxf(t), "colours.dxf", {}).database;
}

model::Database WrittenAndRead(const model::Database& db) {
  const DwgWriteResult w = WriteDwg(db, model::Release::R2004);
  return ReadDwgDatabase(w.bytes, "colours.dwg", false).database;
}

std::optional<int64_t> IntOf(const model::Object& o, int code) {
  for (const auto& t : o.tags)
    if (t.code == code) return t.AsInt();
  return std::nullopt;
}

TEST(DwgColours, CmcWordsSayHowTheColourIsGiven) {
  struct Case {
    int index;
    std::optional<uint32_t> rgb;
    uint32_t word;
  } cases[] = {
      {256, std::nullopt, 0xC0000000u}, {0, std::nullopt, 0xC1000000u},
      {1, std::nullopt, 0xC3000001u},   {255, std::nullopt, 0xC30000FFu},
      {7, 0x123456u, 0xC2123456u},      {256, 0xFF123456u, 0xC2123456u},
  };
  for (const Case& c : cases)
    EXPECT_EQ(write::CmcWord(c.index, c.rgb), c.word) << c.index;
}

// Each line carries one combination; the lines come back in order with the same values.
// Transparency keeps its DXF form (2 in the high byte for a value, 0x01000000 by block); by
// layer (0) is left out, and a value given in the file's form (3) reads back in DXF form.
TEST(DwgColours, EntityColoursReadBackAsWritten) {
  struct Case {
    Tags colour;
    std::optional<int64_t> index, rgb, transparency;
  } cases[] = {
      {{}, std::nullopt, std::nullopt, std::nullopt},
      {{{62, "1"}}, 1, std::nullopt, std::nullopt},
      {{{62, "0"}}, 0, std::nullopt, std::nullopt},
      {{{62, "255"}}, 255, std::nullopt, std::nullopt},
      {{{62, "5"}, {420, "1193046"}}, 5, 1193046, std::nullopt},
      {{{420, "16711680"}}, std::nullopt, 16711680, std::nullopt},
      {{{62, "3"}, {440, "33554559"}}, 3, std::nullopt, 0x0200007F},
      {{{62, "2"}, {420, "255"}, {440, "50331776"}}, 2, 255, 0x02000080},
      {{{440, "16777216"}}, std::nullopt, std::nullopt, 0x01000000},
      {{{440, "33554432"}}, std::nullopt, std::nullopt, 0x02000000},
      {{{440, "33554687"}}, std::nullopt, std::nullopt, 0x020000FF},
      {{{62, "4"}, {440, "0"}}, 4, std::nullopt, std::nullopt},
  };
  Tags entities;
  for (const Case& c : cases) {
    entities.insert(entities.end(), {{0, "LINE"}, {8, "0"}});
    entities.insert(entities.end(), c.colour.begin(), c.colour.end());
    entities.insert(entities.end(), {{10, "0"}, {20, "0"}, {30, "0"}, {11, "1"}, {21, "1"}, {31, "0"}});
  }
  const model::Database back = WrittenAndRead(Drawing(entities));
  std::vector<const model::Object*> lines;
  for (const auto& e : back.entities)
    if (e.type == "LINE") lines.push_back(&e);
  ASSERT_EQ(lines.size(), std::size(cases));
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(IntOf(*lines[i], 62), cases[i].index);
    EXPECT_EQ(IntOf(*lines[i], 420), cases[i].rgb);
    EXPECT_EQ(IntOf(*lines[i], 440), cases[i].transparency);
  }
}

const model::Object* Entry(const model::Database& db, const char* type, const char* name) {
  for (const auto& t : db.tables)
    for (const auto& e : t.entries)
      if (e.type == type && e.Text(2) == name) return &e;
  return nullptr;
}

// Table records' colours are CMC colours from 2004 on: dimension style colours by block, by
// layer and an index; layer colours with a true colour and without, off (negative) too.
TEST(DwgColours, TableRecordColoursReadBackAsWritten) {
  const Tags tables = {
      {0, "TABLE"}, {2, "DIMSTYLE"}, {70, "1"},
      {0, "DIMSTYLE"}, {100, "AcDbSymbolTableRecord"}, {100, "AcDbDimStyleTableRecord"},
      {2, "Coloured"}, {70, "0"}, {176, "256"}, {177, "5"}, {178, "0"}, {41, "2.5"},
      {0, "ENDTAB"},
      {0, "TABLE"}, {2, "LAYER"}, {70, "3"},
      {0, "LAYER"}, {2, "0"}, {70, "0"}, {62, "7"}, {6, "CONTINUOUS"},
      {0, "LAYER"}, {2, "True"}, {70, "0"}, {62, "5"}, {420, "1193046"}, {6, "CONTINUOUS"},
      {0, "LAYER"}, {2, "Off"}, {70, "0"}, {62, "-3"}, {6, "CONTINUOUS"},
      {0, "ENDTAB"}};
  const model::Database back = WrittenAndRead(Drawing({}, tables));
  const model::Object* style = Entry(back, "DIMSTYLE", "Coloured");
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(IntOf(*style, 176), 256);
  EXPECT_EQ(IntOf(*style, 177), 5);
  EXPECT_EQ(IntOf(*style, 178).value_or(0), 0);
  EXPECT_EQ(style->Real(41), 2.5);
  struct Layer {
    const char* name;
    int64_t index;
    std::optional<int64_t> rgb;
  } layers[] = {{"0", 7, std::nullopt}, {"True", 5, 1193046}, {"Off", -3, std::nullopt}};
  for (const Layer& l : layers) {
    SCOPED_TRACE(l.name);
    const model::Object* layer = Entry(back, "LAYER", l.name);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(IntOf(*layer, 62), l.index);
    EXPECT_EQ(IntOf(*layer, 420), l.rgb);
  }
}

}  // namespace
}  // namespace vz::engine::dwg
