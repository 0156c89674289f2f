// The table entry views read an entry's fields from its own part, with or without markers,
// and give the defaults an entry leaves out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/model/views/table_entry_views.h"
#include "view_records.h"

namespace vz::engine::model {
namespace {

// Builds table entry records and checks that each typed view reads the entry's fields from its own
// part, both as built and after WithoutMarkers strips the markers. Entry lays out a record with
// the symbol table record marker first, then the given part's marker, then the own tags in the
// order given. Each test builds its records, reads them through a view's Of, and compares fields
// with the values given or with the defaults an entry leaves out. A tag field that can be absent
// is checked only for null or not null, or through its text or number when present. The tests
// share no state and can run in any order.
Object Entry(std::string type, std::string_view part, std::vector<Tag> own) {
  Object o;
  o.type = std::move(type);
  o.tags = {Tag::Text(100, "AcDbSymbolTableRecord"), Tag::Text(100, std::string(part))};
  o.tags.insert(o.tags.end(), own.begin(), own.end());
  return o;
}

TEST(TableEntryViews, LayerFieldsAndDefaults) {
  struct Case {
    const char* what;
    Object entry;
    std::string_view name;
    int64_t color;
    int64_t flags;
    std::string_view linetype;
    bool plotted;
    int64_t lineweight;
    bool true_color;
  };
  // The fields end with extended data (1001 and 1000); the expected values in the first two cases
  // show it changes none of the layer's fields. Code 290 with 0 gives plotted false, and the
  // negative 62 is read back as given.
  const Object full = Entry("LAYER", LayerView::kPart,
                            {Tag::Text(2, "Walls"), Tag::Int(70, 1), Tag::Int(62, -3),
                             Tag::Int(420, 0xFF0000), Tag::Text(6, "DASHED"), Tag::Int(290, 0),
                             Tag::Int(370, 50), Tag::Text(1001, "APP"), Tag::Text(1000, "2")});
  // The last two cases give the defaults for a missing field: colour 7, linetype "Continuous",
  // plotted true, lineweight -3 and no true colour. A missing name gives an empty one.
  const std::vector<Case> cases = {
      {"every field", full, "Walls", -3, 1, "DASHED", false, 50, true},
      {"every field, without markers", WithoutMarkers(full), "Walls", -3, 1, "DASHED", false, 50,
       true},
      {"a name only", Entry("LAYER", LayerView::kPart, {Tag::Text(2, "0")}), "0", 7, 0,
       "Continuous", true, -3, false},
      {"nothing at all", Entry("LAYER", LayerView::kPart, {}), "", 7, 0, "Continuous", true, -3,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LayerView v = LayerView::Of(c.entry);
    EXPECT_EQ(v.name, c.name);
    EXPECT_EQ(v.color, c.color);
    EXPECT_EQ(v.flags, c.flags);
    EXPECT_EQ(v.linetype, c.linetype);
    EXPECT_EQ(v.plotted, c.plotted);
    EXPECT_EQ(v.lineweight, c.lineweight);
    // true_color is a pointer to the 420 tag, so only whether the entry holds one is compared.
    EXPECT_EQ(v.true_color != nullptr, c.true_color);
  }
}

// A complex linetype: a dash, a gap holding a shape, a gap holding text; each element's codes
// follow its 49.
TEST(TableEntryViews, LinetypeDashesKeepTheirOwnElements) {
  // Each 49 opens a dash, and the codes up to the next 49 are that dash's. The second holds flags
  // 4, shape 132, style handle "1A", scale 46 and offsets 44/45. The third holds flags 2, scale
  // 0.2, offsets 0.05 and -0.1, and text "GAS" given by the trailing 9.
  const Object ltype = Entry(
      "LTYPE", LtypeView::kPart,
      {Tag::Text(2, "FENCE"), Tag::Int(70, 0), Tag::Text(3, "--o--"), Tag::Int(72, 65),
       Tag::Int(73, 3), Tag::Real(40, 1.5), Tag::Real(49, 1), Tag::Int(74, 0),
       Tag::Real(49, -0.25), Tag::Int(74, 4), Tag::Int(75, 132), Tag::Text(340, "1A"),
       Tag::Real(46, 0.1), Tag::Real(50, 0), Tag::Real(44, -0.1), Tag::Real(45, 0),
       Tag::Real(49, -0.25), Tag::Int(74, 2), Tag::Real(46, 0.2), Tag::Real(44, 0.05),
       Tag::Real(45, -0.1), Tag::Text(9, "GAS")});
  // The same expectations must hold for both forms, so the dash split has to work without the part
  // marker too.
  for (const Object& entry : {ltype, WithoutMarkers(ltype)}) {
    SCOPED_TRACE(entry.HasSubclassMarkers() ? "with markers" : "without markers");
    const LtypeView v = LtypeView::Of(entry);
    EXPECT_EQ(v.name, "FENCE");
    EXPECT_EQ(v.description, "--o--");
    EXPECT_EQ(v.dash_count, 3);
    EXPECT_DOUBLE_EQ(v.pattern_length, 1.5);
    ASSERT_EQ(v.dashes.size(), 3u);
    EXPECT_DOUBLE_EQ(v.dashes[0].length, 1);
    EXPECT_EQ(v.dashes[0].flags, 0);
    EXPECT_EQ(v.dashes[0].style, nullptr);
    EXPECT_EQ(v.dashes[1].shape, 132);
    ASSERT_NE(v.dashes[1].style, nullptr);
    EXPECT_EQ(v.dashes[1].style->text, "1A");
    // x comes from the second dash's 44, not the third's 0.05, so a later dash's codes do not
    // overwrite an earlier one's.
    EXPECT_DOUBLE_EQ(v.dashes[1].x, -0.1);
    EXPECT_EQ(v.dashes[2].flags, 2);
    EXPECT_EQ(v.dashes[2].text, "GAS");
    EXPECT_DOUBLE_EQ(v.dashes[2].scale, 0.2);
    EXPECT_DOUBLE_EQ(v.dashes[2].y, -0.1);
  }
  // A count without its dashes (a damaged entry) gives the dashes present.
  const Object damaged =
      Entry("LTYPE", LtypeView::kPart, {Tag::Text(2, "CUT"), Tag::Int(73, 4), Tag::Real(49, 2)});
  // dash_count reports the 73 as stored (4), while dashes holds only the one 49 present, so the
  // two can differ.
  const LtypeView cut = LtypeView::Of(damaged);
  EXPECT_EQ(cut.dash_count, 4);
  ASSERT_EQ(cut.dashes.size(), 1u);
  EXPECT_DOUBLE_EQ(cut.dashes[0].length, 2);
}

TEST(TableEntryViews, StyleDimStyleAndBlockRecord) {
  const Object style = Entry("STYLE", StyleView::kPart,
                             {Tag::Text(2, "Notes"), Tag::Int(70, 0), Tag::Real(40, 0),
                              Tag::Real(41, 0.8), Tag::Real(50, 15), Tag::Int(71, 2),
                              Tag::Text(3, "romans.shx"), Tag::Text(4, "bigfont.shx")});
  for (const Object& entry : {style, WithoutMarkers(style)}) {
    const StyleView v = StyleView::Of(entry);
    EXPECT_EQ(v.name, "Notes");
    EXPECT_DOUBLE_EQ(v.width, 0.8);
    EXPECT_DOUBLE_EQ(v.oblique, 15);
    EXPECT_EQ(v.generation, 2);
    EXPECT_EQ(v.font, "romans.shx");
    EXPECT_EQ(v.bigfont, "bigfont.shx");
  }
  // With no own fields, width falls back to 1 and font stays empty.
  const Object empty_style = Entry("STYLE", StyleView::kPart, {});
  const StyleView bare = StyleView::Of(empty_style);
  EXPECT_DOUBLE_EQ(bare.width, 1);
  EXPECT_TRUE(bare.font.empty());

  const Object dimstyle = Entry("DIMSTYLE", DimStyleView::kPart,
                                {Tag::Text(2, "ISO-25"), Tag::Int(70, 0), Tag::Real(140, 2.5),
                                 Tag::Real(147, 0.625)});
  const DimStyleView d = DimStyleView::Of(dimstyle);
  EXPECT_EQ(d.name, "ISO-25");
  // Variable returns the stored tag for a code the entry holds and nullptr for one it does not.
  ASSERT_NE(d.Variable(140), nullptr);
  EXPECT_DOUBLE_EQ(d.Variable(140)->AsReal(), 2.5);
  EXPECT_EQ(d.Variable(40), nullptr);  // left to its default
  // A view built without a record holds no variables at all.
  EXPECT_EQ(DimStyleView{}.Variable(140), nullptr);

  // 340 gives the layout as a tag pointer, 70 the insert units and 280 with 0 gives not
  // explodable. No 281 is given, yet scalable is true.
  const Object record = Entry("BLOCK_RECORD", BlockRecordView::kPart,
                              {Tag::Text(2, "*Paper_Space"), Tag::Text(340, "1E"),
                               Tag::Int(70, 4), Tag::Int(280, 0)});
  const BlockRecordView b = BlockRecordView::Of(record);
  EXPECT_EQ(b.name, "*Paper_Space");
  ASSERT_NE(b.layout, nullptr);
  EXPECT_EQ(b.layout->text, "1E");
  EXPECT_EQ(b.insert_units, 4);
  EXPECT_FALSE(b.explodable);
  EXPECT_TRUE(b.scalable);
}

TEST(TableEntryViews, BlockBaseAndReference) {
  // A BLOCK begins with the entity part rather than the symbol table record part, so it is built
  // by hand instead of through Entry.
  Object begin;
  begin.type = "BLOCK";
  begin.tags = {Tag::Text(100, "AcDbEntity"), Tag::Text(8, "0"), Tag::Text(100, "AcDbBlockBegin"),
                Tag::Text(2, "XREF1"), Tag::Int(70, 4), Tag::Real(10, 1), Tag::Real(20, 2),
                Tag::Real(30, 3), Tag::Text(3, "XREF1"), Tag::Text(1, "parts/bolt.dwg")};
  for (const Object& o : {begin, WithoutMarkers(begin)}) {
    const BlockView b = BlockView::Of(o);
    EXPECT_EQ(b.name, "XREF1");
    EXPECT_EQ(b.flags, 4);
    EXPECT_DOUBLE_EQ(b.base.z, 3);
    // The path is the 1, not the 3, which here repeats the name.
    EXPECT_EQ(b.xref_path, "parts/bolt.dwg");
  }
}

TEST(TableEntryViews, EveryTableNamesItsEntriesByTheOwnPart) {
  struct Case {
    const char* type;
    std::string_view part;
  };
  const std::vector<Case> cases = {
      {"LAYER", LayerView::kPart},       {"LTYPE", LtypeView::kPart},
      {"STYLE", StyleView::kPart},       {"DIMSTYLE", DimStyleView::kPart},
      {"BLOCK_RECORD", BlockRecordView::kPart}, {"APPID", AppIdView::kPart},
      {"VPORT", VportView::kPart},       {"VIEW", ViewView::kPart},
      {"UCS", UcsView::kPart},
  };
  // EntryName must find the name through each table's own part, and also when the markers are
  // gone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const Object entry = Entry(c.type, c.part, {Tag::Text(2, "Named"), Tag::Int(70, 0)});
    EXPECT_EQ(EntryName(entry), "Named");
    const Object unmarked = WithoutMarkers(entry);
    EXPECT_EQ(EntryName(unmarked), "Named");
  }
  // A record of no table: its first 2.
  Object other;
  other.type = "BLOCK";
  other.tags = {Tag::Text(2, "B1")};
  EXPECT_EQ(EntryName(other), "B1");
}

// Both 10/20 and 11/21 are present, yet the center comes from 12 and 22 (50, 40); height is 40,
// aspect 41 and twist 51.
TEST(TableEntryViews, ViewportViewAndUcsFields) {
  const Object vport = Entry("VPORT", VportView::kPart,
                             {Tag::Text(2, "*Active"), Tag::Int(70, 0), Tag::Real(10, 0),
                              Tag::Real(20, 0), Tag::Real(11, 1), Tag::Real(21, 1),
                              Tag::Real(12, 50), Tag::Real(22, 40), Tag::Real(40, 80),
                              Tag::Real(41, 1.5), Tag::Real(51, 10)});
  const VportView v = VportView::Of(vport);
  EXPECT_EQ(v.name, "*Active");
  EXPECT_DOUBLE_EQ(v.center_x, 50);
  EXPECT_DOUBLE_EQ(v.center_y, 40);
  EXPECT_DOUBLE_EQ(v.height, 80);
  EXPECT_DOUBLE_EQ(v.aspect, 1.5);
  EXPECT_DOUBLE_EQ(v.twist, 10);

  const Object view = Entry("VIEW", ViewView::kPart,
                            {Tag::Text(2, "Front"), Tag::Int(70, 0), Tag::Real(40, 10),
                             Tag::Real(10, 3), Tag::Real(20, 4), Tag::Real(41, 20)});
  // For a view, 40 gives the height, 41 the width and 10/20 the center. No 11 is present, so
  // direction stays null.
  const ViewView w = ViewView::Of(view);
  EXPECT_DOUBLE_EQ(w.height, 10);
  EXPECT_DOUBLE_EQ(w.width, 20);
  EXPECT_DOUBLE_EQ(w.center_y, 4);
  EXPECT_EQ(w.direction, nullptr);

  // Only the origin (10/20/30) and the x axis (11/21/31) are given; the y axis is left out.
  const Object ucs = Entry("UCS", UcsView::kPart,
                           {Tag::Text(2, "Tilted"), Tag::Real(10, 1), Tag::Real(20, 2),
                            Tag::Real(30, 3), Tag::Real(11, 0), Tag::Real(21, 1), Tag::Real(31, 0)});
  const UcsView u = UcsView::Of(ucs);
  EXPECT_DOUBLE_EQ(u.origin.z, 3);
  EXPECT_DOUBLE_EQ(u.x_axis.y, 1);
  EXPECT_DOUBLE_EQ(u.y_axis.y, 1);  // not given: the default axis
}

}  // namespace
}  // namespace vz::engine::model
