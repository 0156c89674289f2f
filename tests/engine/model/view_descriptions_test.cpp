// Every typed view reads its fields where the kind descriptions put them: each (part, code)
// a view names is described for the kind under that part, by the DWG field descriptions or
// the DXF kind table, and held in the latest release; and in every release that holds the
// kind, each field is described for that release unless the view's table says why not.
// One table of views per family of kinds.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/dwg/r12/entity_records.h"
#include "engine/dwg/r12/table_records.h"
#include "engine/kinds/kind_codes.h"
#include "engine/model/downgrade.h"
#include "engine/model/kinds.h"
#include "engine/model/views/curve_views.h"
#include "engine/model/views/dimension_view.h"
#include "engine/model/views/entity_common_view.h"
#include "engine/model/views/layout_views.h"
#include "engine/model/views/mtext_view.h"
#include "engine/model/views/placed_views.h"
#include "engine/model/views/table_entry_views.h"

namespace vz::engine::model {
namespace {

// A view field some releases holding the kind do not describe, and why the view reads it.
struct Gap {
  std::string_view part;
  std::vector<int> codes;
  // The first release whose description holds it; none: no description does.
  std::optional<Release> held_from;
  const char* why;
};

struct ViewCase {
  const char* view;
  std::vector<std::string_view> kinds;  // DXF type names the view is built from
  std::vector<std::string_view> forms;  // names of their DWG descriptions
  std::span<const FieldAt> fields;
  std::vector<Gap> gaps = {};
};

// Extrusion directions came with R10: R9 records lie in their XY plane.
Gap kExtrusionFromR10(std::string_view part) {
  return {part, {210, 220, 230}, Release::R10, "extrusion came with R10; the view gives 0,0,1"};
}

// Curves, placed kinds and sheets.
const std::vector<ViewCase>& Views() {
  static const std::vector<ViewCase> views = {
      {"LineView", {"LINE"}, {"LINE"}, LineView::kFields, {kExtrusionFromR10(LineView::kPart)}},
      {"PointView", {"POINT"}, {"POINT"}, PointView::kFields},
      {"CircleView", {"ARC"}, {"ARC"}, CircleView::kFields, {kExtrusionFromR10(CircleView::kPart)}},
      {"EllipseView", {"ELLIPSE"}, {"ELLIPSE"}, EllipseView::kFields},
      {"CornersView", {"SOLID", "TRACE"}, {"SOLID", "TRACE"}, CornersView::kTraceFields,
       {kExtrusionFromR10(CornersView::kTracePart)}},
      {"CornersView", {"3DFACE"}, {"3DFACE"}, CornersView::kFaceFields},
      {"InsertView", {"INSERT"}, {"INSERT", "MINSERT"}, InsertView::kFields},
      {"TextView", {"TEXT"}, {"TEXT"}, TextView::kTextFields},
      {"TextView", {"ATTRIB"}, {"ATTRIB"}, TextView::kAttribFields},
      {"TextView", {"ATTDEF"}, {"ATTDEF"}, TextView::kAttdefFields},
      {"ViewportView", {"VIEWPORT"}, {"VIEWPORT"}, ViewportView::kFields,
       {{ViewportView::kPart, {12, 22, 17, 27, 45, 90}, Release::R2000,
         "before 2000 a viewport's view (its centre, target and height) and its flags are kept in "
         "its extended data (ACAD MVIEW); the view gives zeros there"}}},
      {"LayoutView", {"LAYOUT"}, {"LAYOUT"}, LayoutView::kFields,
       {{LayoutView::kPlotPart, {76}, Release::R2004, "the shade plot mode came with 2004"}}},
  };
  return views;
}

// MTEXT and the dimension kinds.
const std::vector<ViewCase>& AnnotationViews() {
  using D = DimensionView;
  static const std::vector<ViewCase> views = {
      {"MTextView", {"MTEXT"}, {"MTEXT"}, MTextView::kFields,
       {{MTextView::kPart, {73, 44}, Release::R2000, "line spacing came with 2000"},
        {MTextView::kPart, {90, 63, 45, 441}, Release::R2004, "backgrounds came with 2004"},
        {MTextView::kPart, {50}, std::nullopt,
         "the DWG form keeps the x axis (11) only; DXF files from other writers give the "
         "rotation as this angle instead, so the view reads it when the x axis is missing"},
        {MTextView::kPart, {421}, std::nullopt,
         "the DWG form's background hook keeps the colour index (63) only; DXF files give a "
         "background RGB as 421"},
        {MTextView::kPart, {75, 76, 78, 79, 48, 49}, std::nullopt,
         "columns: DXF 2018 writes them; the DWG description does not decode the column data"}}},
      {"DimensionView", {"DIMENSION"}, {"DIMENSION"}, D::kCommonFields,
       {{D::kPart, {210, 220, 230}, Release::R10, "extrusion came with R10"},
        {D::kPart, {3}, Release::R12, "dimension styles came with R12"},
        {D::kPart, {71, 72, 41}, Release::R13,
         "text attachment and line spacing came with R13; the view gives their defaults"},
        {D::kPart, {42}, Release::R2000, "the measurement is kept from 2000"}}},
      {"DimensionView", {"ARC_DIMENSION"}, {"ARC_DIMENSION"}, D::kCommonFields,
       {{D::kPart, {2, 3, 10, 20, 30}, std::nullopt,
         "the only description of ARC_DIMENSION is its DWG bit order, in which the block, the "
         "style and the definition point follow the arc part's marker; DXF, and the records the "
         "DWG reader makes in DXF order, hold them in the common part, where the view reads "
         "them"}}},
      {"DimensionView", {"DIMENSION"}, {"DIMENSION"}, D::kLinearFields},
      {"DimensionView", {"DIMENSION"}, {"DIMENSION"}, D::kAngular2Fields},
      {"DimensionView", {"DIMENSION"}, {"DIMENSION"}, D::kAngular3Fields},
      {"DimensionView", {"DIMENSION"}, {"DIMENSION"}, D::kDiameterFields},
      {"DimensionView", {"DIMENSION"}, {"DIMENSION"}, D::kRadiusFields},
      {"DimensionView", {"DIMENSION"}, {"DIMENSION"}, D::kOrdinateFields},
      {"DimensionView", {"ARC_DIMENSION"}, {"ARC_DIMENSION"}, D::kArcFields},
  };
  return views;
}

constexpr std::array<FieldAt, 5> kDimStyleFields = {
    {DimStyleView::kName, DimStyleView::kFlags, DimStyleView::kScale, DimStyleView::kTextHeight,
     DimStyleView::kGap}};

// The table entries.
const std::vector<ViewCase>& TableEntryViews() {
  static const std::vector<ViewCase> views = {
      {"LayerView", {"LAYER"}, {"LAYER"}, LayerView::kFields,
       {{LayerView::kPart, {290, 370}, Release::R2000,
         "plotting and lineweights came with 2000; the view gives plotted and the default"},
        {LayerView::kPart, {420}, Release::R2004, "true colours came with 2004"}}},
      {"LtypeView", {"LTYPE"}, {"LTYPE"}, LtypeView::kFields},
      {"LtypeView", {"LTYPE"}, {"LTYPE"}, LtypeView::kDashFields,
       {{LtypeView::kPart, {74, 75, 340, 46, 50, 44, 45, 9}, Release::R13,
         "shapes and text in linetypes came with R13; older dashes are lengths only"}}},
      {"StyleView", {"STYLE"}, {"STYLE"}, StyleView::kFields},
      {"DimStyleView", {"DIMSTYLE"}, {"DIMSTYLE"}, kDimStyleFields},
      {"BlockRecordView", {"BLOCK_RECORD"}, {"BLOCK_RECORD"}, BlockRecordView::kFields,
       {{BlockRecordView::kPart, {340}, Release::R2000, "layouts came with 2000"},
        {BlockRecordView::kPart, {70, 280, 281}, Release::R2007,
         "insert units, explodability and scaling came with 2007"}}},
      {"BlockView", {"BLOCK"}, {"BLOCK"}, BlockView::kFields,
       {{BlockView::kPart, {4}, Release::R2000, "block descriptions came with 2000"}}},
      {"AppIdView", {"APPID"}, {"APPID"}, AppIdView::kFields},
      {"VportView", {"VPORT"}, {"VPORT"}, VportView::kFields},
      {"ViewView", {"VIEW"}, {"VIEW"}, ViewView::kFields,
       {{ViewView::kPart, {50}, Release::R12, "a view's twist came with R12"}}},
      {"UcsView", {"UCS"}, {"UCS"}, UcsView::kFields},
  };
  return views;
}

// Every family's table.
std::vector<const ViewCase*> AllViews() {
  std::vector<const ViewCase*> out;
  for (const auto* family : {&Views(), &AnnotationViews(), &TableEntryViews()})
    for (const ViewCase& v : *family) out.push_back(&v);
  return out;
}

// Whether the DXF kind table lists `code` under `marker` for `kind`.
bool InKindTable(std::string_view kind, std::string_view marker, int code) {
  const KindSpec* spec = FindKind(kind);
  if (!spec) return false;
  for (const SubclassSpec& s : spec->subclasses)
    if (s.marker == marker)
      for (const FieldSpec& f : s.fields)
        if (f.code == code) return true;
  return false;
}

TEST(ViewDescriptions, EveryFieldIsDescribedUnderItsPart) {
  for (const ViewCase* view : AllViews())
    for (std::string_view kind : view->kinds)
      for (const FieldAt& at : view->fields) {
        const ViewCase& v = *view;
        // Fields no description holds are the gaps the view's table explains (and the test
        // of every release checks).
        bool explained = false;
        for (const Gap& g : v.gaps)
          explained |= g.part == at.subclass && !g.held_from && std::ranges::count(g.codes, at.code);
        if (explained) continue;
        SCOPED_TRACE(std::string(v.view) + " " + std::string(kind) + " " +
                     std::string(at.subclass) + " " + std::to_string(at.code));
        bool under_part = InKindTable(kind, at.subclass, at.code);
        bool latest = under_part && ReleaseHoldsField(FindKind(kind), at.subclass, at.code,
                                                      Release::R2018);
        for (std::string_view form : v.forms)
          for (const dwg::DescribedCode& d : dwg::DescribedCodes(form)) {
            if (d.code != at.code) continue;
            under_part |= d.marker == at.subclass;
            latest |= d.last == Release::R2018;
          }
        EXPECT_TRUE(under_part) << "no description puts the code in this part";
        EXPECT_TRUE(latest) << "no description holds the code in the latest release";
      }
}

// Codes a view gives `nth` other than 0 stand that many times in earlier parts of the kind.
TEST(ViewDescriptions, RepeatedCodesAreCountedInTheDescribedOrder) {
  for (const ViewCase* view : AllViews())
    for (const FieldAt& at : view->fields) {
      const ViewCase& v = *view;
      if (at.nth == 0) continue;
      SCOPED_TRACE(std::string(v.view) + " " + std::to_string(at.code));
      std::vector<std::string_view> parts;  // parts holding the code, in order
      for (const dwg::DescribedCode& d : dwg::DescribedCodes(v.forms.front()))
        if (d.code == at.code && (parts.empty() || parts.back() != d.marker))
          parts.push_back(d.marker);
      ASSERT_GT(parts.size(), static_cast<size_t>(at.nth));
      EXPECT_EQ(parts[static_cast<size_t>(at.nth)], at.subclass);
    }
}

// Whether a description of `kind` holds `code` under `part` in `release`: the DXF kind table,
// the DWG field descriptions (R13 on) or the record descriptions of R12 and older DWG files
// (whose records have no parts).
bool DescribedIn(std::string_view kind, std::span<const std::string_view> forms,
                 std::string_view part, int code, Release release) {
  auto in = [release](Release first, Release last) { return first <= release && release <= last; };
  // The kind table's parts under that marker (TEXT has two).
  std::vector<const SubclassSpec*> own;
  if (part == CommonEntityFields().marker) {
    own.push_back(&CommonEntityFields());
  } else if (const KindSpec* spec = FindKind(kind)) {
    for (const SubclassSpec& s : spec->subclasses)
      if (s.marker == part) own.push_back(&s);
  }
  for (const SubclassSpec* s : own)
    for (const FieldSpec& f : s->fields)
      if (f.code == code && in(f.first, f.last)) return true;
  if (release >= Release::R13) {
    for (std::string_view form : forms)
      for (const dwg::DescribedCode& d : dwg::DescribedCodes(form))
        if (d.code == code && d.marker == part && in(d.first, d.last)) return true;
    return false;
  }
  if (part == CommonEntityFields().marker) return false;
  if (const auto* table = dwg::r12::FindTableRecordKind(std::string(kind))) {
    for (const auto& f : table->fields) {
      if (f.code != code || f.since > release) continue;
      if (f.code == 49 || f.value != dwg::r12::TableValue::kPoint2) return true;
    }
    // A two-dimensional point holds its x and y codes.
    for (const auto& f : table->fields)
      if (f.value == dwg::r12::TableValue::kPoint2 && f.since <= release &&
          (f.code == code || f.code + 10 == code))
        return true;
    for (const auto& f : table->fields)
      if (f.value == dwg::r12::TableValue::kPoint3 && f.since <= release &&
          (f.code == code || f.code + 10 == code || f.code + 20 == code))
        return true;
    return false;
  }
  if (const auto* entity = dwg::r12::FindEntityKindToWrite(kind)) {
    using V = dwg::r12::EntityValue;
    for (const auto& f : entity->fields) {
      if (!in(f.since, f.until)) continue;
      const bool point = f.value == V::kPoint2 || f.value == V::kPoint3 || f.value == V::kFlatPoint;
      if (f.code == code || (point && (f.code + 10 == code || f.code + 20 == code))) return true;
    }
  }
  return false;
}

// The first release holding a kind.
Release FirstReleaseOf(std::string_view kind) {
  if (const KindSpec* spec = FindKind(kind)) return spec->first;
  if (auto first = ObjectFirstRelease(kind)) return *first;
  return Release::R13;
}

// In every release that holds a kind, each field its view reads is described for that release,
// or the view's table names the field as a gap with its reason; and every gap named is real.
TEST(ViewDescriptions, EveryFieldIsDescribedInEveryReleaseHoldingTheKind) {
  for (const ViewCase* view : AllViews())
    for (std::string_view kind : view->kinds) {
      const Release first = FirstReleaseOf(kind);
      for (int r = static_cast<int>(first); r <= static_cast<int>(kNewest); ++r) {
        const auto release = static_cast<Release>(r);
        for (const FieldAt& at : view->fields) {
          const Gap* gap = nullptr;
          for (const Gap& g : view->gaps)
            if (g.part == at.subclass && std::ranges::count(g.codes, at.code)) gap = &g;
          const bool expected = !gap || (gap->held_from && release >= *gap->held_from);
          const bool described = DescribedIn(kind, view->forms, at.subclass, at.code, release);
          EXPECT_EQ(described, expected)
              << view->view << ": " << kind << " part " << at.subclass << " code " << at.code
              << " in release " << ReleaseName(release)
              << (described ? ": described, but the view's table names it a gap"
                            : ": no description holds it");
        }
      }
    }
}

TEST(ViewDescriptions, CommonPartIsTheEntityTable) {
  for (const FieldAt& at : EntityCommonView::kFields) {
    EXPECT_EQ(at.subclass, CommonEntityFields().marker);
    EXPECT_TRUE(IsCommonEntityCode(at.code)) << at.code;
  }
}

}  // namespace
}  // namespace vz::engine::model
