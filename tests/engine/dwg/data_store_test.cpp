// The data store of 2013-and-later DWG files: the binary modeler data read from it must be
// what the DXF twin of the drawing holds in its ACDSDATA section (the same records; the twins
// were saved apart, so the dates in the data's headers differ), and damage to the store is
// reported, never read past.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dwg/data_store.h"
#include "dwg/dwg_container.h"
#include "dwg/dwg_database.h"
#include "dwg_files.h"
#include "engine/dxf/dxf_reader.h"
#include "engine/model/acis_records.h"

namespace vz::engine::dwg {
namespace {

using test::CorpusDir;

std::map<uint64_t, std::vector<uint8_t>> AcdsModelerData(const model::Database& db) {
  std::map<uint64_t, std::vector<uint8_t>> out;
  for (const auto& s : db.raw_sections) {
    if (s.name != "ACDSDATA") continue;
    uint64_t handle = 0;
    bool data = false;
    for (const auto& t : s.tags) {
      if (t.code == 0) handle = 0, data = false;
      else if (t.code == 320) handle = model::ParseHandle(t.text);
      else if (t.code == 2) data = t.text == "ASM_Data";
      else if (t.code == 310 && data && handle)
        for (size_t i = 0; i + 1 < t.text.size(); i += 2)
          out[handle].push_back(static_cast<uint8_t>(std::stoi(t.text.substr(i, 2), nullptr, 16)));
    }
  }
  return out;
}

TEST(DataStore, ModelerDataMatchesTheDxfTwin) {
  const char* const twins[][2] = {
      {"libredwg/dwg/example_2013.dwg", "libredwg/dxf/example_2013.dxf"},
      {"acadsharp-samples/dwg/sample_AC1027.dwg", "acadsharp-samples/dxf/sample_AC1027_ascii.dxf"},
      {"acadsharp-samples/dwg/sample_AC1032.dwg", "acadsharp-samples/dxf/sample_AC1032_ascii.dxf"},
  };
  for (const auto& twin : twins) {
    SCOPED_TRACE(twin[0]);
    const std::string dwg = CorpusDir() + twin[0], dxf = CorpusDir() + twin[1];
    const auto from_dwg = ReadDwgDatabase(test::ReadFile(dwg), dwg, false).database.modeler_data;
    const auto from_dxf =
        AcdsModelerData(dxf::ReadDxf(dxf::ReadFileBytes(dxf), dxf, {}).database);
    ASSERT_FALSE(from_dxf.empty());
    ASSERT_EQ(from_dwg.size(), from_dxf.size());
    for (const auto& [handle, bytes] : from_dxf) {
      SCOPED_TRACE(handle);
      auto it = from_dwg.find(handle);
      ASSERT_NE(it, from_dwg.end());
      EXPECT_EQ(it->second.size(), bytes.size());
      const auto a = model::acis::ReadBinary(it->second), b = model::acis::ReadBinary(bytes);
      EXPECT_EQ(a.error, "");
      ASSERT_EQ(a.records.size(), b.records.size());
      for (size_t i = 0; i < a.records.size(); ++i) {
        EXPECT_EQ(a.records[i].type, b.records[i].type);
        ASSERT_EQ(a.records[i].values.size(), b.records[i].values.size());
        for (size_t k = 0; k < a.records[i].values.size(); ++k) {
          EXPECT_EQ(a.records[i].values[k].number, b.records[i].values[k].number);
          EXPECT_EQ(a.records[i].values[k].word, b.records[i].values[k].word);
        }
      }
    }
  }
}

TEST(DataStore, DamageIsReported) {
  const std::string path = CorpusDir() + "libredwg/dwg/example_2013.dwg";
  const std::vector<uint8_t> file = test::ReadFile(path);
  const std::vector<uint8_t> store = ReadDwgContainer(file, path).data_store;
  ASSERT_GT(store.size(), 1000u);
  ASSERT_EQ(ReadDataStore(store).error, "");
  // Cut short anywhere before its last record, or with its counts broken, the store says so.
  for (size_t n : {size_t{0}, size_t{40}, store.size() / 4, store.size() / 2}) {
    SCOPED_TRACE(n);
    std::vector<uint8_t> cut(store.begin(), store.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_NE(ReadDataStore(cut).error, "");
  }
  std::vector<uint8_t> bad_count = store;
  bad_count[32] = bad_count[33] = bad_count[34] = bad_count[35] = 0xff;  // segment count
  EXPECT_NE(ReadDataStore(bad_count).error.find("segment count"), std::string::npos);
}

}  // namespace
}  // namespace vz::engine::dwg
