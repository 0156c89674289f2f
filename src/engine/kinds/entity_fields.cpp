// Field descriptions of the entity kinds but dimensions.
#include "engine/kinds/kind_field_parts.h"

namespace vz::engine::dwg::detail {

namespace {

using namespace fields;

// Viewport fields in file order: the plain data first, then whatever AddLighting appends, then the
// handles. A single release after the code is the first release a field is present in, and two
// releases give a range. So the entity-header handle (code 0) sits in two places: first among the
// handles for R13 and R14, and after the clip handle 340 for R2000 only. No later release has it
// at all.
std::vector<DwgField> Viewport() {
  const R r2000 = R::R2000, r2004 = R::R2004, r2007 = R::R2007;
  // The first element is spelled out in full: kind kMarker, code 0, releases R13 to R2018, no hook
  // and the subclass name as text.
  std::vector<DwgField> f = {
      {B::kMarker, 0, R::R13, R::R2018, Hook::kNone, "AcDbViewport"},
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
  // AddLighting appends to f, so its fields land after the R2004 field 170 and before every handle
  // pushed below.
  AddLighting(f);
  // The 331 hook is the second half of the frozen layers. The count hook among the data fields
  // above comes first, and the handles come here, both from R2000 on.
  for (const DwgField& x :
       {F(B::kHandle, 0, R::R13, R::R14),  // viewport entity header
        {B::kHook, 331, r2000, R::R2018, Hook::kCountedHandles},  // frozen layers
        F(B::kHandle, 340, r2000), F(B::kHandle, 0, r2000, r2000),  // clip; entity header
        F(B::kHandle, 345, r2000), F(B::kHandle, 346, r2000), F(B::kHandle, 332, r2007),
        F(B::kHandle, 348, r2007), F(B::kHandle, 333, r2007), F(B::kHandle, 361, r2007)})
    f.push_back(x);
  return f;
}

// Entities of plain fields: after the common entity data, in the order the file holds them.
std::vector<DwgField> Circle(bool arc) {
  std::vector<DwgField> f = {Marker("AcDbCircle"), F(B::kBD3, 10), F(B::kBD, 40), F(B::kBT, 39),
                             F(B::kBE, 210)};
  // ARC reuses every circle field and adds its own subclass marker and the angles 50 and 51 after
  // them.
  if (arc) {
    f.push_back(Marker("AcDbArc"));
    f.push_back(F(B::kAngle, 50));
    f.push_back(F(B::kAngle, 51));
  }
  return f;
}

std::vector<DwgField> Line() {
  // The fields hold 10 before 39, while LINE's order list in AddEntityFields reads {39, 10, 210};
  // that list gives the written order, apart from the field order.
  return {Marker("AcDbLine"), HookCode(Hook::kLinePoints, 10), F(B::kBT, 39), F(B::kBE, 210)};
}

// SOLID and TRACE.
std::vector<DwgField> Corners() {
  // SOLID and TRACE both carry the AcDbTrace marker. Thickness 39 comes before the corners here,
  // but their order list puts 10 first.
  return {Marker("AcDbTrace"), F(B::kBT, 39), HookCode(Hook::kCorners, 10), F(B::kBE, 210)};
}

std::vector<DwgField> Tolerance() {
  // The three code-0 fields ranged R13 to R14 exist only in those releases; from R2000 on the
  // record goes straight to the points 10 and 11.
  return {Marker("AcDbFcf"),
          F(B::kBS, 0, R::R13, R::R14), F(B::kBD, 0, R::R13, R::R14),  // ?, height
          F(B::kBD, 0, R::R13, R::R14),                                  // gap
          F(B::kBD3, 10), F(B::kBD3, 11), F(B::kBD3Normal, 210), F(B::kTV, 1),
          F(B::kName, 3)};  // dimension style
}

// Vertices of 3D polylines, polygon meshes and polyface meshes: the 70 flags with the bit
// of their kind.
std::vector<DwgField> Vertex(std::string_view marker, int kind_flag) {
  // kind_flag is 32, 64 or 192 at the calls in AddEntityFields. 192 is 64 plus 128, so polyface
  // vertices carry two bits in 70, while face records (FaceRecord) give 70 the constant 128.
  return {Marker("AcDbVertex"), Marker(marker), F(B::kRC, 70), F(B::kBD3, 10),
          {B::kFlagSet, 70, R::R13, R::R2018, Hook::kNone, {}, kind_flag}};
}

std::vector<DwgField> Vertex2d() {
  // From R2010 on, a code-0 vertex id sits between the bulge 42 and the tangent hook 50.
  return {Marker("AcDbVertex"), Marker("AcDb2dVertex"), F(B::kRC, 70), F(B::kBD3, 10),
          HookCode(Hook::kVertexWidths, 40), F(B::kBDNonZero, 42),
          F(B::kBL, 0, R::R2010),  // vertex id
          HookCode(Hook::kVertexTangent, 50)};
}

// The vertex numbers of one face of a polyface mesh.
std::vector<DwgField> FaceRecord() {
  return {Marker("AcDbVertex"), Marker("AcDbFaceRecord"), F(B::kOrigin, 10),
          {B::kConstInt, 70, R::R13, R::R2018, Hook::kNone, {}, 128},
          F(B::kBSNonZero, 71), F(B::kBSNonZero, 72), F(B::kBSNonZero, 73),
          F(B::kBSNonZero, 74)};
}

// Polylines: their header fields, then the vertices they own (66 says they follow).
std::vector<DwgField> Polyline2d() {
  // Each polyline kind ends with ConstInt(66, 1) and the owned-vertices hook, so its vertices are
  // handled after its header fields.
  return {Marker("AcDb2dPolyline"), F(B::kBS, 70), F(B::kBSNonZero, 75), F(B::kBDNonZero, 40),
          F(B::kBDNonZero, 41), F(B::kBT, 39), F(B::kElevation, 10), F(B::kBE, 210),
          ConstInt(66, 1), HookAt(Hook::kOwnedVertices)};
}

std::vector<DwgField> Polyline3d() {
  // Here the 70 flags come from a hook, while the 2D and mesh forms read 70 as a plain BS.
  return {Marker("AcDb3dPolyline"), HookCode(Hook::kPolyline3dFlags, 70), ConstInt(66, 1),
          F(B::kOrigin, 10), HookAt(Hook::kOwnedVertices)};
}

std::vector<DwgField> PolylinePface() {
  // 70 is never read here; it is the constant 64.
  return {Marker("AcDbPolyFaceMesh"), F(B::kBS, 71), F(B::kBS, 72), ConstInt(66, 1),
          F(B::kOrigin, 10), ConstInt(70, 64), HookAt(Hook::kOwnedVertices)};
}

std::vector<DwgField> PolylineMesh() {
  // 70 is read, and the kFlagSet entry with 16 follows it, in the same way as the vertex kinds add
  // their own bits.
  return {Marker("AcDbPolygonMesh"), F(B::kBS, 70),
          {B::kFlagSet, 70, R::R13, R::R2018, Hook::kNone, {}, 16}, F(B::kBSNonZero, 75),
          F(B::kBS, 71), F(B::kBS, 72), F(B::kBS, 73), F(B::kBS, 74), ConstInt(66, 1),
          F(B::kOrigin, 10), HookAt(Hook::kOwnedVertices)};
}

// TEXT, ATTRIB and ATTDEF.
std::vector<DwgField> Text() {
  // The common text data (code 10) comes before the AcDbText marker. Vertical alignment has code
  // 73 here, but 74 in Attribute.
  return {HookCode(Hook::kTextData, 10), Marker("AcDbText"), HookCode(Hook::kTextValign, 73),
          HookAt(Hook::kTextStyle)};
}

std::vector<DwgField> Attribute(bool definition) {
  // ATTRIB and ATTDEF share these first fields: the text data, the R2010 version and a form hook
  // present only in R2018. ATTRIB then gets its subclass marker, and ATTDEF gets none at this
  // point.
  std::vector<DwgField> f = {HookCode(Hook::kTextData, 10), F(B::kRC, 0, R::R2010),  // version
                             HookAt(Hook::kAttribForm, {}, R::R2018)};
  if (!definition) f.push_back(Marker("AcDbAttribute"));
  for (const DwgField& x : {F(B::kTV, 2), F(B::kBS, 0),  // tag, field length
                            F(B::kRC, 70), F(B::kB, 0, R::R2007)})  // lock position
    f.push_back(x);
  // Only definitions add a second R2010 version, their subclass marker with code 100 and the
  // prompt 3, before the alignment and style fields both kinds share.
  if (definition)
    for (const DwgField& x : {F(B::kRC, 0, R::R2010),  // version
                              {B::kMarker, 100, R::R13, R::R2018, Hook::kNone,
                               "AcDbAttributeDefinition"},
                              F(B::kTV, 3)})  // prompt
      f.push_back(x);
  f.push_back(HookCode(Hook::kTextValign, 74));
  f.push_back(HookAt(Hook::kTextStyle));
  // Present only in R2018, like the form hook at the start.
  f.push_back(HookAt(Hook::kAttribMText, {}, R::R2018));
  return f;
}

// INSERT, and MINSERT with its rows and columns.
std::vector<DwgField> Insert(bool minsert) {
  // The block name 2 and the owned attributes always come last, after the MINSERT fields when
  // those are present.
  std::vector<DwgField> f = {Marker("AcDbBlockReference"), F(B::kBD3, 10),
                             HookCode(Hook::kInsertScale, 41), F(B::kRotation, 50),
                             F(B::kBD3Normal, 210), HookCode(Hook::kHasAttribs, 66)};
  // MINSERT puts 70, 71, 44 and 45 between the attribute flag 66 and the block name, matching the
  // order list of its entry.
  if (minsert)
    for (const DwgField& x : {F(B::kBS, 70), F(B::kBS, 71), F(B::kBD, 44), F(B::kBD, 45)})
      f.push_back(x);
  f.push_back(F(B::kName, 2));  // block
  f.push_back(HookAt(Hook::kOwnedAttribs));
  return f;
}

std::vector<DwgField> MText() {
  // Code 0 marks values kept in file order that have no group code and appear in no order list:
  // the reference height from R2007 and the two extents.
  return {Marker("AcDbMText"), F(B::kBD3, 10), F(B::kBD3Normal, 210), F(B::kBD3, 11),
          F(B::kBD, 41), F(B::kBD, 0, R::R2007),  // reference height
          F(B::kBD, 40), F(B::kBS, 71), F(B::kBS, 72), F(B::kBD, 0), F(B::kBD, 0),  // extents
          HookCode(Hook::kLongText, 1), F(B::kName, 7), F(B::kBS, 73, R::R2000),
          F(B::kBD, 44, R::R2000), F(B::kB, 0, R::R2000),
          HookCode(Hook::kMTextBackground, 90, R::R2004)};
}

std::vector<DwgField> Leader() {
  const R r14 = R::R14, r2000 = R::R2000, r2007 = R::R2007;
  // The fields for every release end with the constant 75 = 0. The loop below appends the
  // release-ranged fields, then the annotation handle 340 and the dimension style 3, which every
  // release has.
  std::vector<DwgField> f = {
      Marker("AcDbLeader"), F(B::kB, 0), F(B::kBS, 73), F(B::kBS, 72),  // ?, annotation, path
      HookCode(Hook::kLeaderPoints, 76),
      F(B::kBD3, 0),  // plane origin
      F(B::kBD3Normal, 210), F(B::kBD3, 211), F(B::kBD3, 212),
      F(B::kBD3, 0, r14, r2007),  // end point projection
      F(B::kBD, 0, R::R13, r14), F(B::kBD, 40), F(B::kBD, 41),
      F(B::kNotB, 74), F(B::kB, 71),  // hook line direction, arrowhead
      ConstInt(75, 0)};
  // R13 and R14: arrowhead type and size, then fields of unknown meaning (colour by block
  // among them); R2000 to R2007 three of unknown meaning (later ones end differently: not
  // read, not needed).
  for (const DwgField& x :
       {F(B::kBS, 0, R::R13, r14), F(B::kBD, 0, R::R13, r14), F(B::kB, 0, R::R13, r14),
        F(B::kB, 0, R::R13, r14), F(B::kBS, 0, R::R13, r14), F(B::kBS, 0, R::R13, r14),
        F(B::kB, 0, R::R13, r14), F(B::kB, 0, R::R13, r14), F(B::kBS, 0, r2000, r2007),
        F(B::kB, 0, r2000, r2007), F(B::kB, 0, r2000, r2007),
        F(B::kHandle, 340), F(B::kName, 3)})  // annotation, dimension style
    f.push_back(x);
  return f;
}

// IMAGE, and WIPEOUT (an image of its own subclass).
std::vector<DwgField> RasterImage(bool wipeout) {
  // The R2010 clip-inside flag 290 comes before the clip-boundary hook. WIPEOUT appends only its
  // subclass marker, so IMAGE and WIPEOUT share one order list ending in 100.
  std::vector<DwgField> f = {
      Marker("AcDbRasterImage"), F(B::kBL, 90), F(B::kBD3, 10), F(B::kBD3, 11), F(B::kBD3, 12),
      F(B::kRD2, 13), F(B::kBS, 70), F(B::kB, 280), F(B::kRC, 281), F(B::kRC, 282),
      F(B::kRC, 283), F(B::kB, 290, R::R2010),  // clip inside
      HookCode(Hook::kClipBoundary, 71), F(B::kHandle, 340), F(B::kHandle, 360)};  // def, reactor
  if (wipeout) f.push_back(Subclass("AcDbWipeout"));
  return f;
}

}  // namespace

void AddEntityFields(KindMap& kinds) {
  // Each entry gives a key and the kind's name, which several keys share: all of VERTEX_2D to
  // VERTEX_PFACE_FACE are VERTEX, and the four POLYLINE_ keys are POLYLINE. Then come the fields,
  // and for some entries R2018 and the group codes in written order, e.g. MINSERT's list with 70,
  // 71, 44 and 45 before 210. Entries without that list give only name and fields.
  kinds.insert({
      {"VIEWPORT", {"VIEWPORT", Viewport()}},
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
      {"LINE", {"LINE", Line(), R::R2018, {39, 10, 210}}},
      {"SOLID", {"SOLID", Corners(), R::R2018, {10, 39, 210}}},
      {"TRACE", {"TRACE", Corners(), R::R2018, {10, 39, 210}}},
      {"3DFACE", {"3DFACE", {Marker("AcDbFace"), HookCode(Hook::kFaceCorners, 10)}}},
      {"TOLERANCE", {"TOLERANCE", Tolerance(), R::R2018, {3, 10, 1, 210, 11}}},
      {"VERTEX_2D", {"VERTEX", Vertex2d(), R::R2018, {10, 40, 42, 70, 50}}},
      {"VERTEX_3D", {"VERTEX", Vertex("AcDb3dPolylineVertex", 32), R::R2018, {10, 70}}},
      {"VERTEX_MESH", {"VERTEX", Vertex("AcDbPolygonMeshVertex", 64), R::R2018, {10, 70}}},
      {"VERTEX_PFACE", {"VERTEX", Vertex("AcDbPolyFaceMeshVertex", 192), R::R2018, {10, 70}}},
      {"VERTEX_PFACE_FACE", {"VERTEX", FaceRecord()}},
      {"POLYLINE_2D",
       {"POLYLINE", Polyline2d(), R::R2018, {66, 10, 39, 70, 40, 41, 75, 210}}},
      {"POLYLINE_3D", {"POLYLINE", Polyline3d(), R::R2018, {66, 10, 70}}},
      {"POLYLINE_PFACE", {"POLYLINE", PolylinePface(), R::R2018, {66, 10, 70, 71, 72}}},
      {"POLYLINE_MESH",
       {"POLYLINE", PolylineMesh(), R::R2018, {66, 10, 70, 71, 72, 73, 74, 75}}},
      {"TEXT", {"TEXT", Text()}},
      {"IMAGE",
       {"IMAGE", RasterImage(false), R::R2018,
        {90, 10, 11, 12, 13, 340, 70, 280, 281, 282, 283, 360, 71, 290, 100}}},
      {"WIPEOUT",
       {"WIPEOUT", RasterImage(true), R::R2018,
        {90, 10, 11, 12, 13, 340, 70, 280, 281, 282, 283, 360, 71, 290, 100}}},
      {"LEADER",
       {"LEADER", Leader(), R::R2018, {3, 71, 72, 73, 74, 75, 40, 41, 76, 340, 210, 211, 212}}},
      {"MTEXT", {"MTEXT", MText(), R::R2018, {10, 40, 41, 71, 72, 1, 7, 210, 11, 73, 44, 90}}},
      {"ATTRIB", {"ATTRIB", Attribute(false)}},
      {"ATTDEF", {"ATTDEF", Attribute(true), R::R2018, {10, 100, 3, 2, 70, 74}}},
      {"INSERT", {"INSERT", Insert(false), R::R2018, {66, 2, 10, 41, 50, 210}}},
      {"MINSERT",
       {"MINSERT", Insert(true), R::R2018, {66, 2, 10, 41, 50, 70, 71, 44, 45, 210}}},
      {"XLINE", {"XLINE", {Marker("AcDbXline"), F(B::kBD3, 10), F(B::kBD3, 11)}}},
  });
}

}  // namespace vz::engine::dwg::detail
