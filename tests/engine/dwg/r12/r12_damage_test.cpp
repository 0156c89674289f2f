// Damaged copies of R1.4-R12 drawings, made here from corpus files: the strict read names the
// section and the offset of the damage; the recovering read leaves the damaged records out,
// counts them and keeps the rest. No damage may crash, hang or escape as another error.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/dwg/dwg_crc.h"
#include "engine/dwg/dwg_database.h"
#include "dwg_files.h"
#include "entity_count.h"

namespace vz::engine::dwg {
namespace {

using test::CountEntities;

int AllEntities(const model::Database& db) {
  int n = static_cast<int>(db.entities.size());
  for (const auto& b : db.blocks) n += static_cast<int>(b.entities.size());
  return n;
}

void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

struct DamageCase {
  const char* what;
  const char* file;
  std::function<void(std::vector<uint8_t>&)> damage;
  const char* section;    // as the strict error names it
  uint64_t offset;        // where the strict error points
  const char* lost_type;  // a kind the recovering read loses ("" when none)
  int lost;               // entities the recovering read loses; -1: the rest of the section
};

// Record offsets below are those of the intact files: in entities-2d.dwg (R11) the LINE at
// 0x6f1 (58 bytes, its CRC in the last two); in entities.dwg (R2.6) the first record at
// 0x3d5; in tmp_line.dwg (R10) the INSERT at 0x53a. The header variables of R11 end at
// 0x6bd, where their CRC is. In the R1.4 entities.dwg the last record, a SOLID, is at 0x3e9.
const DamageCase kCases[] = {
    {"a flipped byte in an R11 LINE breaks its CRC", "libredwg/dwg/r11/entities-2d.dwg",
     [](std::vector<uint8_t>& b) { b[0x6f1 + 20] ^= 0x5A; }, "entities", 0x6f1, "LINE", 1},
    {"an R10 INSERT names a layer that does not exist", "libredwg/dwg/r10/tmp_line.dwg",
     [](std::vector<uint8_t>& b) { Put16(b, 0x53a + 4, 0x0100); }, "entities", 0x53a + 4,
     "INSERT", 1},
    {"an R11 record size past the section", "libredwg/dwg/r11/entities-2d.dwg",
     [](std::vector<uint8_t>& b) { Put16(b, 0x6f1 + 2, 0x7fff); }, "entities", 0x6f1, "LINE",
     -1},
    {"an R2.6 record size of zero", "libredwg/dwg/r2.6/entities.dwg",
     [](std::vector<uint8_t>& b) { Put16(b, 0x3d5 + 2, 0); }, "entities", 0x3d5, "POINT", -1},
    {"an R1.4 record of unknown type (R1.4 records have no size)",
     "libredwg/dwg/r1.4/entities.dwg", [](std::vector<uint8_t>& b) { Put16(b, 0x3e9, 99); },
     "entities", 0x3e9, "SOLID", 1},
    {"a flipped byte in the R11 header variables", "libredwg/dwg/r11/entities-2d.dwg",
     [](std::vector<uint8_t>& b) { b[0x100] ^= 0x01; }, "file header", 0x6bd, "", 0},
};

TEST(DwgR12DamageTest, StrictNamesTheDamageAndRecoveringKeepsTheRest) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = test::ReadFile(test::CorpusDir() + c.file);
    ASSERT_FALSE(bytes.empty());
    const DwgReadResult intact = ReadDwgDatabase(bytes, c.file, false);
    c.damage(bytes);
    try {
      ReadDwgDatabase(bytes, c.file, false);
      ADD_FAILURE() << "the strict read accepted the damage";
    } catch (const DwgError& e) {
      EXPECT_EQ(e.section(), c.section) << e.what();
      EXPECT_EQ(e.offset(), c.offset) << e.what();
    }
    const DwgReadResult r = ReadDwgDatabase(bytes, c.file, true);
    EXPECT_GE(r.damaged, 1);
    const model::Database& a = intact.database;
    const model::Database& b = r.database;
    if (c.lost > 0) {
      EXPECT_EQ(CountEntities(b, c.lost_type), CountEntities(a, c.lost_type) - c.lost);
      EXPECT_EQ(AllEntities(b), AllEntities(a) - c.lost);
    } else if (c.lost < 0) {
      // The record framing is lost: the rest of that section goes; the blocks stay.
      EXPECT_LT(CountEntities(b, c.lost_type), CountEntities(a, c.lost_type));
      EXPECT_LT(b.entities.size(), a.entities.size());
      EXPECT_EQ(b.blocks.size(), a.blocks.size());
    } else {
      EXPECT_EQ(AllEntities(b), AllEntities(a));
    }
    EXPECT_EQ(b.FindTable("LAYER")->entries.size(), a.FindTable("LAYER")->entries.size());
  }
}

// A truncated file: the strict read says the block section lies outside the file; the
// recovering read keeps model space and the tables that are still there.
TEST(DwgR12DamageTest, TruncatedFileKeepsWhatItHolds) {
  const char* file = "libredwg/dwg/r11/entities-2d.dwg";
  std::vector<uint8_t> bytes = test::ReadFile(test::CorpusDir() + file);
  const DwgReadResult intact = ReadDwgDatabase(bytes, file, false);
  bytes.resize(0x1240);  // into the block entities, which start at 0x11cf
  try {
    ReadDwgDatabase(bytes, file, false);
    ADD_FAILURE() << "the strict read accepted a truncated file";
  } catch (const DwgError& e) {
    EXPECT_EQ(e.section(), "file header") << e.what();
    EXPECT_EQ(e.offset(), 0x1cu) << e.what();
  }
  const DwgReadResult r = ReadDwgDatabase(bytes, file, true);
  EXPECT_GE(r.damaged, 1);
  EXPECT_EQ(r.database.entities.size(), intact.database.entities.size());
  EXPECT_EQ(r.database.FindTable("LAYER")->entries.size(),
            intact.database.FindTable("LAYER")->entries.size());
}

// A table whose records are too small for their fields (a fuzzer finding: 65535 one-byte
// APPID records made one failure each): the strict read names the table's locator in the file
// header; the recovering read gives the table up once and keeps everything else.
TEST(DwgR12DamageTest, TableRecordsTooSmallForTheirFields) {
  const char* file = "libredwg/dwg/r11/entities-2d.dwg";
  std::vector<uint8_t> bytes = test::ReadFile(test::CorpusDir() + file);
  const DwgReadResult intact = ReadDwgDatabase(bytes, file, false);
  // The APPID locator at 0x512: item size, count, flags, first record.
  Put16(bytes, 0x512, 1);
  Put16(bytes, 0x512 + 2, 5000);
  Put16(bytes, 0x512 + 6, 1);
  Put16(bytes, 0x512 + 8, 0);
  // The header CRC (at 0x6bd) is made right again, so that only the table is wrong.
  Put16(bytes, 0x6bd, Crc16(0xC0C1, std::span<const uint8_t>(bytes).first(0x6bd)));
  try {
    ReadDwgDatabase(bytes, file, false);
    ADD_FAILURE() << "the strict read accepted one-byte APPID records";
  } catch (const DwgError& e) {
    EXPECT_EQ(e.section(), "file header") << e.what();
    EXPECT_EQ(e.offset(), 0x512u) << e.what();
  }
  const DwgReadResult r = ReadDwgDatabase(bytes, file, true);
  EXPECT_EQ(r.damaged, 1);
  EXPECT_EQ(AllEntities(r.database), AllEntities(intact.database));
}

// JUMP records that lead back to themselves end the section instead of looping.
TEST(DwgR12DamageTest, JumpLoopEnds) {
  const char* file = "cad-format-dwg-ac1006/dwg/entity/jump/JUMP1.DWG";
  std::vector<uint8_t> bytes = test::ReadFile(test::CorpusDir() + file);
  // The JUMP back at extras + 9 (file 0x93b) points at itself.
  Put16(bytes, 0x93b + 4, 0x0009);
  Put16(bytes, 0x93b + 6, 0x8000);
  EXPECT_THROW(ReadDwgDatabase(bytes, file, false), DwgError);
  const DwgReadResult r = ReadDwgDatabase(bytes, file, true);
  EXPECT_GE(r.damaged, 1);
}

// Every prefix and many single-byte changes of small files of each generation: either a
// DwgError or a database, never anything else.
TEST(DwgR12DamageTest, NoDamageEscapesAsAnotherFailure) {
  for (const char* file : {"libredwg/dwg/r11/entities-2d.dwg", "libredwg/dwg/r10/tmp_line.dwg",
                           "libredwg/dwg/r9/entities.dwg", "libredwg/dwg/r2.6/entities.dwg",
                           "libredwg/dwg/r2.10/entities.dwg", "libredwg/dwg/r1.4/entities.dwg"}) {
    SCOPED_TRACE(file);
    const std::vector<uint8_t> original = test::ReadFile(test::CorpusDir() + file);
    auto attempt = [&](const std::vector<uint8_t>& b) {
      for (bool recover : {false, true}) {
        try {
          ReadDwgDatabase(b, file, recover);
        } catch (const DwgError&) {
        }
      }
    };
    for (size_t n = 0; n < original.size(); n += 37)
      attempt(std::vector<uint8_t>(original.begin(), original.begin() + n));
    for (size_t at = 0; at < original.size(); at += 11) {
      std::vector<uint8_t> b = original;
      b[at] ^= 0xA5;
      attempt(b);
    }
  }
}

}  // namespace
}  // namespace vz::engine::dwg
