// The table family read from DWG (table styles, cell style maps, fields, field lists): each
// record holds, code by code and in order, the tags of the same record in the DXF twin of the
// drawing; written as DWG 2000 and 2004 the records read back decoded with the same tags.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/dwg/dwg_database.h"
#include "engine/dwg/dwg_writer.h"
#include "dwg_files.h"
#include "engine/dwg/tools/record_compare.h"
#include "engine/dxf/dxf_reader.h"
#include "twin_tags.h"

namespace vz::engine::dwg {
namespace {

using test::SameValue;
using test::TwinOf;

using model::Object;
using model::Tag;


// Every record handle a database holds: a reference survives writing when its record does,
// whether an object, a table entry or an entity (a table carried as a proxy entity, say).
std::unordered_set<uint64_t> AllHandles(const model::Database& db) {
  std::unordered_set<uint64_t> all;
  for (const auto& o : db.objects) all.insert(o.handle);
  for (const auto& e : db.entities) all.insert(e.handle);
  for (const auto& t : db.tables) {
    all.insert(t.head.handle);
    for (const auto& r : t.entries) all.insert(r.handle);
  }
  for (const auto& b : db.blocks) {
    all.insert(b.begin.handle);
    all.insert(b.end.handle);
    for (const auto& e : b.entities) all.insert(e.handle);
  }
  return all;
}

// The record's own tags: from its first subclass marker to its extended data.
std::vector<Tag> OwnTags(const Object& o) {
  std::vector<Tag> out;
  bool own = false;
  for (size_t i = 0; i < o.XDataBegin(); ++i) {
    own = own || o.tags[i].code == 100;
    if (own) out.push_back(o.tags[i]);
  }
  return out;
}

TEST(TableKinds, HoldTheTwinsTagsInOrder) {
  // A DXF save makes new cell style maps and table geometries (other handles): such records
  // are paired in the order the files hold them.
  struct Case {
    const char* file;
    const char* kind;
    bool by_handle = true;
  };
  const Case cases[] = {
      {"nextgis-dwg-samples/dwg/circle_2000.dwg", "TABLESTYLE"},
      {"nextgis-dwg-samples/dwg/circle_2004.dwg", "TABLESTYLE"},
      {"nextgis-dwg-samples/dwg/point2d_2007.dwg", "TABLESTYLE"},
      {"nextgis-dwg-samples/dwg/circle_2010.dwg", "TABLESTYLE"},
      {"nextgis-dwg-samples/dwg/point2d_2013.dwg", "TABLESTYLE"},
      {"acadsharp-samples/dwg/sample_AC1032.dwg", "TABLESTYLE"},
      {"acadsharp-samples/dwg/sample_AC1018.dwg", "CELLSTYLEMAP", false},
      {"acadsharp-samples/dwg/sample_AC1021.dwg", "CELLSTYLEMAP", false},
      {"acadsharp-samples/dwg/sample_AC1015.dwg", "TABLESTYLE"},
      {"acadsharp-samples/dwg/sample_AC1015.dwg", "TABLEGEOMETRY", false},
      {"libredwg/dwg/2000/TS1.dwg", "FIELD"},
      {"libredwg/dwg/2000/TS1.dwg", "FIELDLIST"},
      {"acadsharp-samples/dwg/sample_AC1018.dwg", "TABLEGEOMETRY", false},
      {"acadsharp-samples/dwg/sample_AC1032.dwg", "TABLEGEOMETRY", false},
      {"acadsharp-samples/dwg/sample_AC1021.dwg", "TABLESTYLE"},
      {"acadsharp-samples/dwg/sample_AC1024.dwg", "TABLESTYLE"},
      {"nextgis-dwg-samples/dwg/point2d_2007.dwg", "CELLSTYLEMAP", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.kind);
    const std::string twin = test::TwinOf(c.file);
    ASSERT_FALSE(twin.empty());
    const model::Database dwg =
        ReadDwgDatabase(test::ReadFile(test::CorpusDir() + c.file), c.file, false).database;
    const model::Database dxf =
        dxf::ReadDxf(dxf::ReadFileBytes(test::CorpusDir() + twin), twin, {}).database;
    std::vector<const Object*> got, want;
    for (const auto& o : dwg.objects)
      if (o.type == c.kind) got.push_back(&o);
    for (const auto& o : dxf.objects)
      if (o.type == c.kind) want.push_back(&o);
    ASSERT_EQ(got.size(), want.size());
    const auto got_by_handle = RecordsByHandle(dwg);
    int compared = 0;
    for (size_t i = 0; i < want.size(); ++i) {
      const std::string where = model::FormatHandle(want[i]->handle);
      const Object* g = got[i];
      if (c.by_handle) {
        auto it = got_by_handle.find(want[i]->handle);
        if (it == got_by_handle.end()) {
          ADD_FAILURE() << where << " is not in the DWG";
          continue;
        }
        g = it->second;
      }
      EXPECT_EQ(g->kept, nullptr) << where << " is kept as data";
      EXPECT_EQ(test::FirstDifference(OwnTags(*g), OwnTags(*want[i])), "") << where;
      ++compared;
    }
    EXPECT_GT(compared, 0) << "the twin holds no " << c.kind;
  }
}

// The tags a record should read back with from a DWG of `written` release: references to
// records not written are gone, and a table style of the 2010 form comes back in the older
// form (no leading version 280; the value format 90, 91, 1 of its rows only from 2007).
std::vector<Tag> ExpectedBack(const Object& o, model::Release source, model::Release written,
                              const std::unordered_set<uint64_t>& after) {
  std::vector<Tag> want;
  const bool style_2010 = o.type == "TABLESTYLE" && source >= model::Release::R2010;
  bool after_marker = false;
  for (const Tag& t : o.tags) {
    if (t.code >= 330 && t.code <= 369 && t.code != 340 && !after.count(model::ParseHandle(t.text)))
      continue;
    if (style_2010 && after_marker && t.code == 280 && want.back().code == 100) continue;
    if (style_2010 && written < model::Release::R2007 && t.code >= 90 && t.code <= 91) continue;
    if (style_2010 && written < model::Release::R2007 && t.code == 1) continue;
    after_marker = after_marker || t.code == 100;
    if (t.code == 102 && t.text == "}" && !want.empty() && want.back().code == 102)
      want.pop_back();  // a group left empty is not written
    else
      want.push_back(t);
  }
  return want;
}

TEST(TableKinds, WrittenAsDwgReadBackWithTheirTags) {
  struct Case {
    const char* file;
    model::Release release;
    std::vector<const char*> kinds;
  };
  using R = model::Release;
  const Case cases[] = {
      {"libredwg/dwg/2000/TS1.dwg", R::R2000, {"TABLESTYLE", "FIELD", "FIELDLIST"}},
      {"apache-tika/dwg/testDWG2004.dwg", R::R2004, {"TABLESTYLE", "FIELD", "FIELDLIST"}},
      {"acadsharp-samples/dwg/sample_AC1018.dwg", R::R2004, {"TABLESTYLE", "CELLSTYLEMAP"}},
      {"nextgis-dwg-samples/dwg/circle_2004.dwg", R::R2004, {"CELLSTYLEMAP"}},
      {"nextgis-dwg-samples/dwg/circle_2010.dwg", R::R2004, {"TABLESTYLE"}},
      {"acadsharp-samples/dwg/sample_AC1032.dwg", R::R2004, {"TABLESTYLE"}},
      {"nextgis-dwg-samples/dwg/circle_2000.dwg", R::R2000, {"TABLESTYLE", "CELLSTYLEMAP"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const DwgReadResult first =
        ReadDwgDatabase(test::ReadFile(test::CorpusDir() + c.file), c.file, false);
    const DwgWriteResult written = WriteDwg(first.database, c.release);
    const DwgReadResult second = ReadDwgDatabase(written.bytes, "written", false);
    const auto before = RecordsByHandle(first.database), after = RecordsByHandle(second.database);
    const auto written_handles = AllHandles(second.database);
    for (const char* kind : c.kinds) {
      int found = 0;
      for (const auto& [handle, o] : before) {
        if (o->type != kind) continue;
        ++found;
        const std::string where = std::string(kind) + " " + model::FormatHandle(handle);
        auto it = after.find(handle);
        if (it == after.end()) {
          ADD_FAILURE() << where << " not written";
          continue;
        }
        EXPECT_EQ(it->second->kept, nullptr) << where;
        EXPECT_EQ(test::FirstDifference(it->second->tags,
                                  ExpectedBack(*o, first.database.release, c.release, written_handles)),
                  "")
            << where;
      }
      EXPECT_GT(found, 0) << "no " << kind << " read";
    }
  }
}

}  // namespace
}  // namespace vz::engine::dwg
