/*
 * FindHandKind looks up a record type name in a fixed table and returns its HandKind entry, or
 * nullptr when the name is not listed. Each entry is a flag, a reading function and a writing
 * function. The flag is true for types such as LWPOLYLINE, HATCH and ACAD_TABLE and false for
 * types such as XRECORD, GROUP and GEODATA. The writing function is nullptr for DIMENSION,
 * POLYLINE, VERTEX, DIMSTYLE and GEODATA. Several names share one codec pair: REGION, 3DSOLID and
 * BODY share the modeler geometry codecs, and both proxy types share the proxy codecs.
 */
#include "engine/dwg/kinds/kind_codecs.h"

#include <unordered_map>

#include "engine/dwg/kinds/kind_codecs.h"

namespace vz::engine::dwg {

const HandKind* FindHandKind(std::string_view type) {
  // The map is built by a function-local static on the first call and is never deleted, so the
  // pointers this function hands out stay valid until the program exits. The keys view string
  // literals, which have static storage, so they do not dangle.
  static const auto* table = new std::unordered_map<std::string_view, HandKind>{
      {"LWPOLYLINE", {true, DecodeLwPolyline, write::EncodeLwPolyline}},
      {"BLOCK", {true, DecodeBlock, write::EncodeBlock}},
      {"DIMENSION", {true, DecodeNothing, nullptr}},  // described per type number (DescribedKind)
      {"SPLINE", {true, DecodeSpline, write::EncodeSpline}},
      {"MLINE", {true, DecodeMLine, write::EncodeMLine}},
      {"REGION", {true, DecodeModelerGeometry, write::EncodeModelerGeometry}},
      {"3DSOLID", {true, DecodeModelerGeometry, write::EncodeModelerGeometry}},
      {"BODY", {true, DecodeModelerGeometry, write::EncodeModelerGeometry}},
      {"HATCH", {true, DecodeHatch, write::EncodeHatch}},
      {"MULTILEADER", {true, DecodeMultiLeader, write::EncodeMultiLeader}},
      {"ENDBLK", {true, DecodeEndBlk, write::EncodeNothing}},
      {"SEQEND", {true, DecodeNothing, write::EncodeNothing}},
      {"POLYLINE", {true, DecodeNothing, nullptr}},  // described per type number (DescribedKind)
      {"VERTEX", {true, DecodeNothing, nullptr}},    // described per type number (DescribedKind)
      {"DIMSTYLE", {false, DecodeDimStyleName, nullptr}},  // written from its field description
      {"XRECORD", {false, DecodeXrecord, write::EncodeXrecord}},
      {"GROUP", {false, DecodeGroup, write::EncodeGroup}},
      {"SORTENTSTABLE", {false, DecodeSortentsTable, write::EncodeSortentsTable}},
      {"MLINESTYLE", {false, DecodeMLineStyle, write::EncodeMLineStyle}},
      {"ACAD_PROXY_ENTITY", {true, DecodeProxy, write::EncodeProxy}},
      {"OLE2FRAME", {true, DecodeOle2Frame, write::EncodeOle2Frame}},
      {"ACAD_PROXY_OBJECT", {false, DecodeProxy, write::EncodeProxy}},
      {"ACDBDICTIONARYWDFLT",
       {false, DecodeDictionaryWithDefault, write::EncodeDictionaryWithDefault}},
      {"TABLESTYLE", {false, DecodeTableStyle, write::EncodeTableStyle}},
      {"CELLSTYLEMAP", {false, DecodeCellStyleMap, write::EncodeCellStyleMap}},
      {"FIELD", {false, DecodeField, write::EncodeField}},
      {"FIELDLIST", {false, DecodeFieldList, write::EncodeFieldList}},
      {"TABLEGEOMETRY", {false, DecodeTableGeometry, write::EncodeTableGeometry}},
      {"GEODATA", {false, DecodeGeoData, nullptr}},  // from R2010, not written yet
      {"ACAD_TABLE", {true, DecodeTable, write::EncodeTable}},
  };
  // The match is exact and case-sensitive. The map is never changed after it is built, so a
  // returned entry pointer never moves.
  auto it = table->find(type);
  return it == table->end() ? nullptr : &it->second;
}

}  // namespace vz::engine::dwg
