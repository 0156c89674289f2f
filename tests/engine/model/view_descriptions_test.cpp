// Every typed view reads its fields where the kind descriptions put them: each (part, code)
// a view names is described for the kind under that part, by the DWG field descriptions or
// the DXF kind table, and held in the latest release.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "engine/kinds/kind_codes.h"
#include "engine/model/kinds.h"
#include "engine/model/views/curve_views.h"
#include "engine/model/views/entity_common_view.h"
#include "engine/model/views/layout_views.h"
#include "engine/model/views/placed_views.h"

namespace vz::engine::model {
namespace {

struct ViewCase {
  const char* view;
  std::vector<std::string_view> kinds;  // DXF type names the view is built from
  std::vector<std::string_view> forms;  // names of their DWG descriptions
  std::span<const FieldAt> fields;
};

const std::vector<ViewCase>& Views() {
  static const std::vector<ViewCase> views = {
      {"LineView", {"LINE"}, {"LINE"}, LineView::kFields},
      {"PointView", {"POINT"}, {"POINT"}, PointView::kFields},
      {"CircleView", {"ARC"}, {"ARC"}, CircleView::kFields},
      {"EllipseView", {"ELLIPSE"}, {"ELLIPSE"}, EllipseView::kFields},
      {"CornersView", {"SOLID", "TRACE"}, {"SOLID", "TRACE"}, CornersView::kTraceFields},
      {"CornersView", {"3DFACE"}, {"3DFACE"}, CornersView::kFaceFields},
      {"InsertView", {"INSERT"}, {"INSERT", "MINSERT"}, InsertView::kFields},
      {"TextView", {"TEXT"}, {"TEXT"}, TextView::kTextFields},
      {"TextView", {"ATTRIB"}, {"ATTRIB"}, TextView::kAttribFields},
      {"TextView", {"ATTDEF"}, {"ATTDEF"}, TextView::kAttdefFields},
      {"ViewportView", {"VIEWPORT"}, {"VIEWPORT"}, ViewportView::kFields},
      {"LayoutView", {"LAYOUT"}, {"LAYOUT"}, LayoutView::kFields},
  };
  return views;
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
  for (const ViewCase& v : Views())
    for (std::string_view kind : v.kinds)
      for (const FieldAt& at : v.fields) {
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
  for (const ViewCase& v : Views())
    for (const FieldAt& at : v.fields) {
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

TEST(ViewDescriptions, CommonPartIsTheEntityTable) {
  for (const FieldAt& at : EntityCommonView::kFields) {
    EXPECT_EQ(at.subclass, CommonEntityFields().marker);
    EXPECT_TRUE(IsCommonEntityCode(at.code)) << at.code;
  }
}

}  // namespace
}  // namespace vz::engine::model
