// Tables read from DWG (the form of files up to 2007): each ACAD_TABLE holds, code by code
// and in order, the tags of the same entity in the DXF twin of the drawing, from its block
// reference part on.
#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "dwg_files.h"
#include "engine/dwg/dwg_database.h"
#include "engine/dwg/dwg_writer.h"
#include "engine/dxf/dxf_reader.h"
#include "twin_tags.h"

namespace vz::engine::dwg {
namespace {

using model::Object;
using model::Tag;

std::vector<const Object*> Tables(const model::Database& db) {
  std::vector<const Object*> out;
  for (const auto& e : db.entities)
    if (e.type == "ACAD_TABLE") out.push_back(&e);
  for (const auto& b : db.blocks)
    for (const auto& e : b.entities)
      if (e.type == "ACAD_TABLE") out.push_back(&e);
  return out;
}

// The names of the anonymous block records by handle.
std::unordered_map<uint64_t, std::string> AnonymousBlocks(const model::Database& db) {
  std::unordered_map<uint64_t, std::string> names;
  for (const auto& t : db.tables)
    if (t.name == "BLOCK_RECORD")
      for (const auto& r : t.entries)
        if (r.Text(2).starts_with("*")) names[r.handle] = r.Text(2);
  return names;
}

// The table's tags from its block reference marker to its extended data. Anonymous blocks
// are numbered by each reader, and a drawing saved again may give them other handles: for
// them only the kind of the name is compared (*T, *U).
std::vector<Tag> TableTags(const Object& o, const model::Database& db) {
  const auto anonymous = AnonymousBlocks(db);
  std::vector<Tag> out;
  bool own = false;
  for (size_t i = 0; i < o.XDataBegin(); ++i) {
    own = own || (o.tags[i].code == 100 && o.tags[i].text == "AcDbBlockReference");
    if (!own) continue;
    Tag t = o.tags[i];
    if (t.code == 2 && t.text.starts_with("*")) t.text = t.text.substr(0, 2);
    if (t.code == 340 || t.code == 343) {
      auto it = anonymous.find(model::ParseHandle(t.text));
      if (it != anonymous.end()) t = Tag::Text(t.code, it->second.substr(0, 2));
    }
    out.push_back(t);
  }
  return out;
}

TEST(TableEntity, HoldsTheTwinsTagsInOrder) {
  // Text cells of 2000 files with overrides of every kind, block cells, merged cells (the
  // acadsharp samples); a plain table (TS1); 2004 and 2007 (cell values).
  const char* files[] = {
      "acadsharp-samples/dwg/sample_AC1015.dwg", "libredwg/dwg/2000/TS1.dwg",
      "libredwg/dwg/example_2000.dwg",           "acadsharp-samples/dwg/sample_AC1018.dwg",
      "libredwg/dwg/example_2004.dwg",           "acadsharp-samples/dwg/sample_AC1021.dwg",
  };
  for (const char* file : files) {
    SCOPED_TRACE(file);
    const std::string twin = test::TwinOf(file);
    ASSERT_FALSE(twin.empty());
    const model::Database dwg =
        ReadDwgDatabase(test::ReadFile(test::CorpusDir() + file), file, false).database;
    const model::Database dxf =
        dxf::ReadDxf(dxf::ReadFileBytes(test::CorpusDir() + twin), twin, {}).database;
    const auto want = Tables(dxf);
    ASSERT_FALSE(want.empty()) << "the twin holds no table";
    for (const Object* w : want) {
      const std::string where = model::FormatHandle(w->handle);
      const Object* g = nullptr;
      for (const Object* t : Tables(dwg))
        if (t->handle == w->handle) g = t;
      if (!g) {
        ADD_FAILURE() << where << " is not in the DWG";
        continue;
      }
      EXPECT_EQ(g->kept, nullptr) << where << " is kept as data";
      EXPECT_EQ(test::FirstDifference(TableTags(*g, dwg), TableTags(*w, dxf)), "") << where;
    }
  }
}

// The cell texts of a table, in either form (1 and 2 before 2007, the value's 302 after).
std::vector<std::string> CellTexts(const Object& o) {
  std::vector<std::string> texts;
  bool value = false;
  for (const Tag& t : o.tags) {
    if (t.code == 171) texts.emplace_back();
    if (t.code == 301) value = true;
    if (t.code == 304) value = false;
    if (texts.empty()) continue;
    if ((t.code == 1 || t.code == 2) && !value) texts.back() += t.text;
    if (t.code == 302 && value) texts.back() = t.text;
  }
  return texts;
}

TEST(TableEntity, WrittenAsDwgReadsBack) {
  // In the form of its release (before 2007 or from 2007) a table reads back with the same
  // tags; written in the other form, with the same cells and texts.
  struct Case {
    const char* file;
    model::Release release;
    bool same_form;
  };
  using R = model::Release;
  const Case cases[] = {
      {"acadsharp-samples/dwg/sample_AC1015.dwg", R::R2000, true},
      {"acadsharp-samples/dwg/sample_AC1015.dwg", R::R2004, true},
      {"acadsharp-samples/dwg/sample_AC1015.dwg", R::R2007, false},
      {"libredwg/dwg/example_2004.dwg", R::R2004, true},
      {"acadsharp-samples/dwg/sample_AC1021.dwg", R::R2007, true},
      {"acadsharp-samples/dwg/sample_AC1021.dwg", R::R2004, false},
      {"acadsharp-samples/dwg/sample_AC1014.dwg", R::R2000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " as " + std::string(model::ReleaseName(c.release)));
    const model::Database first =
        ReadDwgDatabase(test::ReadFile(test::CorpusDir() + c.file), c.file, false).database;
    const DwgWriteResult written = WriteDwg(first, c.release);
    const model::Database second = ReadDwgDatabase(written.bytes, "written", false).database;
    const auto before = Tables(first);
    ASSERT_FALSE(before.empty());
    for (const Object* b : before) {
      const std::string where = model::FormatHandle(b->handle);
      const Object* a = nullptr;
      for (const Object* t : Tables(second))
        if (t->handle == b->handle) a = t;
      if (!a) {
        ADD_FAILURE() << where << " not written";
        continue;
      }
      EXPECT_EQ(a->kept, nullptr) << where;
      if (c.same_form) {
        EXPECT_EQ(test::FirstDifference(TableTags(*a, second), TableTags(*b, first)), "")
            << where;
      }
      EXPECT_EQ(CellTexts(*a), CellTexts(*b)) << where;
    }
  }
}

TEST(TableEntity, DamagedRowAndColumnCountsAreNotWrittenAsCells) {
  // A table whose counts claim a million by a million cells (damaged DXF data) is written
  // without cells instead of with a trillion empty ones.
  const char* file = "libredwg/dwg/2000/TS1.dwg";
  model::Database db =
      ReadDwgDatabase(test::ReadFile(test::CorpusDir() + file), file, false).database;
  int changed = 0;
  for (auto& e : db.entities) {
    if (e.type != "ACAD_TABLE") continue;
    bool in_table = false;
    for (Tag& t : e.tags) {
      in_table = in_table || (t.code == 100 && t.text == "AcDbTable");
      if (in_table && (t.code == 91 || t.code == 92)) {
        t = Tag::Int(t.code, 1000000);
        ++changed;
        if (t.code == 92) break;
      }
    }
  }
  ASSERT_EQ(changed, 2);
  const model::Database back =
      ReadDwgDatabase(WriteDwg(db, model::Release::R2004).bytes, "written", false).database;
  const auto tables = Tables(back);
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0]->kept, nullptr);
  std::vector<int64_t> counts;  // 91 rows and 92 columns of the table part
  bool in_table = false;
  for (const Tag& t : tables[0]->tags) {
    in_table = in_table || (t.code == 100 && t.text == "AcDbTable");
    if (in_table && (t.code == 91 || t.code == 92) && counts.size() < 2) counts.push_back(t.integer);
  }
  EXPECT_EQ(counts, (std::vector<int64_t>{0, 0}));
  EXPECT_TRUE(CellTexts(*tables[0]).empty());
}

}  // namespace
}  // namespace vz::engine::dwg
