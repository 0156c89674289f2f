// Colours from colour books (DXF 430 "BOOK$NAME") through DWG 2004: the DBCOLOR objects, the
// entities that refer to them and layer colours that carry the names themselves.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dwg_files.h"
#include "dxf_fixture.h"
#include "engine/dwg/book_colour_name.h"
#include "engine/dwg/dwg_database.h"
#include "engine/dwg/dwg_writer.h"
#include "engine/dxf/dxf_reader.h"

namespace vz::engine::dwg {
namespace {

using Tags = std::vector<std::pair<int, std::string>>;

std::optional<std::string> TextOf(const model::Object& o, int code) {
  for (const auto& t : o.tags)
    if (t.code == code) return t.text;
  return std::nullopt;
}

std::optional<int64_t> IntOf(const model::Object& o, int code) {
  for (const auto& t : o.tags)
    if (t.code == code) return t.AsInt();
  return std::nullopt;
}

const model::Object* ByHandle(const model::Database& db, uint64_t h) {
  for (const auto& e : db.entities)
    if (e.handle == h) return &e;
  for (const auto& b : db.blocks)
    for (const auto& e : b.entities)
      if (e.handle == h) return &e;
  for (const auto& o : db.objects)
    if (o.handle == h) return &o;
  for (const auto& t : db.tables)
    for (const auto& e : t.entries)
      if (e.handle == h) return &e;
  return nullptr;
}

model::Database ReadBack(const model::Database& db, model::Release release) {
  const DwgWriteResult w = WriteDwg(db, release);
  return ReadDwgDatabase(w.bytes, "book.dwg", false).database;
}

TEST(BookColourName, SplitsAndJoinsAsDxfGivesIt) {
  struct Case {
    const char* dxf;
    const char* name;
    const char* book;
    int flags;
  } cases[] = {
      {"RAL CLASSIC$RAL 1006", "RAL 1006", "RAL CLASSIC", 3},
      {"DIC COLOR GUIDE(R)$DIC 7", "DIC 7", "DIC COLOR GUIDE(R)", 3},
      {"Just a name", "Just a name", "", 1},
  };
  for (const Case& c : cases) {
    const BookColourName n = SplitBookColour(c.dxf);
    EXPECT_EQ(n.name, c.name);
    EXPECT_EQ(n.book, c.book);
    EXPECT_EQ(n.flags(), c.flags);
    EXPECT_EQ(JoinBookColour(n), c.dxf);
  }
}

// A DXF drawing with a DBCOLOR, two entities using its colour (one with a transparency too)
// and a layer with a book colour of its own: written as DWG 2004 and read back.
TEST(BookColours, FixtureKeepsTheNamesThroughDwg2004) {
  const Tags t = {
      {0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1018"}, {0, "ENDSEC"},
      {0, "SECTION"}, {2, "TABLES"},
      {0, "TABLE"}, {2, "LAYER"}, {70, "1"},
      {0, "LAYER"}, {5, "40"}, {2, "Booked"}, {70, "0"}, {62, "31"}, {420, "16564615"},
      {430, "DIC COLOR GUIDE(R)$DIC 7"}, {6, "CONTINUOUS"},
      {0, "ENDTAB"}, {0, "ENDSEC"},
      {0, "SECTION"}, {2, "ENTITIES"},
      {0, "CIRCLE"}, {5, "50"}, {8, "Booked"}, {62, "42"}, {420, "14848000"},
      {430, "RAL CLASSIC$RAL 1006"}, {10, "1"}, {20, "2"}, {30, "0"}, {40, "3"},
      {0, "LINE"}, {5, "51"}, {8, "0"}, {62, "42"}, {420, "14848000"},
      {430, "RAL CLASSIC$RAL 1006"}, {440, "33554559"},
      {10, "0"}, {20, "0"}, {30, "0"}, {11, "1"}, {21, "1"}, {31, "0"},
      {0, "LINE"}, {5, "52"}, {8, "0"}, {62, "5"}, {420, "255"}, {430, "NO BOOK$NO COLOUR"},
      {10, "0"}, {20, "0"}, {30, "0"}, {11, "1"}, {21, "1"}, {31, "0"},
      {0, "ENDSEC"},
      {0, "SECTION"}, {2, "OBJECTS"},
      {0, "DICTIONARY"}, {5, "C"}, {330, "0"}, {100, "AcDbDictionary"},
      {3, "ACAD_COLOR"}, {350, "60"},
      {0, "DICTIONARY"}, {5, "60"}, {330, "C"}, {100, "AcDbDictionary"},
      {3, "RAL CLASSIC$RAL 1006"}, {350, "61"},
      {0, "DBCOLOR"}, {5, "61"}, {330, "60"}, {100, "AcDbColor"}, {62, "42"},
      {420, "14848000"}, {430, "RAL CLASSIC$RAL 1006"},
      {0, "ENDSEC"}, {0, "EOF"}};
  const model::Database db = dxf::ReadDxf(engine::test::Dxf(t), "book.dxf", {}).database;
  const model::Database back = ReadBack(db, model::Release::R2004);

  const model::Object* colour = ByHandle(back, 0x61);
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(colour->type, "DBCOLOR");
  EXPECT_EQ(IntOf(*colour, 420), 14848000);
  EXPECT_EQ(TextOf(*colour, 430), "RAL CLASSIC$RAL 1006");

  struct Expect {
    uint64_t handle;
    std::optional<int64_t> index, rgb, transparency;
    std::optional<std::string> name;
  } expect[] = {
      {0x50, 42, 14848000, std::nullopt, "RAL CLASSIC$RAL 1006"},
      {0x51, 42, 14848000, 0x0200007F, "RAL CLASSIC$RAL 1006"},
      // No DBCOLOR holds this name: the entity keeps its true colour only.
      {0x52, 5, 255, std::nullopt, std::nullopt},
  };
  for (const Expect& e : expect) {
    SCOPED_TRACE(e.handle);
    const model::Object* o = ByHandle(back, e.handle);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(IntOf(*o, 62), e.index);
    EXPECT_EQ(IntOf(*o, 420), e.rgb);
    EXPECT_EQ(IntOf(*o, 440), e.transparency);
    EXPECT_EQ(TextOf(*o, 430), e.name);
  }
  const model::Object* layer = ByHandle(back, 0x40);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(IntOf(*layer, 420), 16564615);
  EXPECT_EQ(TextOf(*layer, 430), "DIC COLOR GUIDE(R)$DIC 7");

  // DWG 2000 has no colour books: the entity keeps its index and nothing else of it.
  const model::Database old = ReadBack(db, model::Release::R2000);
  const model::Object* circle = ByHandle(old, 0x50);
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(IntOf(*circle, 62), 42);
  EXPECT_EQ(TextOf(*circle, 430), std::nullopt);
}

// A corpus drawing and its DXF twin: every book colour of the DXF (entities, layers, DBCOLOR
// objects) is read from the DWG with the same name and RGB, and is kept by DWG 2004 writing.
TEST(BookColours, CorpusDrawingMatchesItsDxfTwin) {
  const std::string dir = test::CorpusDir() + "acadsharp-samples/";
  const auto dwg = test::ReadFile(dir + "dwg/sample_AC1018.dwg");
  const auto dxf_bytes = test::ReadFile(dir + "dxf/sample_AC1018_ascii.dxf");
  const model::Database twin =
      dxf::ReadDxf(std::string(dxf_bytes.begin(), dxf_bytes.end()), "twin.dxf", {.recover = true})
          .database;
  const model::Database read = ReadDwgDatabase(dwg, "sample.dwg", false).database;
  const model::Database again = ReadBack(read, model::Release::R2004);

  std::vector<const model::Object*> booked;
  auto collect = [&](const model::Object& o) {
    if (TextOf(o, 430)) booked.push_back(&o);
  };
  for (const auto& e : twin.entities) collect(e);
  for (const auto& b : twin.blocks)
    for (const auto& e : b.entities) collect(e);
  for (const auto& o : twin.objects) collect(o);
  for (const auto& t : twin.tables)
    for (const auto& e : t.entries) collect(e);
  ASSERT_GE(booked.size(), 3u);  // a layer, an entity and the DBCOLOR
  for (const model::Object* want : booked) {
    SCOPED_TRACE(want->type + " " + std::to_string(want->handle));
    for (const model::Database* db : {&read, &again}) {
      const model::Object* got = ByHandle(*db, want->handle);
      ASSERT_NE(got, nullptr);
      EXPECT_EQ(TextOf(*got, 430), TextOf(*want, 430));
      EXPECT_EQ(IntOf(*got, 420), IntOf(*want, 420));
    }
  }
}

}  // namespace
}  // namespace vz::engine::dwg
