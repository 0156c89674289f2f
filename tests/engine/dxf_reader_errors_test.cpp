// The crasher corpus: tiny damaged files, each of which must fail cleanly with a message that
// names the file, the place and what was expected.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

// What a recovering read could not read: records after damaged data are read again from the
// next record start, and the damage is put in words where records may be lost uncounted.
struct DamageCase {
  const char* name;
  std::string data;
  std::vector<std::string> entities;  // types read
  int skipped;
  const char* damage;  // expected words ("" for none)
};

class Damage : public testing::TestWithParam<DamageCase> {};

TEST_P(Damage, IsReportedAndTheRestIsRead) {
  const DamageCase& c = GetParam();
  ReadResult r = ReadDxf(c.data, "d.dxf", {.recover = true});
  std::vector<std::string> types;
  for (const auto& e : r.database.entities) types.push_back(e.type);
  EXPECT_EQ(types, c.entities);
  EXPECT_EQ(r.skipped_records, c.skipped);
  EXPECT_EQ(r.damage, c.damage);
}

const std::string kThreeEntities =
    Dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "CIRCLE"}, {40, "1"}, {0, "LINE"}, {10, "1"},
         {20, "2"}, {0, "ARC"}, {40, "2"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "OBJECTS"},
         {0, "DICTIONARY"}, {0, "ENDSEC"}, {0, "EOF"}});

std::string Zeroed(std::string data, std::string_view from, size_t bytes) {
  size_t at = data.find(from);
  for (size_t i = 0; i < bytes && at + i < data.size(); ++i) data[at + i] = '\0';
  return data;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Damage,
    testing::Values(
        DamageCase{"Intact", kThreeEntities, {"CIRCLE", "LINE", "ARC"}, 0, ""},
        // Zeros over "10\n1\n20" (lines 11 to 13) of the line: the line is lost, the arc
        // after it is read.
        DamageCase{"ZeroedInsideARecord", Zeroed(kThreeEntities, "10\n1\n20", 7),
                   {"CIRCLE", "ARC"}, 1, "unreadable data at line 11"},
        // Zeros over the line's start (line 9 on): the circle before it, whose end cannot be
        // told, is counted; the line is lost uncounted, so the words say so.
        DamageCase{"ZeroedOverARecordStart", Zeroed(kThreeEntities, "0\nLINE\n10", 9),
                   {"ARC"}, 1, "unreadable data at line 9"},
        // Zeros from inside a text value on, over the next lines: taken as text they would
        // swallow the lines up to the next line break (the line, here).
        DamageCase{"ZeroedFromInsideAText",
                   Zeroed(Dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "TEXT"}, {8, "walls"},
                               {1, "hello"}, {0, "LINE"}, {10, "1"}, {0, "ARC"}, {40, "2"},
                               {0, "ENDSEC"}, {0, "EOF"}}),
                          "lls\n1\nhe", 8),
                   {"LINE", "ARC"}, 1, "unreadable data at line 7"},
        // A record type cut by zeros: the record before it, whose end cannot be told, goes.
        DamageCase{"ZeroedRecordType", Zeroed(kThreeEntities, "LINE", 2),
                   {"ARC"}, 1, "unreadable data at line 9"},
        // Cut after the "0" of the arc: the line, whose end cannot be told, and the rest.
        DamageCase{"CutInsideTheEntities", kThreeEntities.substr(0, kThreeEntities.find("ARC")),
                   {"CIRCLE"}, 2, "the file ends early"},
        DamageCase{"CutAfterTheLastRecord", kThreeEntities.substr(0, kThreeEntities.find("0\nENDSEC")),
                   {"CIRCLE", "LINE", "ARC"}, 1, "the file ends early"}),
    [](const auto& info) { return std::string(info.param.name); });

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
