#include "dwg/kind_fields.h"

#include <unordered_map>

namespace vz::engine::dwg {

namespace {

using B = Bits;
using R = DwgRelease;

DwgField F(Bits bits, int code, R first = R::kR13, R last = R::kR2018) {
  return {bits, code, first, last};
}
DwgField HookAt(Hook hook, std::string_view text = {}, R first = R::kR13) {
  return {Bits::kHook, 0, first, R::kR2018, hook, text};
}
DwgField FlagBit(int code, int mask) { return {Bits::kFlagBit, code, R::kR13, R::kR2018, Hook::kNone, {}, mask}; }

// Lighting of a view or viewport, R2007 on.
void AddLighting(std::vector<DwgField>& f) {
  for (const DwgField& x : {F(B::kB, 292, R::kR2007), F(B::kRC, 282, R::kR2007),
                            F(B::kBD, 141, R::kR2007), F(B::kBD, 142, R::kR2007),
                            F(B::kCmc, 63, R::kR2007)})
    f.push_back(x);
}

std::vector<DwgField> View() {
  std::vector<DwgField> f = {
      HookAt(Hook::kTableEntry, "AcDbViewTableRecord"),
      F(B::kBD, 40), F(B::kBD, 41), F(B::kRD2, 10), F(B::kBD3, 12), F(B::kBD3, 11),
      F(B::kAngle, 50), F(B::kBD, 42), F(B::kBD, 43), F(B::kBD, 44),
      HookAt(Hook::kViewMode), F(B::kRC, 281, R::kR2000)};
  AddLighting(f);
  for (const DwgField& x :
       {FlagBit(70, 1), HookAt(Hook::kViewUcs, {}, R::kR2000), F(B::kB, 73, R::kR2007),
        F(B::kHandle, 0),  // xref block
        F(B::kHandle, 332, R::kR2007), F(B::kHandle, 348, R::kR2007),
        F(B::kHandle, 361, R::kR2007), HookAt(Hook::kViewUcsHandles, {}, R::kR2000),
        F(B::kHandle, 334, R::kR2007)})
    f.push_back(x);
  return f;
}

std::vector<DwgField> Ucs() {
  return {HookAt(Hook::kTableEntry, "AcDbUCSTableRecord"),
          F(B::kBD3, 10), F(B::kBD3, 11), F(B::kBD3, 12),
          F(B::kBD, 146, R::kR2000), F(B::kBS, 79, R::kR2000),
          F(B::kBS, 0, R::kR2000),  // orthographic type, kept in DXF with its origin only
          F(B::kHandle, 0),         // xref block
          F(B::kHandle, 346, R::kR2000), F(B::kHandle, 0, R::kR2000)};  // base, named UCS
}

std::vector<DwgField> Vport() {
  std::vector<DwgField> f = {
      HookAt(Hook::kTableEntry, "AcDbViewportTableRecord"),
      F(B::kBD, 40), HookAt(Hook::kAspectRatio), F(B::kRD2, 12), F(B::kBD3, 17),
      F(B::kBD3, 16), F(B::kAngle, 51), F(B::kBD, 42), F(B::kBD, 43), F(B::kBD, 44),
      HookAt(Hook::kViewMode), F(B::kRC, 281, R::kR2000)};
  AddLighting(f);
  for (const DwgField& x :
       {F(B::kRD2, 10), F(B::kRD2, 11), FlagBit(71, 8), F(B::kBS, 72), F(B::kB, 73),
        HookAt(Hook::kUcsIcon), F(B::kB, 76), F(B::kRD2, 15), F(B::kB, 75), F(B::kB, 77),
        F(B::kBS, 78), F(B::kAngle, 50), F(B::kRD2, 13), F(B::kRD2, 14),
        F(B::kB, 0, R::kR2000), F(B::kB, 65, R::kR2000), F(B::kBD3, 110, R::kR2000),
        F(B::kBD3, 111, R::kR2000), F(B::kBD3, 112, R::kR2000), F(B::kBD, 146, R::kR2000),
        F(B::kBS, 79, R::kR2000), F(B::kBS, 60, R::kR2007), F(B::kBS, 61, R::kR2007),
        F(B::kHandle, 0),  // xref block
        F(B::kHandle, 332, R::kR2007), F(B::kHandle, 348, R::kR2007),
        F(B::kHandle, 361, R::kR2007), F(B::kHandle, 345, R::kR2000),
        F(B::kHandle, 346, R::kR2000)})
    f.push_back(x);
  return f;
}

}  // namespace

const DwgKindFields* FindDwgFields(std::string_view type) {
  static const auto* kinds = new std::unordered_map<std::string_view, DwgKindFields>{
      {"VIEW", {"VIEW", View()}},
      {"UCS", {"UCS", Ucs()}},
      {"VPORT", {"VPORT", Vport()}},
  };
  auto it = kinds->find(type);
  return it == kinds->end() ? nullptr : &it->second;
}

}  // namespace vz::engine::dwg
