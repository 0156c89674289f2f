// DWG files of R1.4 to R12 from the corpus: every file of each release reads strictly, the
// drawings that have a DXF twin give the same model and the same field values as the twin,
// and header variables and JUMP-split records give the values the files hold.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/dwg/dwg_database.h"
#include "dwg_files.h"
#include "engine/dxf/dxf_reader.h"
#include "engine/dwg/tools/model_summary.h"

namespace vz::engine::dwg {
namespace {

using test::CorpusDir;
using test::ReadFile;

DwgReadResult Read(const std::string& rel, bool recover = false) {
  return ReadDwgDatabase(ReadFile(CorpusDir() + rel), rel, recover);
}

model::Database ReadTwin(const std::string& rel) {
  return dxf::ReadDxf(dxf::ReadFileBytes(CorpusDir() + rel), rel, {}).database;
}

TEST(DwgR12ReadTest, EveryFileOfR14ToR12ReadsStrictly) {
  const std::set<std::string> read = {"AC1.40", "AC2.10", "AC1003", "AC1004", "AC1006", "AC1009"};
  std::map<std::string, int> files;
  for (const auto& row : test::DwgManifest()) {
    if (!read.count(row.release)) continue;
    SCOPED_TRACE(row.path);
    ++files[row.release];
    try {
      DwgReadResult r = Read(row.path);
      EXPECT_EQ(r.damaged, 0);
      EXPECT_EQ(r.undecoded, 0);
      const model::HeaderVariable* v = r.database.FindHeader("$ACADVER");
      ASSERT_NE(v, nullptr);
      EXPECT_EQ(v->values.at(0).text, row.release);
      // Every drawing has layer 0 and the completed structure (model space, a layout).
      ASSERT_NE(r.database.FindTable("LAYER"), nullptr);
      EXPECT_NE(r.database.FindTable("LAYER")->Find("0"), nullptr);
      EXPECT_NE(r.database.FindBlock("*Model_Space"), nullptr);
    } catch (const DwgError& e) {
      ADD_FAILURE() << e.what();
    }
  }
  // The corpus holds files of each of these releases.
  for (const auto& r : read) EXPECT_GT(files[r], 0) << r;
}

// R1.4: its "DXF" twin is in a text form older than DXF, so its values are written out here:
// the records in file order (a deleted LINE and a LOAD of shape file ES left out, the REPEAT
// array of one point written out as its 3 columns by 2 rows, 1 apart), the block defined in
// line, the numbered layers and the header.
TEST(DwgR12ReadTest, R14DrawingHoldsItsTwinsValues) {
  model::Database db = Read("libredwg/dwg/r1.4/entities.dwg").database;
  std::vector<std::string> types;
  for (const auto& e : db.entities) types.push_back(e.type);
  EXPECT_EQ(types, (std::vector<std::string>{"POINT", "LINE", "ARC", "CIRCLE", "TEXT", "TRACE",
                                             "POINT", "POINT", "POINT", "POINT", "POINT",
                                             "POINT", "INSERT", "SHAPE", "SOLID"}));
  ASSERT_EQ(db.entities.size(), 15u);
  const auto& e = db.entities;
  EXPECT_EQ(e[0].Text(8), "1");
  EXPECT_DOUBLE_EQ(e[0].Real(10), 1.0);
  EXPECT_DOUBLE_EQ(e[0].Real(20), 2.0);
  EXPECT_DOUBLE_EQ(e[1].Real(11), 3.0);
  EXPECT_DOUBLE_EQ(e[1].Real(21), 4.0);
  EXPECT_NEAR(e[2].Real(50), 270.0, 1e-9);
  EXPECT_NEAR(e[2].Real(51), 0.0, 1e-9);
  EXPECT_EQ(e[4].Text(1), "FOO");
  EXPECT_NEAR(e[4].Real(40), 0.75, 1e-9);
  // The array's copies: columns along X first, then the next row along Y.
  const double first_x = e[6].Real(10), first_y = e[6].Real(20);
  for (int i = 0; i < 6; ++i) {
    EXPECT_DOUBLE_EQ(e[6 + i].Real(10), first_x + i % 3) << i;
    EXPECT_DOUBLE_EQ(e[6 + i].Real(20), first_y + i / 3) << i;
  }
  EXPECT_EQ(e[12].Text(2), "BLOCK1");
  EXPECT_DOUBLE_EQ(e[12].Real(41), 0.5);
  EXPECT_NEAR(e[12].Real(50), 30.0, 1e-9);
  EXPECT_NEAR(e[13].Real(50), 30.0, 1e-9);
  EXPECT_DOUBLE_EQ(e[14].Real(23), 4.0);
  const model::Block* b = db.FindBlock("BLOCK1");
  ASSERT_NE(b, nullptr);
  EXPECT_DOUBLE_EQ(b->begin.Real(10), 6.0);
  ASSERT_EQ(b->entities.size(), 1u);
  EXPECT_DOUBLE_EQ(b->entities[0].Real(11), 7.0);
  model::Object* layer = db.FindTable("LAYER")->Find("1");
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->Int(62), 15);
  const model::HeaderVariable* limmax = db.FindHeader("$LIMMAX");
  ASSERT_NE(limmax, nullptr);
  EXPECT_DOUBLE_EQ(limmax->values.at(0).AsReal(), 12.0);
  EXPECT_DOUBLE_EQ(limmax->values.at(1).AsReal(), 9.0);
}

struct Twin {
  const char* dwg;
  const char* dxf;
};
constexpr Twin kTwins[] = {
    {"libredwg/dwg/r2.10/entities.dwg", "libredwg/dxf/r2.10/entities.dxf"},
    {"libredwg/dwg/r2.10/block.dwg", "libredwg/dxf/r2.10/block.dxf"},
    {"libredwg/dwg/r2.6/entities.dwg", "libredwg/dxf/r2.6/entities.dxf"},
    {"libredwg/dwg/r9/entities.dwg", "libredwg/dxf/r9/entities.dxf"},
    {"libredwg/dwg/r10/tmp_line.dwg", "libredwg/dxf/r10/tmp_line.dxf"},
    {"libredwg/dwg/r11/entities-2d.dwg", "libredwg/dxf/r11/entities-2d.dxf"},
};

// Fields of the twin's entity that the DWG record must hold with the same value. Not
// compared: a SHAPE's name (the DWG holds the shape number; the name is in the shape font)
// and a DIMENSION's text override (the DWG holds " ", its DXF form "").
void ExpectSameFields(const model::Object& dwg, const model::Object& dxf) {
  SCOPED_TRACE(dxf.type);
  ASSERT_EQ(dwg.type, dxf.type);
  std::map<int, int> seen;
  for (const model::Tag& t : dxf.tags) {
    if (t.code == 100 || t.code == 102 || t.code == 330 || t.code == 5 || t.code >= 1000) continue;
    if ((dxf.type == "SHAPE" && t.code == 2) || (dxf.type == "DIMENSION" && t.code == 1)) continue;
    const int nth = seen[t.code]++;
    const model::Tag* mine = nullptr;
    int k = 0;
    for (const model::Tag& m : dwg.tags)
      if (m.code == t.code && k++ == nth) {
        mine = &m;
        break;
      }
    // A z the DWG record does not store is 0, as in DXF.
    if (!mine && t.type() == model::ValueType::Real && t.code % 100 >= 30 && t.code % 100 < 40) {
      EXPECT_EQ(t.AsReal(), 0.0) << "code " << t.code;
      continue;
    }
    ASSERT_NE(mine, nullptr) << "code " << t.code;
    if (t.type() == model::ValueType::Real)
      EXPECT_NEAR(mine->AsReal(), t.AsReal(), 1e-6) << "code " << t.code;
    else if (t.type() == model::ValueType::String)
      EXPECT_EQ(mine->text, t.text) << "code " << t.code;
    else
      EXPECT_EQ(mine->AsInt(), t.AsInt()) << "code " << t.code;
  }
}

TEST(DwgR12ReadTest, TwinsGiveTheSameModelAndValues) {
  for (const Twin& t : kTwins) {
    SCOPED_TRACE(t.dwg);
    model::Database dwg = Read(t.dwg).database;
    const model::Database dxf = ReadTwin(t.dxf);
    EXPECT_EQ(Differences(Summarize(dwg), Summarize(dxf)), "");
    ASSERT_EQ(dwg.entities.size(), dxf.entities.size());
    for (size_t i = 0; i < dxf.entities.size(); ++i)
      ExpectSameFields(dwg.entities[i], dxf.entities[i]);
    for (const auto& block : dxf.blocks) {
      if (block.Name().empty() || block.Name()[0] == '*') continue;
      const model::Block* mine = dwg.FindBlock(block.Name());
      ASSERT_NE(mine, nullptr) << block.Name();
      EXPECT_NEAR(mine->begin.Real(10), block.begin.Real(10), 1e-9);
      EXPECT_NEAR(mine->begin.Real(20), block.begin.Real(20), 1e-9);
      ASSERT_EQ(mine->entities.size(), block.entities.size());
      for (size_t i = 0; i < block.entities.size(); ++i)
        ExpectSameFields(mine->entities[i], block.entities[i]);
    }
    for (const char* table : {"LAYER", "LTYPE", "STYLE"}) {
      SCOPED_TRACE(table);
      const model::Table* a = dwg.FindTable(table);
      const model::Table* b = dxf.FindTable(table);
      ASSERT_NE(a, nullptr);
      ASSERT_NE(b, nullptr);
      for (const auto& entry : b->entries) {
        if (entry.Text(2).empty()) continue;
        const model::Object* mine = nullptr;
        for (const auto& e : a->entries)
          if (e.Text(2) == entry.Text(2)) mine = &e;
        ASSERT_NE(mine, nullptr) << entry.Text(2);
        for (int code : {62, 6, 3, 40, 41, 42})
          if (const model::Tag* v = entry.Find(code)) {
            ASSERT_NE(mine->Find(code), nullptr) << entry.Text(2) << " code " << code;
            if (v->type() == model::ValueType::Real)
              EXPECT_NEAR(mine->Real(code), v->AsReal(), 1e-9);
            else if (v->type() == model::ValueType::String)
              EXPECT_EQ(mine->Text(code), v->text);
            else
              EXPECT_EQ(mine->Int(code), v->AsInt());
          }
      }
    }
  }
}

// Header variables against the twins' HEADER sections.
TEST(DwgR12ReadTest, HeaderVariablesMatchTheTwins) {
  const char* names[] = {"$INSBASE", "$EXTMIN",   "$EXTMAX",  "$LIMMIN",   "$LIMMAX",
                         "$LTSCALE", "$TEXTSIZE", "$DIMASZ",  "$DIMTXT",   "$PDMODE",
                         "$ORTHOMODE", "$FILLMODE", "$DIMSCALE", "$CHAMFERA", "$MIRRTEXT"};
  for (const Twin& t : kTwins) {
    SCOPED_TRACE(t.dwg);
    const model::Database dwg = Read(t.dwg).database;
    const model::Database dxf = ReadTwin(t.dxf);
    int compared = 0;
    for (const char* name : names) {
      const model::HeaderVariable* want = dxf.FindHeader(name);
      const model::HeaderVariable* got = dwg.FindHeader(name);
      // Older releases end their header variables before the later ones.
      if (!want || !got) continue;
      SCOPED_TRACE(name);
      ++compared;
      ASSERT_GE(got->values.size(), want->values.size());
      for (size_t i = 0; i < want->values.size(); ++i)
        EXPECT_NEAR(got->values[i].AsReal(), want->values[i].AsReal(), 1e-6);
    }
    EXPECT_GE(compared, 10);
  }
}

// Values the drawings were made with (one variable changed per file).
TEST(DwgR12ReadTest, HeaderVariablesOfSingleVariableDrawings) {
  struct Case {
    const char* file;
    const char* name;
    double value;
  };
  const Case cases[] = {
      {"cad-format-dwg-ac1003/dwg/header/linetype_scale/LTSCALE2.DWG", "$LTSCALE", 2.0},
      {"cad-format-dwg-ac1009/dwg/header/unit_mode/UM1.DWG", "$UNITMODE", 1},
      {"cad-format-dwg-ac1009/dwg/header/unit_mode/UM0.DWG", "$UNITMODE", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const model::Database db = Read(c.file).database;
    const model::HeaderVariable* v = db.FindHeader(c.name);
    ASSERT_NE(v, nullptr);
    EXPECT_DOUBLE_EQ(v->values.at(0).AsReal(), c.value);
  }
  // The handle seed is stored big-endian.
  const model::Database hs = Read("cad-format-dwg-ac1006/dwg/header/handseed/HS2.DWG").database;
  const model::HeaderVariable* seed = hs.FindHeader("$HANDSEED");
  ASSERT_NE(seed, nullptr);
  EXPECT_EQ(model::ParseHandle(seed->values.at(0).text), 0x1234567890ABCDEFull);
}

// A polyline whose head was moved to the extra entities section: JUMP records lead there
// and back, and the drawing holds the polyline with its vertices in order.
TEST(DwgR12ReadTest, JumpRecordsAreFollowed) {
  struct Case {
    const char* file;
    std::vector<std::pair<double, double>> vertices;
  };
  const Case cases[] = {
      {"cad-format-dwg-ac1006/dwg/entity/jump/JUMP1.DWG", {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {1, 2}}},
      {"cad-format-dwg-ac1009/dwg/entity/jump/JUMP1.DWG", {{0, 0}, {1, 1}, {1, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const model::Database db = Read(c.file).database;
    const auto& e = db.entities;
    ASSERT_EQ(e.size(), c.vertices.size() + 2);
    EXPECT_EQ(e.front().type, "POLYLINE");
    EXPECT_EQ(e.front().Int(70), 1);  // closed, a field only the moved head holds
    for (size_t i = 0; i < c.vertices.size(); ++i) {
      EXPECT_EQ(e[i + 1].type, "VERTEX");
      EXPECT_DOUBLE_EQ(e[i + 1].Real(10), c.vertices[i].first);
      EXPECT_DOUBLE_EQ(e[i + 1].Real(20), c.vertices[i].second);
    }
    EXPECT_EQ(e.back().type, "SEQEND");
  }
}

}  // namespace
}  // namespace vz::engine::dwg
