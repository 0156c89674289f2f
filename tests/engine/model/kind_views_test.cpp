// Typed views read each field from the part of the record that holds it, whatever the
// record's origin: DXF with subclass markers, DXF without them (R12, writers that leave them
// out), and DWG.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/dwg/dwg_database.h"
#include "engine/dwg/dwg_writer.h"
#include "engine/dxf/dxf_reader.h"
#include "engine/dxf/dxf_writer.h"
#include "engine/model/kind_id.h"
#include "engine/model/structure.h"
#include "engine/model/views/curve_views.h"
#include "engine/model/views/entity_common_view.h"
#include "engine/model/views/layout_views.h"
#include "engine/model/views/placed_views.h"
#include "view_records.h"

namespace vz::engine::model {
namespace {

// A paper layout whose plot settings and layout part give 1, 70 and 76 different values.
void SetUpSheet(Object& layout) {
  for (size_t i = 0, part = 0; i < layout.tags.size(); ++i) {
    Tag& t = layout.tags[i];
    if (t.code == 100) part = t.text == "AcDbLayout" ? 2 : 1;
    if (part == 1 && t.code == 1) t.text = "Setup A";
    if (part == 1 && t.code == 2) t.text = "PDF.pc3";
    if (part == 1 && t.code == 70) t.integer = 688;
    if (part == 1 && t.code == 75) {
      layout.tags.insert(layout.tags.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                         Tag::Int(76, 3));
      ++i;
    }
    if (part == 2 && t.code == 1) t.text = "Sheet 1";
    if (part == 2 && t.code == 70) t.integer = 1;
    if (part == 2 && t.code == 76) t.integer = 2;
  }
}

const Object* SheetIn(const Database& db) {
  for (const Object& o : db.objects)
    if (KindOf(o) == Kind::kLayout && FindField(o, {"AcDbLayout", 1, 1}) &&
        FindField(o, {"AcDbLayout", 1, 1})->text == "Sheet 1")
      return &o;
  return nullptr;
}

// The shade plot mode (76 of the plot settings) comes with 2004.
void ExpectSheet(const LayoutView& v, bool with_block_record, int64_t shade_plot_mode = 3) {
  EXPECT_EQ(v.plot.page_setup, "Setup A");
  EXPECT_EQ(v.plot.device, "PDF.pc3");
  EXPECT_EQ(v.plot.flags, 688);
  EXPECT_EQ(v.plot.shade_plot_mode, shade_plot_mode);
  EXPECT_EQ(v.layout.name, "Sheet 1");
  EXPECT_EQ(v.layout.flags, 1);
  EXPECT_EQ(v.layout.ucs_type, 2);
  EXPECT_EQ(v.layout.block_record != nullptr, with_block_record);
}

TEST(LayoutView, PartsRepeatingCodesAreToldApartInEveryForm) {
  Database db = NewDatabase();
  Object* sheet = nullptr;
  for (Object* o : LayoutsInTabOrder(db))
    if (LayoutView::Of(*o).layout.name != "Model") sheet = o;
  ASSERT_NE(sheet, nullptr);
  SetUpSheet(*sheet);

  {
    SCOPED_TRACE("as built (the form DXF with markers reads to)");
    ExpectSheet(LayoutView::Of(*sheet), true);
  }
  {
    SCOPED_TRACE("without markers");
    const Object unmarked = WithoutMarkers(*sheet);
    ExpectSheet(LayoutView::Of(unmarked), false);
  }
  for (Release release : {Release::R2000, Release::R2004}) {
    const int64_t shade = release >= Release::R2004 ? 3 : 0;
    SCOPED_TRACE(std::string(ReleaseName(release)));
    {
      SCOPED_TRACE("written to DXF and read back");
      dxf::ReadResult back = dxf::ReadDxf(dxf::WriteDxf(db, release), "sheet.dxf", {});
      const Object* read = SheetIn(back.database);
      ASSERT_NE(read, nullptr);
      ExpectSheet(LayoutView::Of(*read), true, shade);
    }
    {
      // The writer once took the layout part's 76 from the plot settings when the release
      // did not write the plot settings' own.
      SCOPED_TRACE("written to DWG and read back");
      dwg::DwgWriteResult written = dwg::WriteDwg(db, release);
      dwg::DwgReadResult back = dwg::ReadDwgDatabase(written.bytes, "sheet.dwg", false);
      const Object* read = SheetIn(back.database);
      ASSERT_NE(read, nullptr);
      ExpectSheet(LayoutView::Of(*read), true, shade);
    }
  }
}

// The common part's properties are read from that part: a kind's own field with the same code
// does not stand in for a property the common part leaves out.
TEST(EntityCommonView, KindFieldsUnderCommonCodesAreNotTheEntitysProperties) {
  struct Case {
    const char* what;
    Object record;
    int code;           // the property looked at
    bool found;         // whether the common part holds it
    int64_t value = 0;  // its value when it does
  };
  const std::vector<Case> cases = {
      {"MTEXT column width 48 is no linetype scale",
       Record("MTEXT", {Tag::Text(100, "AcDbEntity"), Tag::Text(8, "0"),
                        Tag::Text(100, "AcDbMText"), Tag::Real(48, 25.0), Tag::Text(1, "x")}),
       48, false},
      {"table cell colour 62 is no entity colour",
       Record("ACAD_TABLE", {Tag::Text(100, "AcDbEntity"), Tag::Text(8, "0"),
                             Tag::Text(100, "AcDbBlockReference"), Tag::Text(2, "*T1"),
                             Tag::Text(100, "AcDbTable"), Tag::Int(62, 1)}),
       62, false},
      {"the common colour is read when both hold 62",
       Record("ACAD_TABLE", {Tag::Text(100, "AcDbEntity"), Tag::Text(8, "0"), Tag::Int(62, 3),
                             Tag::Text(100, "AcDbTable"), Tag::Int(62, 1)}),
       62, true, 3},
      {"without markers the first 62 is the entity's (R12 order)",
       Record("LINE", {Tag::Text(8, "0"), Tag::Int(62, 5), Tag::Real(10, 1)}), 62, true, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EntityCommonView v = EntityCommonView::Of(c.record);
    const Tag* t = c.code == 48 ? v.linetype_scale : v.color;
    ASSERT_EQ(t != nullptr, c.found);
    if (t) {
      EXPECT_EQ(t->AsInt(), c.value);
    }
  }
}

// Kinds whose parts share codes: each view takes the code from its own part, and records
// without markers in the order their parts stand.
TEST(KindViews, FieldsComeFromTheirOwnPart) {
  // An ATTDEF: 2, 3 and 70 of the definition part, 1 and 72 of the text part.
  Object attdef = Record(
      "ATTDEF", {Tag::Text(100, "AcDbEntity"), Tag::Text(8, "0"), Tag::Text(100, "AcDbText"),
                 Tag::Real(10, 1), Tag::Real(20, 2), Tag::Real(40, 2.5), Tag::Text(1, "default"),
                 Tag::Int(72, 1), Tag::Text(100, "AcDbAttributeDefinition"),
                 Tag::Text(3, "prompt"), Tag::Text(2, "TAG"), Tag::Int(70, 1), Tag::Int(74, 2)});
  for (const Object& o : {attdef, WithoutMarkers(attdef)}) {
    TextView t = TextView::Of(o);
    EXPECT_EQ(t.text, "default");
    EXPECT_EQ(t.tag, "TAG");
    EXPECT_EQ(t.prompt, "prompt");
    EXPECT_EQ(t.flags, 1);
    EXPECT_EQ(t.halign, 1);
    EXPECT_EQ(t.valign, 2);
    EXPECT_DOUBLE_EQ(t.insert.y, 2);
  }
  // A TEXT keeps its vertical alignment (73) in a second AcDbText part.
  const Object text_record = Record(
      "TEXT", {Tag::Text(100, "AcDbText"), Tag::Real(10, 0), Tag::Text(1, "a"),
               Tag::Text(100, "AcDbText"), Tag::Int(73, 3)});
  TextView text = TextView::Of(text_record);
  EXPECT_EQ(text.valign, 3);
  // An ARC's angles, a missing fourth corner, an insert's defaults.
  CircleView arc = CircleView::Of(Record(
      "ARC", {Tag::Text(100, "AcDbCircle"), Tag::Real(10, 1), Tag::Real(40, 2),
              Tag::Text(100, "AcDbArc"), Tag::Real(50, 30), Tag::Real(51, 60)}));
  EXPECT_DOUBLE_EQ(arc.radius, 2);
  EXPECT_DOUBLE_EQ(arc.start_angle, 30);
  EXPECT_DOUBLE_EQ(arc.end_angle, 60);
  CornersView solid = CornersView::Of(Record(
      "SOLID", {Tag::Real(10, 0), Tag::Real(11, 1), Tag::Real(12, 2), Tag::Real(22, 3)}));
  EXPECT_DOUBLE_EQ(solid.corners[3].x, 2);
  EXPECT_DOUBLE_EQ(solid.corners[3].y, 3);
  const Object insert_record = Record("INSERT", {Tag::Text(2, "B"), Tag::Real(10, 4)});
  InsertView insert = InsertView::Of(insert_record);
  EXPECT_EQ(insert.block, "B");
  EXPECT_EQ(insert.columns, 1);
  EXPECT_DOUBLE_EQ(insert.scale.y, 1);
  EXPECT_DOUBLE_EQ(insert.insert.x, 4);
  // A table is placed by its block reference part; its table part's 41 (the vertical cell
  // margin) is no y scale.
  const Object table_record = Record(
      "ACAD_TABLE", {Tag::Text(100, "AcDbEntity"), Tag::Text(100, "AcDbBlockReference"),
                     Tag::Text(2, "*T9"), Tag::Real(10, 5), Tag::Text(100, "AcDbTable"),
                     Tag::Real(41, 0.034)});
  InsertView table = InsertView::Of(table_record);
  EXPECT_DOUBLE_EQ(table.scale.y, 1);
  EXPECT_EQ(table.block, "*T9");
  // Extended data is never a field.
  LineView line = LineView::Of(Record(
      "LINE", {Tag::Text(100, "AcDbLine"), Tag::Real(10, 1), Tag::Text(1001, "APP"),
               Tag::Real(1010, 9), Tag::Real(11, 7)}));
  EXPECT_DOUBLE_EQ(line.start.x, 1);
  EXPECT_DOUBLE_EQ(line.end.x, 0);
}

TEST(KindOf, EveryListedNameMapsBackToItsKind) {
  for (int i = 1;; ++i) {
    std::string_view name = KindName(static_cast<Kind>(i));
    if (name.empty()) break;
    EXPECT_EQ(static_cast<int>(KindOf(name)), i) << name;
  }
  EXPECT_EQ(KindOf("line"), Kind::kOther);  // type names are upper case
  EXPECT_EQ(KindOf("ACME_THING"), Kind::kOther);
}

}  // namespace
}  // namespace vz::engine::model
