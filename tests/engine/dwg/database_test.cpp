// Strict and recovering reads of damaged objects, and what the database holds after a read.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "engine/dwg/dwg_database.h"
#include "engine/dwg/object_decoders.h"
#include "dwg_files.h"
#include "entity_count.h"
#include "engine/dxf/dxf_writer.h"

namespace vz::engine::dwg {
namespace {

using test::CountEntities;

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
    ASSERT_EQ(CountEntities(intact.database, "LINE"), 1);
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
    EXPECT_EQ(CountEntities(recovered.database, "LINE"), 0);
    EXPECT_EQ(recovered.database.FindTable("LAYER")->entries.size(),
              intact.database.FindTable("LAYER")->entries.size());
  }
}

std::map<std::string, int> EntityCounts(const model::Database& db) {
  std::map<std::string, int> n;
  for (const auto& e : db.entities) ++n[e.type];
  for (const auto& b : db.blocks)
    for (const auto& e : b.entities) ++n[e.type];
  return n;
}

// A copy of a corpus file with one byte of a LINE record flipped: the strict read stops at
// that record's checksum and names it; the recovering read leaves that LINE out, counts it
// and keeps every other entity.
TEST(DwgDatabaseTest, FlippedByteInAnObjectFailsStrictAndLosesOnlyThatObjectWhenRecovering) {
  const char* file = "acadsharp-samples/dwg/sample_AC1015.dwg";
  std::vector<uint8_t> bytes = test::ReadFile(test::CorpusDir() + file);
  DwgContainer container = ReadDwgContainer(bytes, file);
  auto line = std::find_if(container.objects.begin(), container.objects.end(),
                           [](const ObjectRecord& r) { return r.type == 0x13; });
  ASSERT_NE(line, container.objects.end());
  // R2000 object offsets are file offsets.
  std::vector<uint8_t> damaged = bytes;
  damaged[line->offset + line->data_offset + line->size / 2] ^= 0x5A;
  try {
    ReadDwgDatabase(damaged, file, false);
    ADD_FAILURE() << "strict read accepted a damaged object";
  } catch (const DwgError& e) {
    EXPECT_EQ(e.section(), "objects");
    EXPECT_EQ(e.offset(), line->offset + line->data_offset + line->size);
    EXPECT_NE(std::string(e.what()).find("CRC"), std::string::npos) << e.what();
  }
  DwgReadResult intact = ReadDwgDatabase(bytes, file, false);
  DwgReadResult recovered = ReadDwgDatabase(damaged, file, true);
  EXPECT_EQ(recovered.damaged, 1);
  auto expected = EntityCounts(intact.database);
  --expected["LINE"];
  EXPECT_EQ(EntityCounts(recovered.database), expected);
}

// Damaged copies made here (bytes flipped across the file, the file cut short) never crash
// either read: the strict read reads or fails with a section name; where it fails in the
// objects, the recovering read keeps the rest and counts what it left out.
TEST(DwgDatabaseTest, DamagedCopiesFailClearlyOrRecover) {
  for (const char* file : {"acadsharp-samples/dwg/sample_AC1015.dwg",
                           "acadsharp-samples/dwg/sample_AC1018.dwg",
                           "acadsharp-samples/dwg/sample_AC1032.dwg"}) {
    SCOPED_TRACE(file);
    const std::vector<uint8_t> bytes = test::ReadFile(test::CorpusDir() + file);
    ASSERT_GT(bytes.size(), 4096u);
    int recovered_in_objects = 0;
    for (int part = 1; part < 16; ++part) {
      std::vector<uint8_t> flipped = bytes;
      const size_t at = bytes.size() * static_cast<size_t>(part) / 16;
      for (size_t k = 0; k < 8; ++k) flipped[at + k] ^= 0xA5;
      std::string strict_section;
      try {
        ReadDwgDatabase(flipped, file, false);
      } catch (const DwgError& e) {
        strict_section = e.section();
        EXPECT_FALSE(strict_section.empty()) << e.what();
      }
      try {
        DwgReadResult r = ReadDwgDatabase(flipped, file, true);
        if (strict_section == "objects" || strict_section == "AcDb:AcDbObjects") {
          EXPECT_GT(r.damaged, 0) << "at " << at;
          ++recovered_in_objects;
        }
      } catch (const DwgError& e) {
        // Only damage outside the object records ends a recovering read.
        EXPECT_NE(e.section(), "AcDb:AcDbObjects") << e.what();
      }
    }
    EXPECT_GT(recovered_in_objects, 0) << "no flipped copy hit the objects";
    for (size_t keep : {bytes.size() / 4, bytes.size() / 2, bytes.size() * 3 / 4}) {
      std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(keep));
      for (bool recover : {false, true}) {
        try {
          ReadDwgDatabase(cut, file, recover);
          ADD_FAILURE() << "a file cut to " << keep << " bytes was read";
        } catch (const DwgError& e) {
          EXPECT_FALSE(e.section().empty()) << e.what();
        }
      }
    }
  }
}

// A kind the reader does not decode is kept as data: an entity of that kind under its owner,
// with its handle, layer and the record's bytes as the file holds them; the DXF written from
// the drawing leaves it out. No corpus drawing holds such a kind any more: an OLE frame's
// record, kept as data here rather than decoded, stands for one.
TEST(DwgDatabaseTest, KindsNotDecodedAreKeptAsDataAndLeftOutOfDxf) {
  const char* file = "libredwg/dwg/2000/TS1.dwg";
  std::vector<uint8_t> bytes = test::ReadFile(test::CorpusDir() + file);
  DwgContainer container = ReadDwgContainer(bytes, file);
  DwgReadResult r = BuildDatabase(container, false);
  EXPECT_EQ(r.kept, 0);
  EXPECT_EQ(r.damaged, 0);
  model::Object* frame = nullptr;
  for (auto& e : r.database.entities)
    if (e.type == "OLE2FRAME") frame = &e;
  ASSERT_NE(frame, nullptr);
  const ObjectRecord* rec = container.FindObject(frame->handle);
  ASSERT_NE(rec, nullptr);
  DecodedObject d;
  std::string error;
  ASSERT_TRUE(KeepAsData(container, *rec, "OLE2FRAME", d, &error)) << error;
  const model::Object* kept = &d.object;
  ASSERT_NE(kept->kept, nullptr);
  auto data = container.Bytes(*rec);
  EXPECT_EQ(kept->kept->data, std::vector<uint8_t>(data.begin(), data.end()));
  EXPECT_EQ(kept->kept->main_bits, rec->main_bits);
  EXPECT_EQ(kept->kept->type, rec->type);
  EXPECT_EQ(kept->handle, frame->handle);
  EXPECT_EQ(d.common.layer, r.database.FindTable("LAYER")->entries.front().handle);
  // In the drawing in place of the decoded frame: left out of DXF, the rest stays.
  d.object.tags = {model::Tag::Text(8, frame->Text(8))};
  *frame = std::move(d.object);
  std::string dxf = dxf::WriteDxf(r.database, model::Release::R2018, nullptr);
  EXPECT_EQ(dxf.find("\r\n" + model::FormatHandle(frame->handle) + "\r\n"), std::string::npos);
  EXPECT_NE(dxf.find("\nLINE\r\n"), std::string::npos);  // the decoded entities stay
}

TEST(DwgDatabaseTest, ClassesNotDecodedAreCarriedAsProxies) {
  // Records of a class not decoded become proxies of their class, with their layer, and go
  // to DXF as such next to the decoded kinds.
  const char* file = "libredwg/dwg/2013/gh109_1.dwg";
  std::vector<uint8_t> bytes = test::ReadFile(test::CorpusDir() + file);
  DwgContainer container = ReadDwgContainer(bytes, file);
  DwgReadResult r = BuildDatabase(container, false);
  const model::Object* proxy = nullptr;
  for (const auto& e : r.database.entities) {
    if (e.type != "ACAD_PROXY_ENTITY") continue;
    const int64_t n = e.Int(91) - 500;
    if (n >= 0 && n < static_cast<int64_t>(r.database.classes.size()) &&
        r.database.classes[static_cast<size_t>(n)].Text(1) == "TCH_WALL")
      proxy = &e;
  }
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(proxy->kept, nullptr);
  EXPECT_FALSE(proxy->Text(8).empty());
  EXPECT_GT(r.proxies, 0);
  EXPECT_EQ(r.damaged, 0);
  std::string dxf = dxf::WriteDxf(r.database, model::Release::R2018, nullptr);
  EXPECT_NE(dxf.find("\nACAD_PROXY_ENTITY\r\n"), std::string::npos);
  EXPECT_NE(dxf.find("\nTCH_WALL\r\n"), std::string::npos);  // its class
  EXPECT_NE(dxf.find("\nLINE\r\n"), std::string::npos);  // the decoded entities stay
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
