/*
 * Lists, kind by kind, the fields that a DWG object's data holds after its common part, in file
 * order, so that a generic reader can turn them into DXF group codes. Each field pairs a bit
 * encoding with a group code and the releases that hold it. Hooks stand for steps a plain field
 * cannot express, markers carry subclass names, and constant fields add fixed values.
 * FindDwgFields looks up a kind's list by name and refuses releases past the kind's last known
 * layout. DescribedKind first splits VERTEX, POLYLINE and DIMENSION by type number into the names
 * the table uses.
 */
#include "dwg/kind_fields.h"

#include <unordered_map>

namespace vz::engine::dwg {

namespace {

using B = Bits;
using R = DwgRelease;

// A plain field, held from R13 through R2018 unless bounded. A code of 0 gives the value no group
// code: the value is read only so that the bits after it line up.
DwgField F(Bits bits, int code, R first = R::kR13, R last = R::kR2018) {
  return {bits, code, first, last};
}
// The hook carries its text, such as a subclass name, and has no group code of its own.
DwgField HookAt(Hook hook, std::string_view text = {}, R first = R::kR13) {
  return {Bits::kHook, 0, first, R::kR2018, hook, text};
}
// A hook whose values take the group codes from `code` on.
DwgField HookCode(Hook hook, int code, R first = R::kR13) {
  return {Bits::kHook, code, first, R::kR2018, hook};
}
// The mask goes in the field's last member, the same slot where ConstInt puts its value and Vertex
// puts its kind bit.
DwgField FlagBit(int code, int mask) { return {Bits::kFlagBit, code, R::kR13, R::kR2018, Hook::kNone, {}, mask}; }

// Lighting of a view or viewport, R2007 on.
void AddLighting(std::vector<DwgField>& f) {
  // Appended where the file holds these fields, so callers add them between the view mode and the
  // fields that follow it.
  for (const DwgField& x : {F(B::kB, 292, R::kR2007), F(B::kRC, 282, R::kR2007),
                            F(B::kBD, 141, R::kR2007), F(B::kBD, 142, R::kR2007),
                            F(B::kCmc, 63, R::kR2007)})
    f.push_back(x);
}

std::vector<DwgField> View() {
  // Built in two parts around AddLighting, because the lighting fields sit in the middle of the
  // record.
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
  // The three points come first in every release; the fields from R2000 on follow, and then the
  // handles.
  return {HookAt(Hook::kTableEntry, "AcDbUCSTableRecord"),
          F(B::kBD3, 10), F(B::kBD3, 11), F(B::kBD3, 12),
          F(B::kBD, 146, R::kR2000), F(B::kBS, 79, R::kR2000),
          F(B::kBS, 0, R::kR2000),  // orthographic type, kept in DXF with its origin only
          F(B::kHandle, 0),         // xref block
          F(B::kHandle, 346, R::kR2000), F(B::kHandle, 0, R::kR2000)};  // base, named UCS
}

std::vector<DwgField> Vport() {
  // Same scheme as View: the lighting goes between the view mode and the rest of the record.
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

std::vector<DwgField> Layer() {
  // The flags, colour, plot and lineweight values come from hooks that take their group codes from
  // the codes shown. The lineweight hook applies from R2000 on.
  return {HookAt(Hook::kTableEntry, "AcDbLayerTableRecord"), HookCode(Hook::kLayerFlags, 70),
          HookCode(Hook::kLayerColour, 62),
          F(B::kHandle, 0),  // xref block
          F(B::kHandle, 390, R::kR2000), F(B::kHandle, 347, R::kR2007), F(B::kName, 6),
          HookCode(Hook::kLayerPlot, 290), HookCode(Hook::kLayerLineweight, 370, R::kR2000)};
}

std::vector<DwgField> DimStyle() {
  const R r14 = R::kR14, r2000 = R::kR2000, r2007 = R::kR2007, r2010 = R::kR2010;
  // Two layouts that never overlap: fields bounded by r14 apply to R13 and R14, and fields from
  // r2000 on apply to later releases. That is why a code such as 71 can appear in both.
  std::vector<DwgField> f = {HookAt(Hook::kTableEntry, "AcDbDimStyleTableRecord")};
  // R13 and R14: flags, then bytes and shorts, then sizes, texts and colours.
  for (int code : {71, 72, 73, 74, 75, 76, 170, 172, 173, 174, 175})
    f.push_back(F(B::kB, code, R::kR13, r14));
  for (const DwgField& x :
       {F(B::kRC, 171, R::kR13, r14), F(B::kRC, 78, R::kR13, r14), F(B::kB, 281, R::kR13, r14),
        F(B::kB, 282, R::kR13, r14), F(B::kRC, 283, R::kR13, r14), F(B::kRC, 280, R::kR13, r14),
        F(B::kRC, 287, R::kR13, r14), F(B::kB, 288, R::kR13, r14), F(B::kRC, 284, R::kR13, r14),
        F(B::kRC, 285, R::kR13, r14), F(B::kRC, 286, R::kR13, r14), F(B::kRC, 77, R::kR13, r14)})
    f.push_back(x);
  // The R13 and R14 shorts, sizes, texts and colours follow the flags and bytes, in file order.
  for (int code : {270, 275, 271, 272, 273, 274}) f.push_back(F(B::kBS, code, R::kR13, r14));
  for (int code : {40, 41, 42, 43, 44, 45, 46, 47, 48, 140, 141, 142, 143, 144, 145, 146, 147})
    f.push_back(F(B::kBD, code, R::kR13, r14));
  for (int code : {3, 4, 5, 6, 7}) f.push_back(F(B::kTV, code, R::kR13, r14));
  for (int code : {176, 177, 178}) f.push_back(F(B::kBS, code, R::kR13, r14));
  // R2000 on.
  for (int code : {3, 4}) f.push_back(F(B::kTV, code, r2000));
  for (int code : {40, 41, 42, 43, 44, 45, 46, 47, 48}) f.push_back(F(B::kBD, code, r2000));
  // The R2007 additions sit between the R2000 sizes and the flags, in file order.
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
  for (int code : {176, 177, 178, 179, 271, 272, 273, 274, 275, 276, 277, 278, 279, 280})
    f.push_back(F(B::kBS, code, r2000));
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

std::vector<DwgField> Viewport() {
  const R r2000 = R::kR2000, r2004 = R::kR2004, r2007 = R::kR2007;
  // An R13 or R14 viewport holds only the first three values here. Every other data field starts
  // at R2000 or later.
  std::vector<DwgField> f = {
      {B::kMarker, 0, R::kR13, R::kR2018, Hook::kNone, "AcDbViewport"},
      F(B::kBD3, 10), F(B::kBD, 40), F(B::kBD, 41),
      F(B::kBD3, 17, r2000), F(B::kBD3, 16, r2000), F(B::kAngle, 51, r2000),
      F(B::kBD, 45, r2000), F(B::kBD, 42, r2000), F(B::kBD, 43, r2000), F(B::kBD, 44, r2000),
      F(B::kAngle, 50, r2000), F(B::kRD2, 12, r2000), F(B::kRD2, 13, r2000),
      F(B::kRD2, 14, r2000), F(B::kRD2, 15, r2000), F(B::kBS, 72, r2000), F(B::kBS, 61, r2007),
      HookAt(Hook::kCount, {}, r2000),  // frozen layers
      F(B::kBL, 90, r2000), F(B::kTV, 1, r2000), F(B::kRC, 281, r2000), F(B::kB, 74, r2000),
      F(B::kB, 71, r2000), F(B::kBD3, 110, r2000), F(B::kBD3, 111, r2000),
      F(B::kBD3, 112, r2000), F(B::kBD, 146, r2000), F(B::kBS, 79, r2000),
      F(B::kBS, 170, r2004)};
  AddLighting(f);
  // The handles follow all data fields and the lighting. The first handle is held only by R13 and
  // R14, and the one after 340 only by R2000.
  for (const DwgField& x :
       {F(B::kHandle, 0, R::kR13, R::kR14),  // viewport entity header
        {B::kHook, 331, r2000, R::kR2018, Hook::kCountedHandles},  // frozen layers
        F(B::kHandle, 340, r2000), F(B::kHandle, 0, r2000, r2000),  // clip; entity header
        F(B::kHandle, 345, r2000), F(B::kHandle, 346, r2000), F(B::kHandle, 332, r2007),
        F(B::kHandle, 348, r2007), F(B::kHandle, 333, r2007), F(B::kHandle, 361, r2007)})
    f.push_back(x);
  return f;
}

// A marker of code 0. Subclass gives code 100 instead, which an order list can place.
DwgField Marker(std::string_view text) {
  return {B::kMarker, 0, R::kR13, R::kR2018, Hook::kNone, text};
}

// Entities of plain fields: after the common entity data, in the order the file holds them.
std::vector<DwgField> Circle(bool arc) {
  // An arc is the circle's fields followed by its own marker and two angles.
  std::vector<DwgField> f = {Marker("AcDbCircle"), F(B::kBD3, 10), F(B::kBD, 40), F(B::kBT, 39),
                             F(B::kBE, 210)};
  if (arc) {
    f.push_back(Marker("AcDbArc"));
    f.push_back(F(B::kAngle, 50));
    f.push_back(F(B::kAngle, 51));
  }
  return f;
}

std::vector<DwgField> Line() {
  // R13 and R14 store both ends as full points. From R2000 a hook reads them, with group codes
  // starting at 10.
  return {Marker("AcDbLine"), F(B::kBD3, 10, R::kR13, R::kR14), F(B::kBD3, 11, R::kR13, R::kR14),
          HookCode(Hook::kLinePoints, 10, R::kR2000), F(B::kBT, 39), F(B::kBE, 210)};
}

// SOLID and TRACE.
std::vector<DwgField> Corners() {
  // Thickness comes before the corners in the file, while the order lists for SOLID and TRACE put
  // 10 first.
  return {Marker("AcDbTrace"), F(B::kBT, 39), HookCode(Hook::kCorners, 10), F(B::kBE, 210)};
}

std::vector<DwgField> Tolerance() {
  // R13 and R14 carry three leading values that later releases do not.
  return {Marker("AcDbFcf"),
          F(B::kBS, 0, R::kR13, R::kR14), F(B::kBD, 0, R::kR13, R::kR14),  // ?, height
          F(B::kBD, 0, R::kR13, R::kR14),                                  // gap
          F(B::kBD3, 10), F(B::kBD3, 11), F(B::kBD3Normal, 210), F(B::kTV, 1),
          F(B::kName, 3)};  // dimension style
}

// Vertices of 3D polylines, polygon meshes and polyface meshes: the 70 flags with the bit
// of their kind.
std::vector<DwgField> Vertex(std::string_view marker, int kind_flag) {
  // kind_flag travels in the FlagSet field's last member: for example 32 for VERTEX_3D, 64 for
  // VERTEX_MESH and 192 for VERTEX_PFACE.
  return {Marker("AcDbVertex"), Marker(marker), F(B::kRC, 70), F(B::kBD3, 10),
          {B::kFlagSet, 70, R::kR13, R::kR2018, Hook::kNone, {}, kind_flag}};
}

std::vector<DwgField> Vertex2d() {
  // Unlike Vertex(), no kind bit is set on the 70 flags. Widths and tangent come from hooks, and
  // the vertex id is read from R2010 on.
  return {Marker("AcDbVertex"), Marker("AcDb2dVertex"), F(B::kRC, 70), F(B::kBD3, 10),
          HookCode(Hook::kVertexWidths, 40), F(B::kBDNonZero, 42),
          F(B::kBL, 0, R::kR2010),  // vertex id
          HookCode(Hook::kVertexTangent, 50)};
}

// The vertex numbers of one face of a polyface mesh.
std::vector<DwgField> FaceRecord() {
  // Group code 10 comes from kOrigin and 70 is the constant 128. The four vertex numbers follow as
  // 71 to 74.
  return {Marker("AcDbVertex"), Marker("AcDbFaceRecord"), F(B::kOrigin, 10),
          {B::kConstInt, 70, R::kR13, R::kR2018, Hook::kNone, {}, 128},
          F(B::kBSNonZero, 71), F(B::kBSNonZero, 72), F(B::kBSNonZero, 73),
          F(B::kBSNonZero, 74)};
}

// Gives a fixed value under the group code without reading any bits for it.
DwgField ConstInt(int code, int value) {
  return {B::kConstInt, code, R::kR13, R::kR2018, Hook::kNone, {}, value};
}

// Polylines: their header fields, then the vertices they own (66 says they follow).
std::vector<DwgField> Polyline2d() {
  // Each polyline ends with the vertices it owns, read by the owned-vertices hook after 66 is set
  // to 1.
  return {Marker("AcDb2dPolyline"), F(B::kBS, 70), F(B::kBSNonZero, 75), F(B::kBDNonZero, 40),
          F(B::kBDNonZero, 41), F(B::kBT, 39), F(B::kElevation, 10), F(B::kBE, 210),
          ConstInt(66, 1), HookAt(Hook::kOwnedVertices)};
}

std::vector<DwgField> Polyline3d() {
  // The flags come from a hook, and 10 comes from kOrigin, as it does for the polyface and mesh
  // polylines.
  return {Marker("AcDb3dPolyline"), HookCode(Hook::kPolyline3dFlags, 70), ConstInt(66, 1),
          F(B::kOrigin, 10), HookAt(Hook::kOwnedVertices)};
}

std::vector<DwgField> PolylinePface() {
  // A polyface mesh reads no 70 flags; 70 is the constant 64.
  return {Marker("AcDbPolyFaceMesh"), F(B::kBS, 71), F(B::kBS, 72), ConstInt(66, 1),
          F(B::kOrigin, 10), ConstInt(70, 64), HookAt(Hook::kOwnedVertices)};
}

std::vector<DwgField> PolylineMesh() {
  // The stored 70 flags are followed by a FlagSet of value 16.
  return {Marker("AcDbPolygonMesh"), F(B::kBS, 70),
          {B::kFlagSet, 70, R::kR13, R::kR2018, Hook::kNone, {}, 16}, F(B::kBSNonZero, 75),
          F(B::kBS, 71), F(B::kBS, 72), F(B::kBS, 73), F(B::kBS, 74), ConstInt(66, 1),
          F(B::kOrigin, 10), HookAt(Hook::kOwnedVertices)};
}

// TEXT, ATTRIB and ATTDEF.
std::vector<DwgField> Text() {
  // The text data hook comes before the AcDbText marker and supplies codes from 10 on. The
  // vertical alignment takes 73.
  return {HookCode(Hook::kTextData, 10), Marker("AcDbText"), HookCode(Hook::kTextValign, 73),
          HookAt(Hook::kTextStyle)};
}

std::vector<DwgField> Attribute(bool definition) {
  // An attribute uses 74 for vertical alignment where TEXT uses 73. A definition drops the
  // AcDbAttribute marker and instead adds a version byte, its own marker with code 100, and the
  // prompt after the flags.
  std::vector<DwgField> f = {HookCode(Hook::kTextData, 10), F(B::kRC, 0, R::kR2010),  // version
                             HookAt(Hook::kAttribForm, {}, R::kR2018)};
  if (!definition) f.push_back(Marker("AcDbAttribute"));
  for (const DwgField& x : {F(B::kTV, 2), F(B::kBS, 0),  // tag, field length
                            F(B::kRC, 70), F(B::kB, 0, R::kR2007)})  // lock position
    f.push_back(x);
  if (definition)
    for (const DwgField& x : {F(B::kRC, 0, R::kR2010),  // version
                              {B::kMarker, 100, R::kR13, R::kR2018, Hook::kNone,
                               "AcDbAttributeDefinition"},
                              F(B::kTV, 3)})  // prompt
      f.push_back(x);
  f.push_back(HookCode(Hook::kTextValign, 74));
  f.push_back(HookAt(Hook::kTextStyle));
  return f;
}

DwgField Subclass(std::string_view text) {  // a marker placed by the DXF order
  return {B::kMarker, 100, R::kR13, R::kR2018, Hook::kNone, text};
}

// The part every dimension kind starts with; `kind` is its number in the 70 flags.
std::vector<DwgField> DimensionStart(int kind) {
  const R r14 = R::kR14, r2000 = R::kR2000, r2007 = R::kR2007;
  // The kind reaches the flags hook through the field's last member. R13 and R14 store no 71, 72
  // or 41 here, so the constants 5, 1 and 1 are given there in place of the values that R2000 on
  // reads.
  return {Marker("AcDbDimension"), F(B::kRC, 0, R::kR2010),  // version
          F(B::kBD3Normal, 210), HookCode(Hook::kDimTextMid, 11),
          {B::kHook, 70, R::kR13, R::kR2018, Hook::kDimFlags, {}, kind}, F(B::kTVNonEmpty, 1),
          F(B::kAngleNonZero, 53), F(B::kAngleNonZero, 51),
          F(B::kBD3, 0), F(B::kBD, 0),  // insertion scale and rotation
          F(B::kBS, 71, r2000), F(B::kBS, 72, r2000), F(B::kBD, 41, r2000),
          F(B::kBDNonZero, 42, r2000),
          {B::kConstInt, 71, R::kR13, r14, Hook::kNone, {}, 5},
          {B::kConstInt, 72, R::kR13, r14, Hook::kNone, {}, 1},
          {B::kConstReal, 41, R::kR13, r14, Hook::kNone, {}, 1},
          F(B::kB, 0, r2007), F(B::kB, 0, r2007), F(B::kB, 0, r2007),
          F(B::kRD2AtElevationNonZero, 12)};  // clone insertion point
}

// A dimension kind: the common start, its own fields, then the style and block references.
std::vector<DwgField> Dimension(int kind, std::string_view marker,
                                std::vector<DwgField> own) {
  // The style (3) and the block (2) come last, after the kind's own fields.
  std::vector<DwgField> f = DimensionStart(kind);
  f.push_back(Subclass(marker));
  f.insert(f.end(), own.begin(), own.end());
  f.push_back(F(B::kName, 3));
  f.push_back(F(B::kName, 2));
  return f;
}

// The DXF order of the common part, then of a kind's own values.
std::vector<int> DimensionOrder(std::vector<int> own) {
  // For example, DimensionOrder({13, 14}) gives these fifteen common codes followed by 13 and 14.
  std::vector<int> order = {2, 10, 11, 12, 70, 1, 71, 72, 41, 42, 53, 51, 210, 3, 100};
  order.insert(order.end(), own.begin(), own.end());
  return order;
}

// INSERT, and MINSERT with its rows and columns.
std::vector<DwgField> Insert(bool minsert) {
  // MINSERT's four extra fields sit between the attribute flag hook and the block name.
  std::vector<DwgField> f = {Marker("AcDbBlockReference"), F(B::kBD3, 10),
                             HookCode(Hook::kInsertScale, 41), F(B::kRotation, 50),
                             F(B::kBD3Normal, 210), HookCode(Hook::kHasAttribs, 66)};
  if (minsert)
    for (const DwgField& x : {F(B::kBS, 70), F(B::kBS, 71), F(B::kBD, 44), F(B::kBD, 45)})
      f.push_back(x);
  f.push_back(F(B::kName, 2));  // block
  f.push_back(HookAt(Hook::kOwnedAttribs));
  return f;
}

// Objects of a few plain fields each.
std::vector<DwgField> ObjectFields(std::string_view marker, std::vector<DwgField> fields) {
  // The object-start hook goes first and carries the marker text; ACDBPLACEHOLDER passes an empty
  // one and no fields.
  fields.insert(fields.begin(), HookAt(Hook::kObjectStart, marker));
  return fields;
}

}  // namespace

const DwgKindFields* FindDwgFields(std::string_view type, DwgRelease release) {
  // Built once, on the first call, and kept for the program's life. Each entry gives the DXF type
  // name and the fields. Some entries also give the last release the layout holds for, and the
  // group codes in DXF order. That order can differ from the file's: LINE stores thickness 39
  // after its points but lists 39, 10, 11, 210. All the VERTEX_, POLYLINE_ and DIMENSION_ keys map
  // back to one DXF type name each.
  static const auto* kinds = new std::unordered_map<std::string_view, DwgKindFields>{
      {"VIEW", {"VIEW", View()}},
      {"UCS", {"UCS", Ucs()}},
      {"LAYER", {"LAYER", Layer()}},
      {"VPORT", {"VPORT", Vport()}},
      // From 2004 on the fields differ from this layout in ways not known yet: read by name.
      {"DIMSTYLE", {"DIMSTYLE", DimStyle(), R::kR2000}},
      {"VIEWPORT", {"VIEWPORT", Viewport()}},
      {"STYLE",
       {"STYLE", {HookAt(Hook::kTableEntry, "AcDbTextStyleTableRecord"), FlagBit(70, 1),
                  FlagBit(70, 4), F(B::kBD, 40), F(B::kBD, 41), F(B::kAngle, 50),
                  F(B::kRC, 71), F(B::kBD, 42), F(B::kTV, 3), F(B::kTV, 4),
                  F(B::kHandle, 0)}}},  // xref block
      {"APPID",
       {"APPID", {HookAt(Hook::kTableEntry, "AcDbRegAppTableRecord"), F(B::kRC, 0),
                  F(B::kHandle, 0)}}},  // of unknown meaning; xref block
      {"CIRCLE", {"CIRCLE", Circle(false)}},
      {"ARC", {"ARC", Circle(true)}},
      {"POINT",
       {"POINT", {Marker("AcDbPoint"), F(B::kBD3, 10), F(B::kBT, 39), F(B::kBE, 210),
                  F(B::kAngle, 50)}}},
      {"ELLIPSE",
       {"ELLIPSE", {Marker("AcDbEllipse"), F(B::kBD3, 10), F(B::kBD3, 11), F(B::kBD3, 210),
                    F(B::kBD, 40), F(B::kBD, 41), F(B::kBD, 42)}}},
      {"RAY", {"RAY", {Marker("AcDbRay"), F(B::kBD3, 10), F(B::kBD3, 11)}}},
      // A spline, then the helix it was made from (checked against the corpus).
      {"HELIX",
       {"HELIX", {HookAt(Hook::kSpline), Marker("AcDbHelix"), F(B::kBL, 90), F(B::kBL, 91),
                  F(B::kBD3, 10), F(B::kBD3, 11), F(B::kBD3, 12), F(B::kBD, 40),
                  F(B::kBD, 41), F(B::kBD, 42), F(B::kB, 290), F(B::kRC, 280)}}},
      {"LINE", {"LINE", Line(), R::kR2018, {39, 10, 11, 210}}},
      {"SOLID", {"SOLID", Corners(), R::kR2018, {10, 39, 210}}},
      {"TRACE", {"TRACE", Corners(), R::kR2018, {10, 39, 210}}},
      {"3DFACE", {"3DFACE", {Marker("AcDbFace"), HookCode(Hook::kFaceCorners, 10)}}},
      {"TOLERANCE", {"TOLERANCE", Tolerance(), R::kR2018, {3, 10, 1, 210, 11}}},
      {"VERTEX_2D", {"VERTEX", Vertex2d(), R::kR2018, {10, 40, 42, 70, 50}}},
      {"VERTEX_3D", {"VERTEX", Vertex("AcDb3dPolylineVertex", 32), R::kR2018, {10, 70}}},
      {"VERTEX_MESH", {"VERTEX", Vertex("AcDbPolygonMeshVertex", 64), R::kR2018, {10, 70}}},
      {"VERTEX_PFACE", {"VERTEX", Vertex("AcDbPolyFaceMeshVertex", 192), R::kR2018, {10, 70}}},
      {"VERTEX_PFACE_FACE", {"VERTEX", FaceRecord()}},
      {"POLYLINE_2D",
       {"POLYLINE", Polyline2d(), R::kR2018, {66, 10, 39, 70, 40, 41, 75, 210}}},
      {"POLYLINE_3D", {"POLYLINE", Polyline3d(), R::kR2018, {66, 10, 70}}},
      {"POLYLINE_PFACE", {"POLYLINE", PolylinePface(), R::kR2018, {66, 10, 70, 71, 72}}},
      {"POLYLINE_MESH",
       {"POLYLINE", PolylineMesh(), R::kR2018, {66, 10, 70, 71, 72, 73, 74, 75}}},
      {"DIMENSION_ORDINATE",
       {"DIMENSION",
        Dimension(6, "AcDbOrdinateDimension",
                  {F(B::kBD3, 10), F(B::kBD3, 13), F(B::kBD3, 14),
                   {B::kFlagRC, 70, R::kR13, R::kR2018, Hook::kNone, {}, 64}}),
        R::kR2018, DimensionOrder({13, 14})}},
      {"DIMENSION_LINEAR",
       {"DIMENSION",
        Dimension(0, "AcDbAlignedDimension",
                  {F(B::kBD3, 13), F(B::kBD3, 14), F(B::kBD3, 10), F(B::kAngleNonZero, 52),
                   F(B::kAngle, 50), Subclass("AcDbRotatedDimension")}),
        R::kR2018, DimensionOrder({13, 14, 52, 50, 100})}},
      {"DIMENSION_ALIGNED",
       {"DIMENSION",
        Dimension(1, "AcDbAlignedDimension",
                  {F(B::kBD3, 13), F(B::kBD3, 14), F(B::kBD3, 10), F(B::kAngleNonZero, 52)}),
        R::kR2018, DimensionOrder({13, 14, 52})}},
      {"DIMENSION_ANG3PT",
       {"DIMENSION",
        Dimension(5, "AcDb3PointAngularDimension",
                  {F(B::kBD3, 10), F(B::kBD3, 13), F(B::kBD3, 14), F(B::kBD3, 15)}),
        R::kR2018, DimensionOrder({13, 14, 15})}},
      {"DIMENSION_ANG2LN",
       {"DIMENSION",
        Dimension(2, "AcDb2LineAngularDimension",
                  {F(B::kRD2AtElevation, 16), F(B::kBD3, 13), F(B::kBD3, 14), F(B::kBD3, 15),
                   F(B::kBD3, 10)}),
        R::kR2018, DimensionOrder({13, 14, 15, 16})}},
      {"DIMENSION_RADIUS",
       {"DIMENSION",
        Dimension(4, "AcDbRadialDimension", {F(B::kBD3, 10), F(B::kBD3, 15), F(B::kBD, 40)}),
        R::kR2018, DimensionOrder({15, 40})}},
      {"DIMENSION_DIAMETER",
       {"DIMENSION",
        Dimension(3, "AcDbDiametricDimension",
                  {F(B::kBD3, 15), F(B::kBD3, 10), F(B::kBD, 40)}),
        R::kR2018, DimensionOrder({15, 40})}},
      // Its own class, of kind 5 in DXF as the twins show.
      {"ARC_DIMENSION",
       {"ARC_DIMENSION",
        Dimension(5, "AcDbArcDimension",
                  {F(B::kBD3, 10), F(B::kBD3, 13), F(B::kBD3, 14), F(B::kBD3, 15),
                   F(B::kB, 70), F(B::kBD, 40), F(B::kBD, 41), F(B::kB, 71), F(B::kBD3, 16),
                   F(B::kBD3, 17)}),
        R::kR2018, DimensionOrder({13, 14, 15, 40, 41, 70, 71, 16, 17})}},
      {"TEXT", {"TEXT", Text()}},
      {"ATTRIB", {"ATTRIB", Attribute(false)}},
      {"ATTDEF", {"ATTDEF", Attribute(true), R::kR2018, {10, 100, 3, 2, 70, 74}}},
      {"INSERT", {"INSERT", Insert(false), R::kR2018, {66, 2, 10, 41, 50, 210}}},
      {"MINSERT",
       {"MINSERT", Insert(true), R::kR2018, {66, 2, 10, 41, 50, 70, 71, 44, 45, 210}}},
      {"XLINE", {"XLINE", {Marker("AcDbXline"), F(B::kBD3, 10), F(B::kBD3, 11)}}},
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
  };
  auto it = kinds->find(type);
  // DIMSTYLE's layout ends at R2000, so an R2000 file finds it and an R2004 file gets nullptr. An
  // unknown name, including plain VERTEX, also gets nullptr.
  if (it == kinds->end() || !AtLeast(it->second.last, release)) return nullptr;
  return &it->second;
}

std::string_view DescribedKind(std::string_view type_name, uint16_t type) {
  // Other names pass through unchanged; only these three split by type number.
  if (type_name != "VERTEX" && type_name != "POLYLINE" && type_name != "DIMENSION")
    return type_name;
  // For example, ("DIMENSION", 0x15) gives "DIMENSION_LINEAR", a key of FindDwgFields.
  switch (type) {
    case 0x0A:
      return "VERTEX_2D";
    case 0x0B:
      return "VERTEX_3D";
    case 0x0C:
      return "VERTEX_MESH";
    case 0x0D:
      return "VERTEX_PFACE";
    case 0x0E:
      return "VERTEX_PFACE_FACE";
    case 0x14:
      return "DIMENSION_ORDINATE";
    case 0x15:
      return "DIMENSION_LINEAR";
    case 0x16:
      return "DIMENSION_ALIGNED";
    case 0x17:
      return "DIMENSION_ANG3PT";
    case 0x18:
      return "DIMENSION_ANG2LN";
    case 0x19:
      return "DIMENSION_RADIUS";
    case 0x1A:
      return "DIMENSION_DIAMETER";
    case 0x0F:
      return "POLYLINE_2D";
    case 0x10:
      return "POLYLINE_3D";
    case 0x1D:
      return "POLYLINE_PFACE";
    case 0x1E:
      return "POLYLINE_MESH";
    // An unlisted number returns the plain name, which has no entry in FindDwgFields.
    default:
      return type_name;
  }
}

}  // namespace vz::engine::dwg
