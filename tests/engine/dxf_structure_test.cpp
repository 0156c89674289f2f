// What a saved DXF holds as a whole: one root dictionary, no reference to a record that is not
// written, valid names kept, and every entity a release cannot hold either converted to an
// older form or counted as left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dxf_fixture.h"
#include "engine/dxf/dxf_reader.h"
#include "engine/dxf/dxf_writer.h"
#include "engine/model/structure.h"

namespace vz::engine::dxf {
namespace {

using model::Database;
using model::Object;
using model::Release;
using model::Tag;
using Tags = std::vector<std::pair<int, std::string>>;

// A header section holding only $ACADVER, the version string the drawing is read under: AC1021 for
// the R2007 sources below, AC1015 for R2000.
Tags Header(const char* acadver) {
  return {{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, acadver}, {0, "ENDSEC"}};
}
void Append(Tags& to, const Tags& more) { to.insert(to.end(), more.begin(), more.end()); }

// Owners and pointers (330-369, 390-399) of every record written, against the handles written.
struct Structure {
  // Dictionaries without an owner; every test here expects exactly one.
  int roots = 0;
  std::vector<std::string> dangling;  // "TYPE handle -> missing"
};

// Works in two passes: the first gathers the handle of every table head, table entry, block begin
// and end, entity and object; the second checks each record's owner and pointers against that
// whole set, so a pointer to a record listed later still counts as found. Records with handle 0
// add nothing to the set, and a pointer of 0 is never reported.
Structure Inspect(const Database& db) {
  std::set<uint64_t> handles;
  std::vector<const Object*> all;
  auto see = [&](const Object& o) {
    all.push_back(&o);
    if (o.handle) handles.insert(o.handle);
  };
  for (const auto& t : db.tables) {
    see(t.head);
    for (const auto& e : t.entries) see(e);
  }
  for (const auto& b : db.blocks) {
    see(b.begin);
    see(b.end);
    for (const auto& e : b.entities) see(e);
  }
  for (const auto& e : db.entities) see(e);
  for (const auto& o : db.objects) see(o);
  Structure s;
  for (const Object* o : all) {
    // A root is a dictionary of either type whose owner is 0; an extension dictionary owned by an
    // entity (owner 0x30 below) is not one.
    if ((o->type == "DICTIONARY" || o->type == "ACDBDICTIONARYWDFLT") && o->owner == 0) ++s.roots;
    auto check = [&](uint64_t h, int code) {
      if (h != 0 && !handles.count(h))
        s.dangling.push_back(o->type + " " + model::FormatHandle(o->handle) + " " +
                             std::to_string(code) + " -> " + model::FormatHandle(h));
    };
    check(o->owner, 330);
    // Only tags before XDataBegin() are scanned, so handles inside extended data are not checked.
    for (size_t i = 0; i < o->XDataBegin(); ++i) {
      const Tag& t = o->tags[i];
      // Owner and pointer codes, such as 350 for a dictionary entry or 360 for an extension
      // dictionary; code 105 lies outside both ranges.
      if ((t.code >= 330 && t.code <= 369) || (t.code >= 390 && t.code <= 399))
        check(model::ParseHandle(t.text), t.code);
    }
  }
  return s;
}

// Writes `db` to release `r` and reads the text back, so tests see what a reader gets from the
// output; `report`, when given, is passed to WriteDxf.
Database ReadBack(const Database& db, Release r, WriteReport* report = nullptr) {
  return ReadDxf(WriteDxf(db, r, report), "out.dxf", {}).database;
}

// Objects in the order a DWG file gives them: an entity's extension dictionary before the
// root, as in drawings whose root has a higher handle.
TEST(Structure, RootDictionaryGivenAfterOthersStaysTheOnlyRoot) {
  Database db;
  db.release = Release::R2000;
  Object line;
  line.type = "LINE";
  line.handle = 0x30;
  line.tags = {Tag::Text(100, "AcDbEntity"), Tag::Text(8, "0"), Tag::Text(100, "AcDbLine"),
               Tag::Real(10, 0), Tag::Real(20, 0), Tag::Real(30, 0), Tag::Real(11, 1),
               Tag::Real(21, 1), Tag::Real(31, 0)};
  db.entities.push_back(line);
  Object xdict;
  xdict.type = "DICTIONARY";
  xdict.handle = 0x31;
  xdict.owner = 0x30;
  xdict.tags = {Tag::Text(100, "AcDbDictionary")};
  Object root;
  root.type = "DICTIONARY";
  root.handle = 0xC;
  root.tags = {Tag::Text(100, "AcDbDictionary"), Tag::Text(3, "ACAD_GROUP"),
               Tag::Handle(350, 0xD)};
  Object groups;
  groups.type = "DICTIONARY";
  groups.handle = 0xD;
  groups.owner = 0xC;
  groups.tags = {Tag::Text(100, "AcDbDictionary")};
  // The root (0xC) comes last, after the extension dictionary 0x31 and the group dictionary 0xD
  // that it points to.
  db.objects = {xdict, groups, root};
  // Expected to move the root to the front, as the next check asserts.
  model::CompleteStructure(db);
  ASSERT_FALSE(db.objects.empty());
  EXPECT_EQ(db.objects.front().handle, 0xCu) << "the drawing's own root comes first";
  Database out = ReadBack(db, Release::R2000);
  Structure s = Inspect(out);
  EXPECT_EQ(s.roots, 1);
  // The streamed message is only built when the expectation fails, so front() is only reached when
  // `dangling` is not empty.
  EXPECT_TRUE(s.dangling.empty()) << s.dangling.front();
  const Object* x = out.FindObject(0x31);
  ASSERT_TRUE(x) << "the extension dictionary keeps its owner";
  EXPECT_EQ(x->owner, 0x30u);
}

// Objects owned by records that are not written go with them, and so do their own children.
struct OrphanCase {
  const char* name;
  Release release;
  bool kept_as_data;     // the owner is a record kept as data (no DXF form)
  bool owner_written;    // the owning object is written to this release
};

class Orphans : public testing::TestWithParam<OrphanCase> {};

TEST_P(Orphans, NothingWrittenRefersToARecordLeftOut) {
  const OrphanCase& c = GetParam();
  // AC1021 is R2007, the first release with MATERIAL; the chain is root C -> material dictionary
  // 20 -> material 21 -> its extension dictionary 22 -> xrecord 23.
  Tags tags = Header("AC1021");
  Append(tags, {{0, "SECTION"}, {2, "OBJECTS"},
                {0, "DICTIONARY"}, {5, "C"}, {330, "0"}, {100, "AcDbDictionary"},
                {3, "ACAD_MATERIAL"}, {350, "20"},
                {0, "DICTIONARY"}, {5, "20"}, {330, "C"}, {100, "AcDbDictionary"},
                {3, "Global"}, {350, "21"},
                // A material (2007 on) with an extension dictionary holding a record.
                {0, "MATERIAL"}, {5, "21"}, {102, "{ACAD_XDICTIONARY"}, {360, "22"},
                {102, "}"}, {330, "20"}, {100, "AcDbMaterial"}, {1, "Global"},
                {0, "DICTIONARY"}, {5, "22"}, {330, "21"}, {100, "AcDbDictionary"},
                {3, "NOTE"}, {360, "23"},
                {0, "XRECORD"}, {5, "23"}, {330, "22"}, {100, "AcDbXrecord"}, {1, "note"},
                {0, "ENDSEC"}, {0, "EOF"}});
  Database src = ReadDxf(test::Dxf(tags), "o.dxf", {}).database;
  // Marks the material as a record kept as data, with no DXF form, so it is left out even in its
  // own release.
  if (c.kept_as_data) src.FindObject(0x21)->kept = std::make_shared<model::KeptRecord>();
  Database out = ReadBack(src, c.release);
  Structure s = Inspect(out);
  EXPECT_EQ(s.roots, 1);
  EXPECT_TRUE(s.dangling.empty()) << s.dangling.front();
  // The material, its extension dictionary and the xrecord are written together or left out
  // together; when they are left out, the empty `dangling` list shows the 350 entry of dictionary
  // 20 went with them.
  EXPECT_EQ(out.FindObject(0x21) != nullptr, c.owner_written);
  EXPECT_EQ(out.FindObject(0x22) != nullptr, c.owner_written);
  EXPECT_EQ(out.FindObject(0x23) != nullptr, c.owner_written);
}

INSTANTIATE_TEST_SUITE_P(
    Owners, Orphans,
    testing::Values(OrphanCase{"SameRelease", Release::R2007, false, true},
                    OrphanCase{"OwnerNewerThanTheRelease", Release::R2000, false, false},
                    OrphanCase{"OwnerKeptAsData", Release::R2007, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Kinds newer than the release: an older form where one draws the same, else counted.
struct NewerKindCase {
  const char* name;
  Release release;
  // Type -> count in model space after reading back, with VERTEX and SEQEND not counted.
  std::map<std::string, int> entities;  // model space after reading the output back
  // Compared with WriteReport::dropped_entities.
  int dropped;
};

class NewerKinds : public testing::TestWithParam<NewerKindCase> {};

// Block *D1 holds the arc that the arc dimension (layer DIMS) draws; the helix on layer COILS
// carries its spline data; the multileader on layer 0 holds almost nothing.
Tags NewerKindsDrawing() {
  Tags tags = Header("AC1021");
  Append(tags, {{0, "SECTION"}, {2, "BLOCKS"},
                {0, "BLOCK"}, {8, "0"}, {2, "*D1"}, {70, "1"}, {10, "0"}, {20, "0"}, {30, "0"},
                {0, "ARC"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "5"}, {50, "0"},
                {51, "90"}, {0, "ENDBLK"}, {8, "0"}, {0, "ENDSEC"}});
  Append(tags, {{0, "SECTION"}, {2, "ENTITIES"},
                {0, "ARC_DIMENSION"}, {5, "40"}, {100, "AcDbEntity"}, {8, "DIMS"},
                {100, "AcDbDimension"}, {2, "*D1"}, {10, "5"}, {20, "5"}, {30, "0"},
                {70, "5"}, {100, "AcDbArcDimension"}, {13, "5"}, {23, "0"}, {33, "0"},
                {14, "0"}, {24, "5"}, {34, "0"}, {15, "0"}, {25, "0"}, {35, "0"},
                {0, "HELIX"}, {5, "41"}, {100, "AcDbEntity"}, {8, "COILS"}, {100, "AcDbSpline"},
                {70, "0"}, {71, "3"}, {72, "8"}, {73, "4"}, {74, "0"},
                {40, "0"}, {40, "0"}, {40, "0"}, {40, "0"}, {40, "1"}, {40, "1"}, {40, "1"},
                {40, "1"}, {10, "1"}, {20, "0"}, {30, "0"}, {10, "1"}, {20, "1"}, {30, "1"},
                {10, "-1"}, {20, "1"}, {30, "2"}, {10, "-1"}, {20, "0"}, {30, "3"},
                {100, "AcDbHelix"}, {90, "29"}, {91, "63"}, {10, "0"}, {20, "0"}, {30, "0"},
                {11, "1"}, {21, "0"}, {31, "0"}, {12, "0"}, {22, "0"}, {32, "1"}, {40, "1"},
                {41, "1"}, {42, "3"}, {290, "1"}, {280, "1"},
                {0, "MULTILEADER"}, {5, "42"}, {100, "AcDbEntity"}, {8, "0"},
                {100, "AcDbMLeader"}, {270, "2"},
                {0, "ENDSEC"}, {0, "EOF"}});
  return tags;
}

TEST_P(NewerKinds, BecomeTheirOlderFormOrAreCounted) {
  const NewerKindCase& c = GetParam();
  Database src = ReadDxf(test::Dxf(NewerKindsDrawing()), "n.dxf", {}).database;
  WriteReport report;
  Database out = ReadBack(src, c.release, &report);
  std::map<std::string, int> counts;
  for (const auto& e : out.entities) ++counts[e.type];
  // Model space entities are counted both in the entity list and in a block named *Model_Space
  // (any case), so the count holds wherever the reader places them.
  for (const auto& b : out.blocks)
    if (model::EqualsNoCase(b.Name(), "*Model_Space"))
      for (const auto& e : b.entities) ++counts[e.type];
  // An R12 polyline is written with its vertices and end marker; erasing them makes it count as
  // one entity however many vertices it has.
  counts.erase("VERTEX");
  counts.erase("SEQEND");
  EXPECT_EQ(counts, c.entities);
  EXPECT_EQ(report.dropped_entities, c.dropped);
  for (const auto& e : out.entities) {
    // The insert made from the arc dimension must show its block *D1 on the dimension's layer.
    if (e.type == "INSERT") {
      EXPECT_EQ(e.Text(2), "*D1");
      EXPECT_EQ(e.Text(8), "DIMS");
    }
    // The helix's older form, spline or polyline, keeps the layer COILS.
    if (e.type == "SPLINE" || e.type == "POLYLINE") {
      EXPECT_EQ(e.Text(8), "COILS");
    }
  }
  // Pointers are checked from R13 on only.
  if (c.release >= Release::R13) {
    Structure s = Inspect(out);
    EXPECT_TRUE(s.dangling.empty()) << s.dangling.front();
  }
}

// R2007 keeps all three kinds; R2004 turns the helix into a spline; R2000 and R14 also turn the
// arc dimension into an insert; R12 gives a polyline for the helix. In every case but R2007 the
// multileader, which leaves no entity, is the one counted as dropped.
INSTANTIATE_TEST_SUITE_P(
    Releases, NewerKinds,
    testing::Values(
        NewerKindCase{"R2007", Release::R2007,
                      {{"ARC_DIMENSION", 1}, {"HELIX", 1}, {"MULTILEADER", 1}}, 0},
        NewerKindCase{"R2004", Release::R2004, {{"ARC_DIMENSION", 1}, {"SPLINE", 1}}, 1},
        NewerKindCase{"R2000", Release::R2000, {{"INSERT", 1}, {"SPLINE", 1}}, 1},
        NewerKindCase{"R14", Release::R14, {{"INSERT", 1}, {"SPLINE", 1}}, 1},
        NewerKindCase{"R12", Release::R12, {{"INSERT", 1}, {"POLYLINE", 1}}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Names kept as they are, and names repaired (characters no release accepts).
struct LayerNameCase {
  const char* name;
  // Layer flags (group 70); bit 16 marks a layer that depends on an external reference, 32 is the
  // further bit set in 48.
  int flags;
  const char* expected;
};

class LayerNames : public testing::TestWithParam<LayerNameCase> {};

TEST_P(LayerNames, ValidNamesAreKept) {
  const LayerNameCase& c = GetParam();
  Tags tags = Header("AC1015");
  Append(tags, {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"},
                {2, c.name}, {70, std::to_string(c.flags)}, {0, "ENDTAB"}, {0, "ENDSEC"},
                {0, "EOF"}});
  // The source holds only this layer; it is read as R2000 and written back in the same release.
  Database db = ReadDxf(test::Dxf(tags), "l.dxf", {}).database;
  Database out = ReadBack(db, Release::R2000);
  const model::Table* layers = out.FindTable("LAYER");
  ASSERT_TRUE(layers);
  const Object* layer = layers->entries.empty() ? nullptr : &layers->entries.back();
  bool found = false;
  // Any entry may hold the name, so all are searched; the failure message names the last layer as
  // a hint.
  for (const auto& e : layers->entries) found = found || e.Text(2) == c.expected;
  EXPECT_TRUE(found) << "no layer " << c.expected << (layer ? ", last is " + layer->Text(2) : "");
}

// A '|' is kept only with bit 16 set, and then not as the first character ("|walls" -> "_walls");
// a leading '*' is kept on "*ADSK_SYSTEM_LIGHTS" but not as a whole name ("*" -> "_") or inside
// one ("a*b" -> "a_b"); a '?' is replaced even with bit 16.
INSTANTIATE_TEST_SUITE_P(
    Names, LayerNames,
    testing::Values(LayerNameCase{"*ADSK_SYSTEM_LIGHTS", 0, "*ADSK_SYSTEM_LIGHTS"},
                    LayerNameCase{"plan|walls", 16, "plan|walls"},
                    LayerNameCase{"plan|walls", 48, "plan|walls"},
                    LayerNameCase{"plan|walls", 0, "plan_walls"},
                    LayerNameCase{"|walls", 16, "_walls"},
                    LayerNameCase{"a*b", 0, "a_b"},
                    LayerNameCase{"*", 0, "_"},
                    LayerNameCase{"walls?", 16, "walls_"}));

}  // namespace
}  // namespace vz::engine::dxf
