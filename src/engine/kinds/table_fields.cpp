// Field descriptions of the table records.
#include "engine/kinds/kind_field_parts.h"

namespace vz::engine::dwg::detail {

namespace {

using namespace fields;

// A view record: the table-entry start, 40 and 41, the points 10, 12 and 11, angle 50 and the
// values 42 to 44, then the view mode and, from R2000 on, 281. AddLighting runs between the two
// halves so its entries land after 281 and before the flag bit; moving the call moves them in the
// list.
std::vector<DwgField> View() {
  std::vector<DwgField> f = {
      HookAt(Hook::kTableEntry, "AcDbViewTableRecord"),
      F(B::kBD, 40), F(B::kBD, 41), F(B::kRD2, 10), F(B::kBD3, 12), F(B::kBD3, 11),
      F(B::kAngle, 50), F(B::kBD, 42), F(B::kBD, 43), F(B::kBD, 44),
      HookAt(Hook::kViewMode), F(B::kRC, 281, R::R2000)};
  AddLighting(f);
  // Code 0 marks a value with no DXF group of its own, as at the xref block reference; 73 and
  // three references come only from R2007 on, the UCS hooks from R2000 on.
  for (const DwgField& x :
       {FlagBit(70, 1), HookAt(Hook::kViewUcs, {}, R::R2000), F(B::kB, 73, R::R2007),
        F(B::kHandle, 0),  // xref block
        F(B::kHandle, 332, R::R2007), F(B::kHandle, 348, R::R2007),
        F(B::kHandle, 361, R::R2007), HookAt(Hook::kViewUcsHandles, {}, R::R2000),
        F(B::kHandle, 334, R::R2007)})
    f.push_back(x);
  return f;
}

// A UCS record: the points 10, 11 and 12, then from R2000 on 146, 79 and a code-0 orthographic
// value, then the xref block reference and, from R2000 on, the base (346) and named UCS
// references.
std::vector<DwgField> Ucs() {
  return {HookAt(Hook::kTableEntry, "AcDbUCSTableRecord"),
          F(B::kBD3, 10), F(B::kBD3, 11), F(B::kBD3, 12),
          F(B::kBD, 146, R::R2000), F(B::kBS, 79, R::R2000),
          F(B::kBS, 0, R::R2000),  // orthographic type, kept in DXF with its origin only
          F(B::kHandle, 0),         // xref block
          F(B::kHandle, 346, R::R2000), F(B::kHandle, 0, R::R2000)};  // base, named UCS
}

// A viewport record, split around AddLighting the same way as View; the aspect ratio has its own
// hook right after 40.
std::vector<DwgField> Vport() {
  std::vector<DwgField> f = {
      HookAt(Hook::kTableEntry, "AcDbViewportTableRecord"),
      F(B::kBD, 40), HookAt(Hook::kAspectRatio), F(B::kRD2, 12), F(B::kBD3, 17),
      F(B::kBD3, 16), F(B::kAngle, 51), F(B::kBD, 42), F(B::kBD, 43), F(B::kBD, 44),
      HookAt(Hook::kViewMode), F(B::kRC, 281, R::R2000)};
  AddLighting(f);
  // Only bit 8 of the 71 flags is an entry here; the entries marked R2000 exist from that release
  // on, 60, 61 and three references only from R2007.
  for (const DwgField& x :
       {F(B::kRD2, 10), F(B::kRD2, 11), FlagBit(71, 8), F(B::kBS, 72), F(B::kB, 73),
        HookAt(Hook::kUcsIcon), F(B::kB, 76), F(B::kRD2, 15), F(B::kB, 75), F(B::kB, 77),
        F(B::kBS, 78), F(B::kAngle, 50), F(B::kRD2, 13), F(B::kRD2, 14),
        F(B::kB, 0, R::R2000), F(B::kB, 65, R::R2000), F(B::kBD3, 110, R::R2000),
        F(B::kBD3, 111, R::R2000), F(B::kBD3, 112, R::R2000), F(B::kBD, 146, R::R2000),
        F(B::kBS, 79, R::R2000), F(B::kBS, 60, R::R2007), F(B::kBS, 61, R::R2007),
        F(B::kHandle, 0),  // xref block
        F(B::kHandle, 332, R::R2007), F(B::kHandle, 348, R::R2007),
        F(B::kHandle, 361, R::R2007), F(B::kHandle, 345, R::R2000),
        F(B::kHandle, 346, R::R2000)})
    f.push_back(x);
  return f;
}

// Flags, colour, plot setting and lineweight go through hooks, each tied to the DXF code it fills
// (70, 62, 290, 370), not through plain entries; 390 and 347 come from R2000 and R2007 on.
std::vector<DwgField> Layer() {
  return {HookAt(Hook::kTableEntry, "AcDbLayerTableRecord"), HookCode(Hook::kLayerFlags, 70),
          HookCode(Hook::kLayerColour, 62),
          F(B::kHandle, 0),  // xref block
          F(B::kHandle, 390, R::R2000), F(B::kHandle, 347, R::R2007), F(B::kName, 6),
          // Whether a layer plots is in its flags from R2000 on.
          HookCode(Hook::kLayerPlot, 290, R::R2000),
          HookCode(Hook::kLayerLineweight, 370, R::R2000)};
}

// This DWG order puts 40 before 72 and the dash hook 73; the DXF order given in AddTableFields
// ({3, 72, 73, 40, 49}) moves 40 after them.
std::vector<DwgField> Ltype() {
  return {HookAt(Hook::kTableEntry, "AcDbLinetypeTableRecord"), F(B::kTV, 3), F(B::kBD, 40),
          {B::kRCZeroAs, 72, R::R13, R::R2018, Hook::kNone, {}, 65},  // alignment
          HookCode(Hook::kLtypeDashes, 73),
          F(B::kHandle, 0),  // xref block
          HookCode(Hook::kLtypeDashRefs, 49)};
}

// Plain entries and hooks alternate; the count hook starts at R2004, the inserts and preview hooks
// at R2000, and the entity hook comes last, after the R2007 group 70, 280, 281.
std::vector<DwgField> BlockRecord() {
  const R r2000 = R::R2000, r2007 = R::R2007;
  return {HookAt(Hook::kBlockEntry, "AcDbBlockTableRecord"),
          F(B::kB, 0, r2000),  // loaded
          HookAt(Hook::kBlockCount, {}, R::R2004), HookAt(Hook::kBlockBase),
          HookAt(Hook::kBlockInserts, {}, r2000), F(B::kTV, 0, r2000),  // description
          HookAt(Hook::kPreview, {}, r2000),
          F(B::kBS, 70, r2007), F(B::kB, 280, r2007), F(B::kRC, 281, r2007),  // insert units
          HookAt(Hook::kBlockEntities)};
}

// Two layouts in one list: entries limited to R13..R14 come first, then those of R2000 on, so
// codes such as 71..76 and 140..147 appear twice and each release uses one copy. Entries are not
// sorted by code (271 follows 275 among the R14 shorts), so an insertion must keep its neighbours.
std::vector<DwgField> DimStyle() {
  const R r14 = R::R14, r2000 = R::R2000, r2004 = R::R2004, r2007 = R::R2007,
          r2010 = R::R2010;
  std::vector<DwgField> f = {HookAt(Hook::kTableEntry, "AcDbDimStyleTableRecord")};
  // R13 and R14: flags, then bytes and shorts, then sizes, texts and colours.
  for (int code : {71, 72, 73, 74, 75, 76, 170, 172, 173, 174, 175})
    f.push_back(F(B::kB, code, R::R13, r14));
  for (const DwgField& x :
       {F(B::kRC, 171, R::R13, r14), F(B::kRC, 78, R::R13, r14), F(B::kB, 281, R::R13, r14),
        F(B::kB, 282, R::R13, r14), F(B::kRC, 283, R::R13, r14), F(B::kRC, 280, R::R13, r14),
        F(B::kRC, 287, R::R13, r14), F(B::kB, 288, R::R13, r14), F(B::kRC, 284, R::R13, r14),
        F(B::kRC, 285, R::R13, r14), F(B::kRC, 286, R::R13, r14), F(B::kRC, 77, R::R13, r14)})
    f.push_back(x);
  for (int code : {270, 275, 271, 272, 273, 274}) f.push_back(F(B::kBS, code, R::R13, r14));
  for (int code : {40, 41, 42, 43, 44, 45, 46, 47, 48, 140, 141, 142, 143, 144, 145, 146, 147})
    f.push_back(F(B::kBD, code, R::R13, r14));
  for (int code : {3, 4, 5, 6, 7}) f.push_back(F(B::kTV, code, R::R13, r14));
  for (int code : {176, 177, 178}) f.push_back(F(B::kBS, code, R::R13, r14));
  // R2000 on.
  for (int code : {3, 4}) f.push_back(F(B::kTV, code, r2000));
  for (int code : {40, 41, 42, 43, 44, 45, 46, 47, 48}) f.push_back(F(B::kBD, code, r2000));
  // These four exist only from R2007 on; R2000 and R2004 files go straight from 48 to 71.
  for (const DwgField& x : {F(B::kBD, 49, r2007), F(B::kAngle, 50, r2007),
                            F(B::kBS, 69, r2007),
                            F(B::kCmc, 0, r2007)})  // fill colour: 70 in DXF, taken by flags
    f.push_back(x);
  for (int code : {71, 72, 73, 74, 75, 76}) f.push_back(F(B::kB, code, r2000));
  for (int code : {77, 78, 79}) f.push_back(F(B::kBS, code, r2000));
  f.push_back(F(B::kBS, 90, r2007));
  for (int code : {140, 141, 142, 143, 144, 145, 146, 147, 148})
    f.push_back(F(B::kBD, code, r2000));
  for (const DwgField& x : {F(B::kB, 170, r2000), F(B::kBS, 171, r2000), F(B::kB, 172, r2000),
                            F(B::kB, 173, r2000), F(B::kB, 174, r2000), F(B::kB, 175, r2000)})
    f.push_back(x);
  // Line, extension line and text colours: an index until R2000, a CMC colour after.
  for (int code : {176, 177, 178}) f.push_back(F(B::kBS, code, r2000, r2000));
  // With the R13..R14 and R2000-only copies, each of 176..178 has exactly one entry for any
  // release.
  for (int code : {176, 177, 178}) f.push_back(F(B::kCmc, code, r2004));
  for (int code : {179, 271, 272, 273, 274, 275, 276, 277, 278, 279, 280})
    f.push_back(F(B::kBS, code, r2000));
  // 290 comes with R2007, 295 and the four code-0 sub-unit entries with R2010; 340 and the xref
  // block reference carry no release.
  for (const DwgField& x :
       {F(B::kB, 281, r2000), F(B::kB, 282, r2000), F(B::kBS, 283, r2000),
        F(B::kBS, 284, r2000), F(B::kBS, 285, r2000), F(B::kBS, 286, r2000),
        F(B::kB, 288, r2000), F(B::kBS, 287, r2000), F(B::kB, 290, r2007),
        F(B::kB, 295, r2010),
        // Alternate and main sub-unit factors and suffixes: not held by DXF.
        F(B::kBD, 0, r2010), F(B::kTV, 0, r2010), F(B::kBD, 0, r2010), F(B::kTV, 0, r2010),
        F(B::kBS, 371, r2000), F(B::kBS, 372, r2000),
        F(B::kB, 0),  // of unknown meaning
        F(B::kHandle, 0),  // xref block
        F(B::kHandle, 340), F(B::kHandle, 341, r2000), F(B::kHandle, 342, r2000),
        F(B::kHandle, 343, r2000), F(B::kHandle, 344, r2000), F(B::kHandle, 345, r2007),
        F(B::kHandle, 346, r2007), F(B::kHandle, 347, r2007)})
    f.push_back(x);
  return f;
}

}  // namespace

// Registers each table record kind under its own name; only LTYPE passes the extra release and DXF
// order arguments, as DICTIONARY, LAYOUT and PLOTSETTINGS do among the object kinds.
void AddTableFields(KindMap& kinds) {
  kinds.insert({
      {"VIEW", {"VIEW", View()}},
      {"UCS", {"UCS", Ucs()}},
      {"LAYER", {"LAYER", Layer()}},
      {"BLOCK_RECORD", {"BLOCK_RECORD", BlockRecord()}},
      {"LTYPE", {"LTYPE", Ltype(), R::R2018, {3, 72, 73, 40, 49}}},
      {"VPORT", {"VPORT", Vport()}},
      // From 2004 on the fields differ from this layout in ways not known yet: read by name.
      {"DIMSTYLE", {"DIMSTYLE", DimStyle()}},
      {"STYLE",
       {"STYLE", {HookAt(Hook::kTableEntry, "AcDbTextStyleTableRecord"), FlagBit(70, 1),
                  FlagBit(70, 4), F(B::kBD, 40), F(B::kBD, 41), F(B::kAngle, 50),
                  F(B::kRC, 71), F(B::kBD, 42), F(B::kTV, 3), F(B::kTV, 4),
                  F(B::kHandle, 0)}}},  // xref block
      {"APPID",
       {"APPID", {HookAt(Hook::kTableEntry, "AcDbRegAppTableRecord"), F(B::kRC, 0),
                  F(B::kHandle, 0)}}},  // of unknown meaning; xref block
  });
}

}  // namespace vz::engine::dwg::detail
