// Shared by the files describing the kinds of one family each (tables, entities, dimensions,
// objects): shorthands for fields and the map the descriptions are gathered in.
#pragma once

#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/kinds/kind_fields.h"

namespace vz::engine::dwg::detail {

using KindMap = std::unordered_map<std::string_view, DwgKindFields>;

void AddTableFields(KindMap& kinds);
void AddEntityFields(KindMap& kinds);
void AddDimensionFields(KindMap& kinds);
void AddObjectFields(KindMap& kinds);
void AddAnnotationFields(KindMap& kinds);
void AddMeshLightFields(KindMap& kinds);
void AddSunFilterFields(KindMap& kinds);

namespace fields {

using B = Bits;
using R = Release;

inline DwgField F(Bits bits, int code, R first = R::R13, R last = R::R2018) {
  return {bits, code, first, last};
}
inline DwgField HookAt(Hook hook, std::string_view text = {}, R first = R::R13) {
  return {Bits::kHook, 0, first, R::R2018, hook, text};
}
// A hook whose values take the group codes from `code` on.
inline DwgField HookCode(Hook hook, int code, R first = R::R13) {
  return {Bits::kHook, code, first, R::R2018, hook};
}
inline DwgField FlagBit(int code, int mask) { return {Bits::kFlagBit, code, R::R13, R::R2018, Hook::kNone, {}, mask}; }

// Lighting of a view or viewport, R2007 on.
inline void AddLighting(std::vector<DwgField>& f) {
  for (const DwgField& x : {F(B::kB, 292, R::R2007), F(B::kRC, 282, R::R2007),
                            F(B::kBD, 141, R::R2007), F(B::kBD, 142, R::R2007),
                            F(B::kCmc, 63, R::R2007)})
    f.push_back(x);
}

inline DwgField Marker(std::string_view text) {
  return {B::kMarker, 0, R::R13, R::R2018, Hook::kNone, text};
}

inline DwgField ConstInt(int code, int value) {
  return {B::kConstInt, code, R::R13, R::R2018, Hook::kNone, {}, value};
}

inline DwgField Subclass(std::string_view text) {  // a marker placed by the DXF order
  return {B::kMarker, 100, R::R13, R::R2018, Hook::kNone, text};
}

}  // namespace fields

}  // namespace vz::engine::dwg::detail
