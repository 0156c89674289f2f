// The crasher corpus: tiny damaged files, each of which must fail cleanly with a message that
// names the file, the place and what was expected.
#include <gtest/gtest.h>

#include <algorithm>

#include "dxf_fixture.h"
#include "engine/dxf/dxf_error.h"
#include "engine/dxf/dxf_reader.h"

namespace vz::engine::dxf {
namespace {

using test::Dxf;

struct Crasher {
  const char* name;
  std::string data;
  const char* expected;
};

class CrasherCorpus : public testing::TestWithParam<Crasher> {};

TEST_P(CrasherCorpus, FailsWithAClearError) {
  try {
    ReadDxf(GetParam().data, "bad.dxf", {});
    FAIL() << "read without error";
  } catch (const DxfError& e) {
    std::string m = e.what();
    EXPECT_EQ(m.rfind("bad.dxf: ", 0), 0u) << m;
    EXPECT_NE(m.find(GetParam().expected), std::string::npos) << m;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CrasherCorpus,
    testing::Values(
        Crasher{"empty", "", "no DXF sections found"},
        Crasher{"not_dxf", "EXTENTS,1\n0.0,8.0\n", "expected a group code"},
        Crasher{"truncated_after_section", Dxf({{0, "SECTION"}}), "expected the section name"},
        Crasher{"section_never_ends", Dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}}),
                "expected \"0 ENDSEC\""},
        Crasher{"header_value_before_name",
                Dxf({{0, "SECTION"}, {2, "HEADER"}, {1, "AC1015"}, {0, "ENDSEC"}}),
                "expected a header variable name"},
        Crasher{"table_without_endtab",
                Dxf({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"},
                     {2, "0"}, {0, "ENDSEC"}}),
                "expected \"0 ENDTAB\" of table LAYER"},
        Crasher{"block_without_endblk",
                Dxf({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "B"}, {0, "LINE"},
                     {0, "ENDSEC"}}),
                "expected \"0 ENDBLK\" of block \"B\""},
        Crasher{"entity_in_blocks_section",
                Dxf({{0, "SECTION"}, {2, "BLOCKS"}, {0, "LINE"}, {0, "ENDSEC"}}),
                "expected \"0 BLOCK\""},
        Crasher{"garbage_between_sections",
                Dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "ENDSEC"}, {0, "LINE"}}),
                "expected \"0 SECTION\""},
        Crasher{"handle_not_hex",
                Dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {5, "XYZ"}, {0, "ENDSEC"}}),
                "invalid handle \"XYZ\" in LINE"},
        Crasher{"number_damaged_in_entity",
                Dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {10, "1,5"}, {0, "ENDSEC"}}),
                "line 7: expected a number for group code 10"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecoveringRead, SkipsDamagedRecordsKeepsTheRestAndCountsThem) {
  std::string data = Dxf({{0, "SECTION"}, {2, "ENTITIES"},
                          {0, "LINE"}, {10, "1,5"}, {11, "2"},
                          {0, "CIRCLE"}, {10, "0"}, {20, "0"}, {40, "1"},
                          {0, "LINE"}, {5, "not-hex"},
                          {0, "ENDSEC"}, {0, "EOF"}});
  EXPECT_THROW(ReadDxf(data, "d.dxf", {}), DxfError);
  ReadResult r = ReadDxf(data, "d.dxf", {.recover = true});
  ASSERT_EQ(r.database.entities.size(), 1u);
  EXPECT_EQ(r.database.entities[0].type, "CIRCLE");
  EXPECT_EQ(r.skipped_records, 2);
}

TEST(RecoveringRead, KeepsWhatWasReadBeforeATruncation) {
  std::string data = Dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "CIRCLE"}, {40, "1"}}) + "0\nLINE\n10\n";
  ReadResult r = ReadDxf(data, "d.dxf", {.recover = true});
  ASSERT_EQ(r.database.entities.size(), 1u);
  EXPECT_GE(r.skipped_records, 1);
}

TEST(RecoveringRead, RecordsOfATableWithoutItsHeadJoinTheTableTheirTypeNames) {
  // The BLOCK_RECORD table has lost its "0 TABLE / 2 BLOCK_RECORD": its records, and the
  // sections after it, are still read.
  std::string data = Dxf({{0, "SECTION"}, {2, "TABLES"},
                          {0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "0"}, {0, "ENDTAB"},
                          {0, "BLOCK_RECORD"}, {5, "1F"}, {2, "*Model_Space"},
                          {0, "BLOCK_RECORD"}, {5, "20"}, {2, "*Paper_Space"}, {0, "ENDTAB"},
                          {0, "ENDSEC"},
                          {0, "SECTION"}, {2, "ENTITIES"},
                          {0, "CIRCLE"}, {10, "0"}, {20, "0"}, {40, "1"},
                          {0, "ENDSEC"}, {0, "EOF"}});
  EXPECT_THROW(ReadDxf(data, "d.dxf", {}), DxfError);
  ReadResult r = ReadDxf(data, "d.dxf", {.recover = true});
  ASSERT_EQ(r.database.entities.size(), 1u);
  EXPECT_EQ(r.database.entities[0].type, "CIRCLE");
  const model::Table* records = r.database.FindTable("BLOCK_RECORD");
  ASSERT_NE(records, nullptr);
  std::vector<std::string> names;
  for (const auto& e : records->entries) names.push_back(e.Text(2));
  EXPECT_NE(std::find(names.begin(), names.end(), "*Paper_Space"), names.end());
  EXPECT_EQ(r.skipped_records, 1) << "the missing table head";
}

}  // namespace
}  // namespace vz::engine::dxf
