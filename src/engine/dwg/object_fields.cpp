// Field descriptions of the (non-graphical) object kinds.
#include "dwg/detail/kind_field_parts.h"

namespace vz::engine::dwg::detail {

namespace {

using namespace fields;

// Objects of a few plain fields each.
std::vector<DwgField> ObjectFields(std::string_view marker, std::vector<DwgField> fields) {
  // The kind's start hook goes first so that it comes before every listed field. SCALE, for
  // example, becomes the hook followed by its five fields.
  fields.insert(fields.begin(), HookAt(Hook::kObjectStart, marker));
  return fields;
}

}  // namespace

// Registers each object kind under its DXF name, with a description made of the start hook and its
// fields. ACDBPLACEHOLDER gets only the hook, with an empty marker, and no fields.
void AddObjectFields(KindMap& kinds) {
  kinds.insert({
      {"DICTIONARYVAR",
       {"DICTIONARYVAR", ObjectFields("DictionaryVariables", {F(B::kRC, 280), F(B::kTV, 1)})}},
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
      {"ACDBPLACEHOLDER", {"ACDBPLACEHOLDER", ObjectFields({}, {})}},
  });
}

}  // namespace vz::engine::dwg::detail
