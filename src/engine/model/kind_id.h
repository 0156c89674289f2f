// The kinds of record the engine tells apart, as an enumeration: code that dispatches on a
// record's kind switches on KindOf(record) instead of comparing type names. Kinds not listed
// here (classes of other applications, objects only kept) are Kind::kOther; their type name
// stays in Object::type.
#pragma once

#include <cstdint>
#include <string_view>

namespace vz::engine::model {

struct Object;

// X(enumerator, type name as in DXF)
#define VZ_KIND_LIST(X)                                                                        \
  /* entities */                                                                               \
  X(kLine, "LINE") X(kPoint, "POINT") X(kCircle, "CIRCLE") X(kArc, "ARC") X(kSolid, "SOLID")   \
  X(kTrace, "TRACE") X(k3dFace, "3DFACE") X(kShape, "SHAPE") X(kText, "TEXT")                  \
  X(kAttdef, "ATTDEF") X(kAttrib, "ATTRIB") X(kInsert, "INSERT") X(kPolyline, "POLYLINE")      \
  X(kVertex, "VERTEX") X(kSeqend, "SEQEND") X(kDimension, "DIMENSION")                         \
  X(kArcDimension, "ARC_DIMENSION") X(kLargeRadialDimension, "LARGE_RADIAL_DIMENSION")         \
  X(kViewport, "VIEWPORT") X(kEllipse, "ELLIPSE") X(kSpline, "SPLINE") X(kHelix, "HELIX")      \
  X(kMText, "MTEXT") X(kXLine, "XLINE") X(kRay, "RAY") X(kMLine, "MLINE")                      \
  X(kTolerance, "TOLERANCE") X(kLeader, "LEADER") X(kRegion, "REGION") X(k3dSolid, "3DSOLID")  \
  X(kBody, "BODY") X(kSurface, "SURFACE") X(kExtrudedSurface, "EXTRUDEDSURFACE")               \
  X(kLoftedSurface, "LOFTEDSURFACE") X(kRevolvedSurface, "REVOLVEDSURFACE")                    \
  X(kSweptSurface, "SWEPTSURFACE") X(kPlaneSurface, "PLANESURFACE")                            \
  X(kNurbSurface, "NURBSURFACE") X(kLwPolyline, "LWPOLYLINE") X(kHatch, "HATCH")               \
  X(kImage, "IMAGE") X(kWipeout, "WIPEOUT") X(kAcadTable, "ACAD_TABLE")                        \
  X(kMultiLeader, "MULTILEADER") X(kMLeader, "MLEADER") X(kMesh, "MESH")                       \
  X(kPdfUnderlay, "PDFUNDERLAY") X(kDwfUnderlay, "DWFUNDERLAY") X(kDgnUnderlay, "DGNUNDERLAY") \
  X(kAcadProxyEntity, "ACAD_PROXY_ENTITY") X(kBlock, "BLOCK") X(kEndBlk, "ENDBLK")               \
  X(kOle2Frame, "OLE2FRAME")                                                                   \
  /* table entries */                                                                          \
  X(kLayer, "LAYER") X(kLtype, "LTYPE") X(kStyle, "STYLE") X(kView, "VIEW") X(kUcs, "UCS")     \
  X(kVport, "VPORT") X(kAppId, "APPID") X(kDimStyle, "DIMSTYLE")                               \
  X(kBlockRecord, "BLOCK_RECORD")                                                              \
  /* objects */                                                                                \
  X(kDictionary, "DICTIONARY") X(kDictionaryWithDefault, "ACDBDICTIONARYWDFLT")                \
  X(kLayout, "LAYOUT") X(kPlotSettings, "PLOTSETTINGS") X(kMLineStyle, "MLINESTYLE")           \
  X(kXRecord, "XRECORD") X(kSortEntsTable, "SORTENTSTABLE") X(kImageDef, "IMAGEDEF")           \
  X(kImageDefReactor, "IMAGEDEF_REACTOR") X(kRasterVariables, "RASTERVARIABLES")               \
  X(kAcadProxyObject, "ACAD_PROXY_OBJECT")                                                     \
  /* R12 repetition records */                                                                 \
  X(kRepeat, "REPEAT") X(kEndRep, "ENDREP")

enum class Kind : uint8_t {
  kOther,
#define VZ_KIND_ENUMERATOR(id, name) id,
  VZ_KIND_LIST(VZ_KIND_ENUMERATOR)
#undef VZ_KIND_ENUMERATOR
};

// Kind::kOther for a type name not listed.
Kind KindOf(std::string_view type);
Kind KindOf(const Object& record);
// The type name of a listed kind; empty for Kind::kOther.
std::string_view KindName(Kind kind);

// Records that belong to the entity before them: a polyline's vertices, an insert's
// attributes and the SEQEND closing either.
inline bool IsSequenceChild(Kind k) {
  return k == Kind::kVertex || k == Kind::kAttrib || k == Kind::kSeqend;
}
// TEXT, ATTRIB and ATTDEF share their text fields.
inline bool IsTextKind(Kind k) {
  return k == Kind::kText || k == Kind::kAttrib || k == Kind::kAttdef;
}
// Dimensions of every form, the newer ones included.
inline bool IsDimensionKind(Kind k) {
  return k == Kind::kDimension || k == Kind::kArcDimension || k == Kind::kLargeRadialDimension;
}
inline bool IsMultiLeaderKind(Kind k) { return k == Kind::kMultiLeader || k == Kind::kMLeader; }
inline bool IsUnderlayKind(Kind k) {
  return k == Kind::kPdfUnderlay || k == Kind::kDwfUnderlay || k == Kind::kDgnUnderlay;
}
// Kinds whose geometry is a modeler body (ACIS data).
inline bool IsModelerKind(Kind k) {
  switch (k) {
    case Kind::k3dSolid: case Kind::kRegion: case Kind::kBody: case Kind::kSurface:
    case Kind::kExtrudedSurface: case Kind::kLoftedSurface: case Kind::kRevolvedSurface:
    case Kind::kSweptSurface: case Kind::kPlaneSurface: case Kind::kNurbSurface:
      return true;
    default:
      return false;
  }
}

}  // namespace vz::engine::model
