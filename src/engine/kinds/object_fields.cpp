// Field descriptions of the (non-graphical) object kinds.
#include "engine/kinds/kind_field_parts.h"

namespace vz::engine::dwg::detail {

namespace {

using namespace fields;

// Objects of a few plain fields each.
std::vector<DwgField> ObjectFields(std::string_view marker, std::vector<DwgField> fields) {
  fields.insert(fields.begin(), HookAt(Hook::kObjectStart, marker));
  return fields;
}

std::vector<DwgField> Dictionary() {
  return ObjectFields("AcDbDictionary",
                      {HookAt(Hook::kEntryCount), F(B::kRC, 0, R::R14, R::R14),
                       F(B::kBS, 281, R::R2000),  // cloning
                       DwgField{B::kConstInt, 281, R::R13, R::R14, Hook::kNone, {}, 1},
                       F(B::kRCNonZero, 280, R::R2000),  // hard owner
                       HookCode(Hook::kDictEntries, 3)});
}

// Named plot settings, and the first part of a layout.
std::vector<DwgField> PlotSettings() {
  const R r2000 = R::R2000, r2004 = R::R2004;
  std::vector<DwgField> f = {F(B::kTV, 1), F(B::kTV, 2), F(B::kBS, 70)};
  for (int code : {40, 41, 42, 43, 44, 45}) f.push_back(F(B::kBD, code));
  for (const DwgField& x :
       {F(B::kTV, 4), F(B::kBD2Pair, 46), F(B::kBS, 72), F(B::kBS, 73), F(B::kBS, 74),
        F(B::kBD2Pair, 48), F(B::kBD2Pair, 140), F(B::kTRaw, 6, R::R13, r2000),
        F(B::kBD, 142), F(B::kBD, 143), F(B::kTV, 7), F(B::kBS, 75), F(B::kBD, 147),
        F(B::kBD2Pair, 148), F(B::kBS, 76, r2004), F(B::kBS, 77, r2004), F(B::kBS, 78, r2004)})
    f.push_back(x);
  return f;
}

// The DXF order of the plot settings.
const std::vector<int> kPlotSettingsOrder = {1,  2,   40,  41,  42,  43, 44, 45, 4,  46,
                                             6,  76,  77,  78,  48,  140, 142, 143, 70, 72,
                                             73, 74,  7,   75,  147, 148};

// A layout: its plot settings, then its own fields.
std::vector<DwgField> Layout() {
  const R r2004 = R::R2004, r2007 = R::R2007;
  std::vector<DwgField> f = PlotSettings();
  for (const DwgField& x :
       {Subclass("AcDbLayout"), F(B::kTV, 1), F(B::kBL, 71), F(B::kBS, 70), F(B::kBD3, 13),
        F(B::kRD2, 10), F(B::kRD2, 11), F(B::kBD3, 12), F(B::kBD3, 16), F(B::kBD3, 17),
        F(B::kBD, 146), F(B::kBS, 76), F(B::kBD3, 14), F(B::kBD3, 15),
        // R2004 on a viewport count; the references it counts are not kept (written: none).
        F(B::kBL, 0, r2004),
        F(B::kHandle, 0, r2004), F(B::kHandle, 0, r2007),  // plot view, visual style
        F(B::kHandleKept, 330), F(B::kHandleKept, 331),    // block record, last viewport
        F(B::kHandle, 346), F(B::kHandle, 345)})          // base and named UCS
    f.push_back(x);
  return ObjectFields("AcDbPlotSettings", f);
}

}  // namespace

void AddObjectFields(KindMap& kinds) {
  kinds.insert({
      {"DICTIONARYVAR",
       {"DICTIONARYVAR", ObjectFields("DictionaryVariables", {F(B::kRC, 280), F(B::kTV, 1)})}},
      // A colour-book colour that entities refer to: its index, RGB word and names.
      {"DBCOLOR", {"DBCOLOR", ObjectFields("AcDbColor", {F(B::kCmc, 62)})}},
      {"SCALE",
       {"SCALE", ObjectFields("AcDbScale", {F(B::kBS, 70), F(B::kTV, 300), F(B::kBD, 140),
                                            F(B::kBD, 141), F(B::kB, 290)})}},
      {"IMAGEDEF",
       {"IMAGEDEF",
        ObjectFields("AcDbRasterImageDef", {F(B::kBL, 90), F(B::kRD2, 10), F(B::kTV, 1),
                                            F(B::kB, 280), F(B::kRC, 281), F(B::kRD2, 11)})}},
      {"IMAGEDEF_REACTOR",
       {"IMAGEDEF_REACTOR", ObjectFields("AcDbRasterImageDefReactor", {F(B::kBL, 90)})}},
      {"RASTERVARIABLES",
       {"RASTERVARIABLES", ObjectFields("AcDbRasterVariables", {F(B::kBL, 90), F(B::kBS, 70),
                                                                F(B::kBS, 71), F(B::kBS, 72)})}},
      {"WIPEOUTVARIABLES",
       {"WIPEOUTVARIABLES", ObjectFields("AcDbWipeoutVariables", {F(B::kBS, 70)})}},
      {"DICTIONARY", {"DICTIONARY", Dictionary(), R::R2018, {280, 281, 3}}},
      {"LAYOUT",
       {"LAYOUT", Layout(), R::R2018, [] {
          std::vector<int> order = kPlotSettingsOrder;
          for (int code : {100, 1, 70, 71, 10, 11, 12, 14, 15, 146, 13, 16, 17, 76, 330, 331,
                           345, 346})
            order.push_back(code);
          return order;
        }()}},
      {"PLOTSETTINGS",
       {"PLOTSETTINGS", ObjectFields("AcDbPlotSettings", PlotSettings()), R::R2018,
        kPlotSettingsOrder}},
      {"ACDBPLACEHOLDER", {"ACDBPLACEHOLDER", ObjectFields({}, {})}},
  });
}

}  // namespace vz::engine::dwg::detail
