// Field descriptions of the kinds that annotate or refer out of the drawing: shapes, underlays
// and their definitions, multileader styles, field lists and named plot settings.
#include <algorithm>
#include <utility>

#include "engine/kinds/kind_field_parts.h"

namespace vz::engine::dwg::detail {

namespace {

using namespace fields;

std::vector<DwgField> Shape() {
  return {Marker("AcDbShape"), F(B::kBD3, 10), F(B::kBD, 40), F(B::kAngleNonZero, 50),
          F(B::kBD, 41), F(B::kAngleNonZero, 51), F(B::kBDNonZero, 39), F(B::kShapeNumber, 2),
          F(B::kBD3Normal, 210),
          F(B::kHandle, 0)};  // the shape file (a text style); DXF names the shape instead
}

// PDF, DWF and DGN underlays: where and how the definition's page is shown, and its clip.
std::vector<DwgField> Underlay() {
  return {Subclass("AcDbUnderlayReference"), F(B::kBD3Normal, 210), F(B::kBD3, 10),
          F(B::kAngleNonZero, 50), F(B::kBD, 41), F(B::kBD, 42), F(B::kBD, 43),
          F(B::kRC, 280), F(B::kRC, 281), F(B::kRC, 282), F(B::kPoints2, 11),
          F(B::kHandle, 340)};
}

std::vector<DwgField> UnderlayDefinition() {
  return {HookAt(Hook::kObjectStart, "AcDbUnderlayDefinition"), F(B::kTV, 1), F(B::kTV, 2)};
}

// A multileader style; R2010 on with its version first and the vertical attachments last.
std::vector<DwgField> MLeaderStyle() {
  const R r2010 = R::R2010;
  return {HookAt(Hook::kObjectStart, "AcDbMLeaderStyle"),
          F(B::kBS, 179, r2010), F(B::kBS, 170), F(B::kBS, 171), F(B::kBS, 172),
          F(B::kBL, 90), F(B::kBD, 40), F(B::kBD, 41), F(B::kBS, 173), F(B::kCmcRaw, 91),
          F(B::kHandle, 340), F(B::kBL, 92), F(B::kB, 290), F(B::kBD, 42), F(B::kB, 291),
          F(B::kBD, 43), F(B::kTV, 3), F(B::kHandle, 341), F(B::kBD, 44), F(B::kTV, 300),
          F(B::kHandle, 342), F(B::kBS, 174), F(B::kBS, 178), F(B::kBS, 175), F(B::kBS, 176),
          F(B::kCmcRaw, 93), F(B::kBD, 45), F(B::kB, 292), F(B::kB, 297), F(B::kBD, 46),
          F(B::kHandle, 343), F(B::kCmcRaw, 94), F(B::kBD, 47), F(B::kBD, 49), F(B::kBD, 140),
          F(B::kB, 293), F(B::kBD, 141), F(B::kB, 294), F(B::kBS, 177), F(B::kBD, 142),
          F(B::kB, 296), F(B::kB, 295), F(B::kBD, 143), F(B::kBS, 271, r2010),
          F(B::kBS, 273, r2010), F(B::kBS, 272, r2010)};
}

}  // namespace

void AddAnnotationFields(KindMap& kinds) {
  for (const char* u : {"PDFUNDERLAY", "DWFUNDERLAY", "DGNUNDERLAY"})
    kinds.insert({u, {u, Underlay(), R::R2018, {100, 340, 10, 41, 42, 43, 50, 210, 280, 281,
                                                  282, 11}}});
  for (const char* d : {"PDFDEFINITION", "DWFDEFINITION", "DGNDEFINITION"})
    kinds.insert({d, {d, UnderlayDefinition()}});
  kinds.insert({"SHAPE", {"SHAPE", Shape(), R::R2018, {39, 10, 40, 2, 50, 41, 51, 210}}});
  // DXF places the property-changed flag before the annotative one and the bottom
  // attachment before the top one; the file holds them the other way round.
  std::vector<int> order;
  for (const DwgField& f : MLeaderStyle())
    if (f.code) order.push_back(f.code);
  for (auto [a, b] : {std::pair{296, 295}, std::pair{273, 272}}) {
    auto at = std::find(order.begin(), order.end(), a);
    std::iter_swap(at, std::find(order.begin(), order.end(), b));
  }
  kinds.insert({"MLEADERSTYLE", {"MLEADERSTYLE", MLeaderStyle(), R::R2018, order}});
}

}  // namespace vz::engine::dwg::detail
