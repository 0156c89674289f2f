// Writing R12 DWG: every table field and entity field written and read back through the same
// field lists (tables of cases per kind), left-out objects counted, and whole drawings
// written, read by our strict reader and written again to the same records.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/dwg/dwg_database.h"
#include "engine/dwg/r12/byte_writer.h"
#include "engine/dwg/r12/entity_reader.h"
#include "engine/dwg/r12/entity_writer.h"
#include "engine/dwg/r12/file_header.h"
#include "engine/dwg/r12/r12_writer.h"
#include "engine/dwg/r12/table_records.h"
#include "engine/dwg/r12/write_names.h"
#include "engine/model/structure.h"

namespace vz::engine::dwg::r12 {
namespace {

using model::Object;
using model::Tag;

// Whether `got` has a tag equal to `want` (reals within 1e-9, relative).
bool Has(const Object& got, const Tag& want) {
  // Each tag with the wanted code is tried in turn, and any one match is enough, so repeated codes
  // such as the two 49 dash lengths of the LTYPE case each find their own entry.
  for (const Tag& t : got.tags) {
    if (t.code != want.code) continue;
    // The type of the tag found decides the comparison: texts and integers must be equal, and
    // reals may differ by 1e-9 times the larger of 1 and the wanted value. For example, wanting
    // 2.54 allows 2.54e-9, while wanting 0.05 allows 1e-9.
    if (model::IsTextType(t.type()) ? t.text == want.text
        : model::IsIntegerType(t.type())
            ? t.integer == want.integer
            : std::abs(t.real - want.real) <= 1e-9 * std::max(1.0, std::abs(want.real)))
      return true;
  }
  // Reached when no tag has both the code and the value, including when `got` has no tags at all.
  return false;
}

// Gives "TYPE: code=value ..." for failure messages, and the round-trip test also uses it to
// compare whole records. std::to_string prints reals with six decimals, so Real(40, 2.5) becomes "
// 40=2.500000", and reals are compared only to that precision.
std::string Describe(const Object& o) {
  std::string s = o.type + ":";
  for (const Tag& t : o.tags)
    s += " " + std::to_string(t.code) + "=" +
         (model::IsTextType(t.type())      ? t.text
          : model::IsIntegerType(t.type()) ? std::to_string(t.integer)
                                           : std::to_string(t.real));
  return s;
}

// These are the names the writer resolves layer, linetype, style, block, appid and dimstyle
// references against, and every name the cases use is here. The order of Add matters, because
// linetypes read back as an index into `ltypes.names()`.
WriteNames Names() {
  WriteNames n;
  for (const char* l : {"0", "WALLS"}) n.layers.Add(l);
  for (const char* l : {"CONTINUOUS", "DASHED"}) n.ltypes.Add(l);
  for (const char* s : {"STANDARD", "ROMANS"}) n.styles.Add(s);
  for (const char* b : {"DOOR", "*D1"}) n.blocks.Add(b);
  for (const char* a : {"ACAD", "MYAPP"}) n.appids.Add(a);
  for (const char* d : {"STANDARD", "ARCH"}) n.dimstyles.Add(d);
  return n;
}

// Hands the reader the same lists in the same order, so an index the writer stored reads back to
// the name it came from. The braced order has to follow the field order of TableNames.
TableNames ReadNames(const WriteNames& w) {
  return {w.layers.names(), w.ltypes.names(),  w.styles.names(),
          w.blocks.names(), w.appids.names(), w.dimstyles.names()};
}

// This is the header the reader is given for R12 records. The entity tests set its `entities` span
// themselves.
FileHeader R11Header() {
  FileHeader h;
  h.version = "AC1009";
  h.release = Release::R12;
  return h;
}

// One table record to write. `tags` are checked after reading back, and `expected` holds the
// values the reader fills in for fields the entry left out.
struct TableCase {
  const char* table;
  std::vector<Tag> tags;      // the entry written (and expected back)
  std::vector<Tag> expected;  // more tags the record reads back with (defaults filled in)
};

// Each kind of table field: flags, names, integers, reals, angles, 2D and 3D points, fixed
// texts of every size, the linetype index and the dashes.
TEST(DwgR12WriteTest, TableRecordsReadBackFieldByField) {
  // The `expected` lists show the defaults the reader reports. A layer without 6 reads back
  // CONTINUOUS, and a style without 41 reads back width 1. The LTYPE with two 49 dashes reads 73
  // as 2, and the VPORT and DIMSTYLE read back their listed values for fields not given.
  const TableCase cases[] = {
      {"LAYER", {Tag::Text(2, "WALLS"), Tag::Int(70, 1), Tag::Int(62, -5), Tag::Text(6, "DASHED")}, {}},
      {"LAYER", {Tag::Text(2, "NOTYPE"), Tag::Int(70, 0), Tag::Int(62, 3)},
       {Tag::Text(6, "CONTINUOUS")}},
      {"STYLE",
       {Tag::Text(2, "ROMANS"), Tag::Int(70, 0), Tag::Real(40, 2.5), Tag::Real(41, 0.8),
        Tag::Real(50, 15), Tag::Int(71, 2), Tag::Real(42, 0.2), Tag::Text(3, "romans.shx"),
        Tag::Text(4, "big.shx")},
       {}},
      {"STYLE", {Tag::Text(2, "PLAIN"), Tag::Int(70, 0)}, {Tag::Real(41, 1)}},
      {"LTYPE",
       {Tag::Text(2, "DASHED"), Tag::Int(70, 0), Tag::Text(3, "__ __ __"), Tag::Int(72, 65),
        Tag::Real(40, 0.75), Tag::Real(49, 0.5), Tag::Real(49, -0.25)},
       {Tag::Int(73, 2)}},
      {"VIEW",
       {Tag::Text(2, "FRONT"), Tag::Int(70, 0), Tag::Real(40, 12), Tag::Real(10, 3),
        Tag::Real(20, 4), Tag::Real(41, 16), Tag::Real(11, 0), Tag::Real(21, -1),
        Tag::Real(31, 0), Tag::Real(12, 5), Tag::Real(22, 6), Tag::Real(32, 7),
        Tag::Real(42, 35), Tag::Real(43, 1.5), Tag::Real(44, -1.5), Tag::Real(50, 30),
        Tag::Int(71, 3)},
       {}},
      {"UCS",
       {Tag::Text(2, "TILTED"), Tag::Int(70, 0), Tag::Real(10, 1), Tag::Real(20, 2),
        Tag::Real(30, 3), Tag::Real(11, 0), Tag::Real(21, 1), Tag::Real(31, 0),
        Tag::Real(12, -1), Tag::Real(22, 0), Tag::Real(32, 0)},
       {}},
      {"VPORT",
       {Tag::Text(2, "*ACTIVE"), Tag::Int(70, 0), Tag::Real(10, 0), Tag::Real(20, 0),
        Tag::Real(11, 1), Tag::Real(21, 1), Tag::Real(12, 50), Tag::Real(22, 40),
        Tag::Real(40, 90), Tag::Real(41, 1.6), Tag::Real(51, 10), Tag::Int(71, 16),
        Tag::Int(76, 1), Tag::Real(50, 45), Tag::Real(14, 2), Tag::Real(24, 2)},
       {Tag::Real(42, 50)}},
      {"APPID", {Tag::Text(2, "MYAPP"), Tag::Int(70, 0)}, {}},
      {"DIMSTYLE",
       {Tag::Text(2, "ARCH"), Tag::Int(70, 0), Tag::Real(40, 48), Tag::Real(41, 0.125),
        Tag::Real(140, 0.1), Tag::Real(143, 2.54), Tag::Real(147, 0.05), Tag::Int(71, 1),
        Tag::Int(77, 1), Tag::Int(171, 3), Tag::Int(175, 1), Tag::Text(3, "<> mm"),
        Tag::Text(5, "ARCHTICK"), Tag::Int(176, 2), Tag::Int(178, 4)},
       {Tag::Real(42, 0.0625), Tag::Real(146, 1), Tag::Int(73, 1)}},
      {"BLOCK", {Tag::Text(2, "DOOR"), Tag::Int(70, 2)}, {}},
  };
  // One set of names serves every case, so the linetype index read back at the end of the loop is
  // looked up in the same list the writer used.
  const WriteNames names = Names();
  for (const TableCase& c : cases) {
    // A bare table entry with zero for the two numeric fields and no owner, built from the case's
    // tags.
    Object entry{c.table, 0, 0, c.tags, nullptr};
    SCOPED_TRACE(Describe(entry));
    // Every table kind named in the cases must have a field list, or the case stops here.
    const TableRecordKind* kind = FindTableRecordKind(c.table);
    ASSERT_NE(kind, nullptr);
    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    // The record is placed right after the table's begin sentinel, and the location below gives
    // the sentinel's length, so the reader finds the record where a file's table section would
    // have it.
    const auto sentinel = BeginSentinel(c.table);
    out.Bytes(sentinel);
    // For BLOCK records, 0x40000010 is the address the reader must give back.
    WriteTableRecord(out, entry, *kind, names, 0x40000010u);
    // Counts only the record's bytes, not the sentinel in front of it.
    const uint16_t size = static_cast<uint16_t>(bytes.size() - sentinel.size());
    // Each record of a kind takes the same number of bytes: the R12 field bytes plus two. Fields
    // an entry leaves out therefore still take their room, and the LAYER without a 6 is as long as
    // the one with it.
    EXPECT_EQ(size, FieldBytes(*kind, Release::R12) + 2);
    // The location describes one record of `size` bytes in this table.
    TableLocation loc{c.table, 0, size, 1, static_cast<uint32_t>(sentinel.size())};
    int damaged = 0;
    // Reads the table back through the same field list the writer used. The `damaged` count is
    // passed in by reference.
    const auto records = ReadTable(bytes, R11Header(), loc, "t.dwg", false, damaged);
    ASSERT_EQ(records.size(), 1u);
    Object back = records[0].object;
    // A layer's linetype comes back as an index rather than a name. Turning it into a code 6 text
    // lets Has compare it with the written name; DASHED, for example, is index 1 in Names().
    if (records[0].ltype_index >= 0)
      back.tags.push_back(Tag::Text(6, names.ltypes.names()[records[0].ltype_index]));
    for (const Tag& t : c.tags) EXPECT_TRUE(Has(back, t)) << "tag " << t.code << " in " << Describe(back);
    for (const Tag& t : c.expected) EXPECT_TRUE(Has(back, t)) << "tag " << t.code << " in " << Describe(back);
    // Only block records carry an address, so only they are checked against the value passed to
    // WriteTableRecord.
    if (std::string(c.table) == "BLOCK") {
      EXPECT_EQ(records[0].address, 0x40000010u);
    }
  }
}

// A case is either one entity, or an owner followed by its children and SEQEND, all written in one
// call and read back as separate records in that order.
struct EntityCase {
  const char* what;
  std::vector<Object> written;  // one entity, or an owner with its children
};

// Builds an entity with no owner and zero for the field after the handle. The handle defaults to
// 0, so only the first LINE case carries one (0x2A1).
Object E(const char* type, std::vector<Tag> tags, uint64_t handle = 0) {
  return Object{type, handle, 0, std::move(tags), nullptr};
}

// The common part (layer, colour, linetype, elevation, thickness, handle, paper space,
// extended data) and every field kind of the entity records, options set and clear.
TEST(DwgR12WriteTest, EntityRecordsReadBackFieldByField) {
  // The MVIEW extended data registered to ACAD: an integer, a 3D point and a real inside a brace
  // group. It is appended to the viewport after its own fields.
  const std::vector<Tag> mview = {
      Tag::Text(1001, "ACAD"),  Tag::Text(1000, "MVIEW"), Tag::Text(1002, "{"),
      Tag::Int(1070, 16),       Tag::Real(1010, 1),      Tag::Real(1020, 2),
      Tag::Real(1030, 3),       Tag::Real(1040, 0.5),    Tag::Text(1002, "}")};
  // The 67=1 tag puts the viewport in paper space, which is part of the common record data under
  // test.
  std::vector<Tag> viewport = {Tag::Text(8, "0"), Tag::Int(67, 1), Tag::Real(10, 5),
                               Tag::Real(20, 4), Tag::Real(30, 0), Tag::Real(40, 10),
                               Tag::Real(41, 8), Tag::Int(69, 2)};
  viewport.insert(viewport.end(), mview.begin(), mview.end());
  // The INSERT, POLYLINE and polyface cases write owners with children, so the read-back count at
  // the next size check includes every VERTEX, ATTRIB and SEQEND.
  const std::vector<EntityCase> cases = {
      {"3D line with colour, linetype, thickness and handle",
       {E("LINE", {Tag::Text(8, "WALLS"), Tag::Text(6, "DASHED"), Tag::Int(62, 1),
                   Tag::Real(39, 2.5), Tag::Real(10, 1), Tag::Real(20, 2), Tag::Real(30, 3),
                   Tag::Real(11, 4), Tag::Real(21, 5), Tag::Real(31, 6)},
          0x2A1)}},
      {"circle at an elevation with an extrusion, linetype by block",
       {E("CIRCLE", {Tag::Text(8, "0"), Tag::Text(6, "BYBLOCK"), Tag::Int(62, 0),
                     Tag::Real(10, 1), Tag::Real(20, 2), Tag::Real(30, 7), Tag::Real(40, 3),
                     Tag::Real(210, 0), Tag::Real(220, 1), Tag::Real(230, 0)})}},
      {"arc", {E("ARC", {Tag::Text(8, "0"), Tag::Real(10, 1), Tag::Real(20, 2), Tag::Real(40, 3),
                        Tag::Real(50, 30), Tag::Real(51, 300)})}},
      {"point", {E("POINT", {Tag::Text(8, "0"), Tag::Real(10, 1), Tag::Real(20, 2), Tag::Real(30, -3)})}},
      {"text with every option",
       {E("TEXT", {Tag::Text(8, "0"), Tag::Real(10, 1), Tag::Real(20, 2), Tag::Real(30, 0.5),
                   Tag::Real(40, 0.25), Tag::Text(1, "Hello"), Tag::Real(50, 90),
                   Tag::Real(41, 0.75), Tag::Real(51, 15), Tag::Text(7, "ROMANS"),
                   Tag::Int(71, 2), Tag::Int(72, 1), Tag::Real(11, 5), Tag::Real(21, 6),
                   Tag::Int(73, 2)})}},
      {"solid", {E("SOLID", {Tag::Text(8, "0"), Tag::Real(10, 0), Tag::Real(20, 0), Tag::Real(11, 1),
                            Tag::Real(21, 0), Tag::Real(12, 0), Tag::Real(22, 1), Tag::Real(13, 1),
                            Tag::Real(23, 1)})}},
      {"3D face with invisible edges",
       {E("3DFACE", {Tag::Text(8, "0"), Tag::Real(10, 0), Tag::Real(20, 0), Tag::Real(30, 1),
                     Tag::Real(11, 1), Tag::Real(21, 0), Tag::Real(31, 1), Tag::Real(12, 1),
                     Tag::Real(22, 1), Tag::Real(32, 2), Tag::Real(13, 0), Tag::Real(23, 1),
                     Tag::Real(33, 2), Tag::Int(70, 5)})}},
      {"shape by number",
       {E("SHAPE", {Tag::Text(8, "0"), Tag::Real(10, 1), Tag::Real(20, 1), Tag::Real(40, 2),
                    Tag::Text(2, "132"), Tag::Real(50, 45), Tag::Real(41, 0.5)})}},
      {"insert with attributes",
       {E("INSERT", {Tag::Text(8, "0"), Tag::Int(66, 1), Tag::Text(2, "DOOR"), Tag::Real(10, 1),
                     Tag::Real(20, 2), Tag::Real(41, 2), Tag::Real(42, 3), Tag::Real(50, 90),
                     Tag::Real(43, 4), Tag::Int(70, 2), Tag::Int(71, 3), Tag::Real(44, 5),
                     Tag::Real(45, 6)}),
        E("ATTRIB", {Tag::Text(8, "0"), Tag::Real(10, 1), Tag::Real(20, 2), Tag::Real(40, 0.2),
                     Tag::Text(1, "A-101"), Tag::Text(2, "ROOM"), Tag::Int(70, 1),
                     Tag::Real(50, 90), Tag::Int(72, 4), Tag::Real(11, 1), Tag::Real(21, 3)}),
        E("SEQEND", {Tag::Text(8, "0")})}},
      {"attribute definition",
       {E("ATTDEF", {Tag::Text(8, "0"), Tag::Real(10, 1), Tag::Real(20, 2), Tag::Real(40, 0.2),
                     Tag::Text(1, "def"), Tag::Text(3, "Room?"), Tag::Text(2, "ROOM"),
                     Tag::Int(70, 8), Tag::Text(7, "ROMANS"), Tag::Int(74, 2)})}},
      {"polyline with vertices at an elevation",
       {E("POLYLINE", {Tag::Text(8, "0"), Tag::Int(66, 1), Tag::Real(10, 0), Tag::Real(20, 0),
                       Tag::Real(30, 4), Tag::Int(70, 1), Tag::Real(40, 0.1), Tag::Real(41, 0.2)}),
        E("VERTEX", {Tag::Text(8, "0"), Tag::Real(10, 1), Tag::Real(20, 2), Tag::Real(30, 4),
                     Tag::Real(42, 0.5)}),
        E("VERTEX", {Tag::Text(8, "0"), Tag::Real(10, 3), Tag::Real(20, 4), Tag::Real(30, 4),
                     Tag::Real(40, 1), Tag::Real(41, 2), Tag::Int(70, 1), Tag::Real(50, 30)}),
        E("SEQEND", {Tag::Text(8, "0")})}},
      {"polyface mesh with a face record",
       {E("POLYLINE", {Tag::Text(8, "0"), Tag::Int(66, 1), Tag::Real(30, 0), Tag::Int(70, 64),
                       Tag::Int(71, 3), Tag::Int(72, 1)}),
        E("VERTEX", {Tag::Text(8, "0"), Tag::Real(10, 1), Tag::Real(20, 2), Tag::Int(70, 192)}),
        E("VERTEX", {Tag::Text(8, "0"), Tag::Real(10, 0), Tag::Real(20, 0), Tag::Int(70, 128),
                     Tag::Int(71, 1), Tag::Int(72, 2), Tag::Int(73, -3)}),
        E("SEQEND", {Tag::Text(8, "0")})}},
      {"aligned dimension",
       {E("DIMENSION", {Tag::Text(8, "0"), Tag::Text(2, "*D1"), Tag::Real(10, 1), Tag::Real(20, 2),
                        Tag::Real(30, 0), Tag::Real(11, 3), Tag::Real(21, 4), Tag::Int(70, 1),
                        Tag::Text(1, "<>"), Tag::Real(13, 0), Tag::Real(23, 0), Tag::Real(33, 0),
                        Tag::Real(14, 5), Tag::Real(24, 0), Tag::Real(34, 0), Tag::Real(50, 30),
                        Tag::Text(3, "ARCH")})}},
      {"paper space viewport with its view data", {E("VIEWPORT", viewport)}},
      {"extended data of every kind",
       {E("LINE", {Tag::Text(8, "0"), Tag::Real(10, 0), Tag::Real(20, 0), Tag::Real(30, 0),
                   Tag::Real(11, 1), Tag::Real(21, 1), Tag::Real(31, 0),
                   Tag::Text(1001, "MYAPP"), Tag::Text(1000, "note"), Tag::Text(1003, "WALLS"),
                   Tag::Text(1004, "0A0B"), Tag::Text(1005, "2A1"), Tag::Real(1011, 1),
                   Tag::Real(1021, 2), Tag::Real(1031, 3), Tag::Real(1041, 2.5),
                   Tag::Int(1070, -7), Tag::Int(1071, 70000)})}},
  };
  const WriteNames names = Names();
  for (const EntityCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    LeftOut left_out;
    // The writer draws names from `names` and counts anything it cannot write in `left_out`.
    EntityWriter writer(out, names, left_out, 0);
    writer.Write(c.written, true);
    // Every case is meant to be writable, so nothing may be counted, either as an entity kind or
    // as dropped extended data.
    EXPECT_EQ(left_out.Total(), 0);
    EXPECT_EQ(left_out.xdata, 0);
    FileHeader header = R11Header();
    // The whole buffer is the entity section, from offset 0 to its length.
    header.entities = {"entities", 0, bytes.size()};
    SectionCounts counts;
    const auto back = ReadEntitySection(bytes, header, header.entities, ReadNames(names), "t.dwg",
                                        false, counts);
    // One record per object written, children included, in the same order.
    ASSERT_EQ(back.size(), c.written.size());
    for (size_t i = 0; i < back.size(); ++i) {
      SCOPED_TRACE(Describe(back[i].object));
      EXPECT_EQ(back[i].object.type, c.written[i].type);
      // Handles must survive too: 0x2A1 for the first line, and 0 for the rest.
      EXPECT_EQ(back[i].object.handle, c.written[i].handle);
      for (const Tag& t : c.written[i].tags) {
        // A face record keeps no location; options at their implied values are not written.
        if (c.written[i].Int(70) == 128 && (t.code == 10 || t.code == 20)) continue;
        EXPECT_TRUE(Has(back[i].object, t)) << "tag " << t.code;
      }
    }
  }
}

// Options given at the value their absence means are left out of the record, so that the
// reader does not see a value the drawing does not have.
TEST(DwgR12WriteTest, OptionsAtTheirImpliedValuesAreNotWritten) {
  const WriteNames names = Names();
  std::vector<uint8_t> bytes;
  ByteWriter out(bytes);
  LeftOut left_out;
  // Each option here is given at its implied value: scales of 1, counts 70 and 71 of 1, and
  // rotation 0.
  EntityWriter(out, names, left_out, 0)
      .Write({E("INSERT", {Tag::Text(8, "0"), Tag::Text(2, "DOOR"), Tag::Real(41, 1),
                           Tag::Real(42, 1), Tag::Real(43, 1), Tag::Int(70, 1), Tag::Int(71, 1),
                           Tag::Real(50, 0)})},
             false);
  FileHeader header = R11Header();
  header.entities = {"entities", 0, bytes.size()};
  SectionCounts counts;
  const auto back = ReadEntitySection(bytes, header, header.entities, ReadNames(names), "t.dwg",
                                      false, counts);
  ASSERT_EQ(back.size(), 1u);
  // None of these codes may appear after reading, since the writer left all of them out.
  for (int code : {41, 42, 43, 70, 71, 50}) EXPECT_EQ(back[0].object.Find(code), nullptr) << code;
  // The little-endian 16-bit value at bytes 6 and 7 of the record must be zero, meaning no option
  // bit is set.
  EXPECT_EQ(bytes[6] | (bytes[7] << 8), 0) << "no option bit set";
}

// What an R12 record cannot hold is left out and counted by kind, with its children.
TEST(DwgR12WriteTest, EntitiesWithoutAnR12RecordAreCountedNotWritten) {
  const WriteNames names = Names();
  std::vector<uint8_t> bytes;
  ByteWriter out(bytes);
  LeftOut left_out;
  // 3DSOLID has no R12 record. The INSERT names a block missing from Names(), so it goes out with
  // its ATTRIB and SEQEND. The SHAPE has a non-numeric name. The LINE keeps its record but loses
  // extended data of an application that is not registered.
  EntityWriter(out, names, left_out, 0)
      .Write({E("3DSOLID", {Tag::Text(8, "0")}),
              E("INSERT", {Tag::Text(8, "0"), Tag::Int(66, 1), Tag::Text(2, "NOSUCHBLOCK")}),
              E("ATTRIB", {Tag::Text(8, "0"), Tag::Text(1, "v"), Tag::Text(2, "T")}),
              E("SEQEND", {Tag::Text(8, "0")}),
              E("SHAPE", {Tag::Text(8, "0"), Tag::Text(2, "NAMED_SHAPE")}),
              E("LINE", {Tag::Text(8, "0"), Tag::Text(1001, "UNREGISTERED"), Tag::Int(1070, 1)})},
             false);
  // The left-out INSERT counts once: its ATTRIB and SEQEND do not appear as kinds of their own.
  EXPECT_EQ(left_out.by_kind, (std::map<std::string, int>{{"3DSOLID", 1}, {"INSERT", 1}, {"SHAPE", 1}}));
  EXPECT_EQ(left_out.xdata, 1);
  FileHeader header = R11Header();
  header.entities = {"entities", 0, bytes.size()};
  SectionCounts counts;
  const auto back = ReadEntitySection(bytes, header, header.entities, ReadNames(names), "t.dwg",
                                      false, counts);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].object.type, "LINE");
  // The line's extended data starts at the end of its tags, so none was written.
  EXPECT_EQ(back[0].object.XDataBegin(), back[0].object.tags.size());
}

// A small drawing with tables, a block with attributes, paper space and converted kinds.
model::Database Fixture() {
  // A drawing marked R2000, with a lightweight polyline that R12 has no record for, is written
  // down to R12.
  model::Database db = model::NewDatabase();
  db.release = model::Release::R2000;
  // WALLS is added to the layer table, but ONLY_HERE is not; the round-trip test expects the
  // writer to add the latter.
  db.FindTable("LAYER")->entries.push_back(
      E("LAYER", {Tag::Text(2, "WALLS"), Tag::Int(70, 0), Tag::Int(62, 1), Tag::Text(6, "CONTINUOUS")}));
  // The DOOR block has base point (1, 2, 0) and holds a LINE and an ATTDEF. The round-trip test
  // reads back both and the base point.
  model::Block door;
  door.begin = E("BLOCK", {Tag::Text(8, "0"), Tag::Text(2, "DOOR"), Tag::Int(70, 2),
                           Tag::Real(10, 1), Tag::Real(20, 2), Tag::Real(30, 0), Tag::Text(3, "DOOR")});
  door.entities = {E("LINE", {Tag::Text(8, "WALLS"), Tag::Real(10, 0), Tag::Real(20, 0),
                              Tag::Real(30, 0), Tag::Real(11, 1), Tag::Real(21, 0), Tag::Real(31, 0)}),
                   E("ATTDEF", {Tag::Text(8, "0"), Tag::Real(10, 0), Tag::Real(20, 0),
                                Tag::Real(40, 0.2), Tag::Text(1, ""), Tag::Text(3, "No?"),
                                Tag::Text(2, "NO"), Tag::Int(70, 0)})};
  door.end = E("ENDBLK", {Tag::Text(8, "0")});
  db.blocks.push_back(door);
  // The INSERT is followed by its ATTRIB and SEQEND. The closed three-point LWPOLYLINE must turn
  // into a POLYLINE with three VERTEX records. The TEXT is in paper space and has a non-ASCII
  // character, and the CIRCLE is on a layer missing from the table.
  db.entities = {
      E("INSERT", {Tag::Text(8, "WALLS"), Tag::Int(66, 1), Tag::Text(2, "DOOR"), Tag::Real(10, 5),
                   Tag::Real(20, 5), Tag::Real(30, 0), Tag::Real(50, 90)}),
      E("ATTRIB", {Tag::Text(8, "0"), Tag::Real(10, 5), Tag::Real(20, 5), Tag::Real(40, 0.2),
                   Tag::Text(1, "12"), Tag::Text(2, "NO"), Tag::Int(70, 0)}),
      E("SEQEND", {Tag::Text(8, "0")}),
      E("LWPOLYLINE", {Tag::Text(8, "WALLS"), Tag::Int(90, 3), Tag::Int(70, 1), Tag::Real(10, 0),
                       Tag::Real(20, 0), Tag::Real(10, 4), Tag::Real(20, 0), Tag::Real(10, 4),
                       Tag::Real(20, 3)}),
      E("TEXT", {Tag::Text(8, "0"), Tag::Int(67, 1), Tag::Real(10, 1), Tag::Real(20, 1),
                 Tag::Real(30, 0), Tag::Real(40, 0.3), Tag::Text(1, "Sheet 1 Ã©")}),
      E("CIRCLE", {Tag::Text(8, "ONLY_HERE"), Tag::Real(10, 2), Tag::Real(20, 2), Tag::Real(30, 0),
                   Tag::Real(40, 1)}),
  };
  // Three header variables of different value types, each checked after reading back.
  db.SetHeader("$LTSCALE", {Tag::Real(40, 2.5)});
  db.SetHeader("$CLAYER", {Tag::Text(8, "WALLS")});
  db.SetHeader("$MENU", {Tag::Text(1, "mymenu")});
  return db;
}

// Returns the first object of `type`, or null when the list has none.
const Object* First(const std::vector<Object>& list, const std::string& type) {
  for (const auto& o : list)
    if (o.type == type) return &o;
  return nullptr;
}

// Written, read by our strict reader, written again: the second file holds the same records,
// header variables and tables, and handles stay unique with the seed above them.
TEST(DwgR12WriteTest, DrawingsRoundTripThroughOurReader) {
  R12WriteReport report;
  // The report counts what the writer could not keep, and `details` names it in failure messages.
  const std::vector<uint8_t> first = WriteR12Dwg(Fixture(), &report);
  EXPECT_EQ(report.left_out, 0) << report.details;
  DwgReadResult a = ReadDwgDatabase(first, "first.dwg", false);
  // The strict reader must find no damaged record in the written file.
  EXPECT_EQ(a.damaged, 0);
  model::Database& db = a.database;

  const Object* insert = First(db.entities, "INSERT");
  ASSERT_NE(insert, nullptr);
  EXPECT_EQ(insert->Text(2), "DOOR");
  EXPECT_DOUBLE_EQ(insert->Real(50), 90);
  EXPECT_NE(First(db.entities, "ATTRIB"), nullptr);
  int vertices = 0;
  // The fixture has no other polyline, so the three vertices can only come from the converted
  // LWPOLYLINE's three points.
  for (const auto& e : db.entities) vertices += e.type == "VERTEX";
  EXPECT_EQ(vertices, 3) << "the lightweight polyline became a POLYLINE";
  const Object* text = First(db.entities, "TEXT");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Int(67), 1);
  // The non-ASCII character must come back unchanged after going through the file's code page.
  EXPECT_EQ(text->Text(1), "Sheet 1 Ã©");
  const model::Block* door = db.FindBlock("DOOR");
  ASSERT_NE(door, nullptr);
  // Both block entities, the LINE and the ATTDEF, are kept.
  EXPECT_EQ(door->entities.size(), 2u);
  EXPECT_DOUBLE_EQ(door->begin.Real(10), 1);
  ASSERT_NE(db.FindTable("LAYER"), nullptr);
  EXPECT_NE(db.FindTable("LAYER")->Find("ONLY_HERE"), nullptr)
      << "a layer only entities name is added to the table";
  EXPECT_DOUBLE_EQ(db.FindHeader("$LTSCALE")->values.at(0).AsReal(), 2.5);
  EXPECT_EQ(db.FindHeader("$CLAYER")->values.at(0).text, "WALLS");
  EXPECT_EQ(db.FindHeader("$MENU")->values.at(0).text, "mymenu");
  // The written file has handles turned on, which is what lets the handle checks below hold.
  EXPECT_EQ(db.FindHeader("$HANDLING")->values.at(0).AsInt(), 1);
  // The seed is stored as handle text, and every entity handle must be nonzero, below it and
  // unique.
  const uint64_t seed = model::ParseHandle(db.FindHeader("$HANDSEED")->values.at(0).text);
  std::set<uint64_t> handles;
  for (const auto& e : db.entities) {
    EXPECT_NE(e.handle, 0u) << e.type;
    EXPECT_LT(e.handle, seed) << e.type;
    EXPECT_TRUE(handles.insert(e.handle).second) << "duplicate handle " << e.handle;
  }

  // The database read from the first file is written again, this time without a report.
  const std::vector<uint8_t> second = WriteR12Dwg(db);
  DwgReadResult b = ReadDwgDatabase(second, "second.dwg", false);
  ASSERT_EQ(b.database.entities.size(), db.entities.size());
  for (size_t i = 0; i < db.entities.size(); ++i) {
    // Type and every tag must match, with reals compared to six decimals; handles are compared on
    // the next line.
    EXPECT_EQ(Describe(b.database.entities[i]), Describe(db.entities[i]));
    EXPECT_EQ(b.database.entities[i].handle, db.entities[i].handle);
  }
  // Beyond equal records, the two files must be byte for byte the same.
  EXPECT_EQ(first, second) << "writing what was read gives the same file";
}

// Table names hold 31 bytes: longer ones are cut (never within a \U+XXXX escape of a
// character the code page lacks) and made unique; entities keep their own layer.
TEST(DwgR12WriteTest, LongNamesAreCutAndKeptApart) {
  // `name` is the layer name given, and `written` is what the entity's layer reads back as.
  struct Case {
    std::string name;
    std::string written;
  };
  // The 33-character names are cut to 31. The second collides with the first once cut, so its last
  // two characters become "~2". The last name has five characters, each written as a 7-byte
  // escape, so only four fit in 28 bytes rather than half of a fifth.
  const std::vector<Case> cases = {
      {"SHORT", "SHORT"},
      {"C1203-TCL-ME-20.01-011_ISS2_REV_A", "C1203-TCL-ME-20.01-011_ISS2_REV"},
      {"C1203-TCL-ME-20.01-011_ISS2_REV_B", "C1203-TCL-ME-20.01-011_ISS2_R~2"},
      {"\xce\x9b\xce\x91\xce\x93\xce\x95\xce\xa1", "\\U+039B\\U+0391\\U+0393\\U+0395"},
  };
  model::Database db = model::NewDatabase();
  for (size_t i = 0; i < cases.size(); ++i) {
    db.FindTable("LAYER")->entries.push_back(
        E("LAYER", {Tag::Text(2, cases[i].name), Tag::Int(70, 0), Tag::Int(62, 1)}));
    // The point's x is its case index, so each point can be found again after reading.
    db.entities.push_back(E("POINT", {Tag::Text(8, cases[i].name), Tag::Real(10, double(i))}));
  }
  DwgReadResult back = ReadDwgDatabase(WriteR12Dwg(db), "t.dwg", false);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const Object* point = nullptr;
    for (const auto& e : back.database.entities)
      if (e.type == "POINT" && e.Real(10) == double(i)) point = &e;
    ASSERT_NE(point, nullptr);
    // The reader turns the escapes back into characters, so case 3 expects the first four
    // characters of the original name rather than the escape text.
    const std::string expected = i == 3 ? "\xce\x9b\xce\x91\xce\x93\xce\x95" : cases[i].written;
    EXPECT_EQ(point->Text(8), expected);
    // The layer table holds an entry under the same cut name the entity refers to.
    EXPECT_NE(back.database.FindTable("LAYER")->Find(expected), nullptr);
  }
}

// Entities of layouts other than the one paper space R12 has are counted as left out.
TEST(DwgR12WriteTest, OtherLayoutsAreCountedAsLeftOut) {
  // The fixture plus a second paper space layout with two entities and a 3DSOLID in model space:
  // the report must count 2 + 1 = 3 left out.
  model::Database db = Fixture();
  model::Block second;
  second.begin = E("BLOCK", {Tag::Text(8, "0"), Tag::Text(2, "*Paper_Space0"), Tag::Int(70, 0)});
  second.entities = {E("LINE", {Tag::Text(8, "0")}), E("CIRCLE", {Tag::Text(8, "0")})};
  second.end = E("ENDBLK", {Tag::Text(8, "0")});
  db.blocks.push_back(second);
  db.entities.push_back(E("3DSOLID", {Tag::Text(8, "0")}));
  R12WriteReport report;
  const auto bytes = WriteR12Dwg(db, &report);
  EXPECT_EQ(report.left_out, 3) << report.details;
  EXPECT_NE(report.details.find("2 in layouts"), std::string::npos) << report.details;
  // Leaving these out must still give a file the reader accepts.
  EXPECT_NO_THROW(ReadDwgDatabase(bytes, "t.dwg", false));
}

}  // namespace
}  // namespace vz::engine::dwg::r12
