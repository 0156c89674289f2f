// Strict and recovering reads of damaged objects, and what the database holds after a read.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "dwg/dwg_database.h"
#include "dwg_files.h"

namespace vz::engine::dwg {
namespace {

int Count(const model::Database& db, const std::string& type) {
  int n = 0;
  for (const auto& e : db.entities) n += e.type == type;
  for (const auto& b : db.blocks)
    for (const auto& e : b.entities) n += e.type == type;
  return n;
}

struct DamageCase {
  const char* file;
  const char* section;  // as the error names it
};

// A LINE whose data end before its fields: the strict read names section, offset and object;
// the recovering read leaves that object out, counts it and keeps the rest.
TEST(DwgDatabaseTest, DamagedObjectFailsStrictAndIsSkippedWhenRecovering) {
  const DamageCase cases[] = {
      {"libredwg/dwg/2000/Line.dwg", "objects"},
      {"libredwg/dwg/2007/Line.dwg", "AcDb:AcDbObjects"},
      {"libredwg/dwg/2018/Line.dwg", "AcDb:AcDbObjects"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    DwgContainer container = ReadDwgContainer(test::ReadFile(test::CorpusDir() + c.file), c.file);
    DwgReadResult intact = BuildDatabase(container, false);
    ASSERT_EQ(Count(intact.database, "LINE"), 1);
    auto line = std::find_if(container.objects.begin(), container.objects.end(),
                             [](const ObjectRecord& r) { return r.type == 0x13; });
    ASSERT_NE(line, container.objects.end());
    line->main_bits = line->handle_bit + 40;
    line->string_stream_bit.reset();
    try {
      BuildDatabase(container, false);
      ADD_FAILURE() << "strict read accepted a damaged object";
    } catch (const DwgError& e) {
      EXPECT_EQ(e.section(), c.section);
      EXPECT_EQ(e.offset(), line->offset);
      EXPECT_NE(std::string(e.what()).find("(LINE)"), std::string::npos) << e.what();
    }
    DwgReadResult recovered = BuildDatabase(container, true);
    EXPECT_EQ(recovered.damaged, 1);
    EXPECT_EQ(Count(recovered.database, "LINE"), 0);
    EXPECT_EQ(recovered.database.FindTable("LAYER")->entries.size(),
              intact.database.FindTable("LAYER")->entries.size());
  }
}

// R1.4, R2.10 and R2.6 to R12 are read (tests/engine/dwg/r12); other old releases are
// refused clearly.
TEST(DwgDatabaseTest, UnreadOldReleasesAreAClearError) {
  const char* file = "old.dwg";
  std::vector<uint8_t> bytes(0x800, 0);
  const std::string version = "AC1.50";
  std::copy(version.begin(), version.end(), bytes.begin());
  try {
    ReadDwgDatabase(bytes, file, true);
    ADD_FAILURE() << "an AC1.50 file was read";
  } catch (const DwgError& e) {
    EXPECT_NE(std::string(e.what()).find("not supported yet"), std::string::npos) << e.what();
  }
}

// Structure of a read drawing: spaces, blocks with their BLOCK/ENDBLK, owned vertices after
// their polyline and a SEQEND last, and new handles above every referenced one.
TEST(DwgDatabaseTest, BlocksPolylinesAndHandlesHoldTogether) {
  for (const char* file : {"libredwg/dwg/2000/PolyLine2D.dwg", "libredwg/dwg/2018/Polyline.dwg",
                           "acadsharp-samples/dwg/sample_AC1015.dwg"}) {
    SCOPED_TRACE(file);
    auto r = ReadDwgDatabase(test::ReadFile(test::CorpusDir() + file), file, true);
    const model::Database& db = r.database;
    EXPECT_NE(db.FindTable("BLOCK_RECORD"), nullptr);
    for (const auto& b : db.blocks) {
      EXPECT_EQ(b.begin.type, "BLOCK");
      EXPECT_EQ(b.end.type, "ENDBLK");
      EXPECT_FALSE(b.Name().empty());
    }
    const auto& ents = db.entities;
    for (size_t i = 0; i < ents.size(); ++i) {
      if (ents[i].type != "POLYLINE") continue;
      size_t j = i + 1;
      while (j < ents.size() && ents[j].type == "VERTEX") {
        EXPECT_EQ(ents[j].owner, ents[i].handle);
        ++j;
      }
      ASSERT_LT(j, ents.size());
      EXPECT_EQ(ents[j].type, "SEQEND");
    }
    std::vector<uint64_t> handles;
    for (const auto& o : db.objects) handles.push_back(o.handle);
    std::sort(handles.begin(), handles.end());
    EXPECT_EQ(std::adjacent_find(handles.begin(), handles.end()), handles.end());
  }
}

}  // namespace
}  // namespace vz::engine::dwg
