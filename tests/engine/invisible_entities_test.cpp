// Invisible entities (group 60 = 1), such as the hidden states of a dynamic block, draw
// nothing. Releases before R13 have no such flag, so there they are left out (and counted)
// rather than written as visible entities; later releases keep them with their flag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dxf_fixture.h"
#include "engine/dxf/dxf_reader.h"
#include "engine/dxf/dxf_writer.h"

namespace vz::engine::dxf {
namespace {

using model::Database;
using model::Object;
using model::Release;

// Model space: a visible line, an invisible circle and an invisible polyline with its
// vertices; block B: a visible arc and an invisible line.
std::string Drawing() {
  return test::Dxf({
      {0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"}, {0, "ENDSEC"},
      {0, "SECTION"}, {2, "BLOCKS"},
      {0, "BLOCK"}, {8, "0"}, {2, "B"}, {70, "0"}, {10, "0"}, {20, "0"}, {30, "0"},
      {0, "ARC"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbCircle"}, {10, "0"}, {20, "0"},
      {30, "0"}, {40, "1"}, {100, "AcDbArc"}, {50, "0"}, {51, "90"},
      {0, "LINE"}, {100, "AcDbEntity"}, {8, "0"}, {60, "1"}, {100, "AcDbLine"}, {10, "0"},
      {20, "0"}, {30, "0"}, {11, "2"}, {21, "2"}, {31, "0"},
      {0, "ENDBLK"}, {8, "0"},
      {0, "ENDSEC"},
      {0, "SECTION"}, {2, "ENTITIES"},
      {0, "LINE"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbLine"}, {10, "0"}, {20, "0"},
      {30, "0"}, {11, "1"}, {21, "1"}, {31, "0"},
      {0, "CIRCLE"}, {100, "AcDbEntity"}, {8, "0"}, {60, "1"}, {100, "AcDbCircle"},
      {10, "5"}, {20, "5"}, {30, "0"}, {40, "1"},
      {0, "POLYLINE"}, {100, "AcDbEntity"}, {8, "0"}, {60, "1"}, {100, "AcDb2dPolyline"},
      {66, "1"}, {10, "0"}, {20, "0"}, {30, "0"}, {70, "0"},
      {0, "VERTEX"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbVertex"},
      {100, "AcDb2dVertex"}, {10, "0"}, {20, "0"}, {30, "0"},
      {0, "VERTEX"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbVertex"},
      {100, "AcDb2dVertex"}, {10, "3"}, {20, "0"}, {30, "0"},
      {0, "SEQEND"}, {100, "AcDbEntity"}, {8, "0"},
      {0, "INSERT"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbBlockReference"}, {2, "B"},
      {10, "0"}, {20, "0"}, {30, "0"},
      {0, "ENDSEC"}, {0, "EOF"},
  });
}

std::vector<std::string> Types(const std::vector<Object>& list) {
  std::vector<std::string> out;
  for (const Object& e : list) out.push_back(e.type);
  return out;
}

struct InvisibleCase {
  Release release;
  std::vector<std::string> model_space;
  std::vector<std::string> block;
  int dropped;
};

class InvisibleEntities : public testing::TestWithParam<InvisibleCase> {};

TEST_P(InvisibleEntities, AreKeptWithTheirFlagOrLeftOut) {
  const InvisibleCase& c = GetParam();
  Database src = ReadDxf(Drawing(), "invisible.dxf", {}).database;
  WriteReport report;
  Database out = ReadDxf(WriteDxf(src, c.release, &report), "out.dxf", {}).database;
  EXPECT_EQ(Types(out.entities), c.model_space);
  const model::Block* b = nullptr;
  for (const model::Block& k : out.blocks)
    if (k.Name() == "B") b = &k;
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Types(b->entities), c.block);
  EXPECT_EQ(report.dropped_entities, c.dropped);
  // What stays invisible keeps its flag.
  for (const Object& e : out.entities) {
    if (e.type != "CIRCLE") continue;
    EXPECT_EQ(e.Int(60), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Releases, InvisibleEntities,
    testing::Values(
        InvisibleCase{Release::R2000,
                      {"LINE", "CIRCLE", "POLYLINE", "VERTEX", "VERTEX", "SEQEND", "INSERT"},
                      {"ARC", "LINE"},
                      0},
        InvisibleCase{Release::R14,
                      {"LINE", "CIRCLE", "POLYLINE", "VERTEX", "VERTEX", "SEQEND", "INSERT"},
                      {"ARC", "LINE"},
                      0},
        InvisibleCase{Release::R12, {"LINE", "INSERT"}, {"ARC"}, 3}),
    [](const auto& info) { return std::string(model::ReleaseName(info.param.release)); });

}  // namespace
}  // namespace vz::engine::dxf
