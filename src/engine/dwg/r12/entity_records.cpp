/*
 * Describes each entity record kind as constant data: its type number, its DXF name, how flag 0x04
 * reads, and the fields after the common part in file order. A field entry holds its value form,
 * DXF code, option bit, release range and the value its absence means. FindEntityKind maps a type
 * byte to its description, for both reading and writing. FindEntityKindToWrite maps a DXF name to
 * a kind but refuses kinds the writer must not emit as plain records.
 */
#include "engine/dwg/r12/entity_records.h"

#include <array>

namespace vz::engine::dwg::r12 {

namespace {

using G = Release;
using V = EntityValue;
using E = ElevationRule;

// Two points whose z follows ElevationRule kFlat; from R10 the extrusion is present only with
// option bit 0x0001.
constexpr EntityField kLine[] = {
    {V::kFlatPoint, 10}, {V::kFlatPoint, 11}, {V::kPoint3, 210, 0x0001, G::R10}};
constexpr EntityField kPoint[] = {{V::kFlatPoint, 10}};
constexpr EntityField kCircle[] = {
    {V::kPoint2, 10}, {V::kReal, 40}, {V::kPoint3, 210, 0x0001, G::R10}};
// Width 41 ends in an unset value of 1: the writer leaves it out when it equals 1, and the reader
// gives no tag when bit 0x0004 is clear.
constexpr EntityField kShape[] = {{V::kPoint2, 10},         {V::kReal, 40},
                                  {V::kInt8, 2},            {V::kAngle, 50, 0x0001},
                                  {V::kStyleIndex, 7, 0x0002}, {V::kReal, 41, 0x0004, G::R2_1, G::R12, 1},
                                  {V::kAngle, 51, 0x0008}};
constexpr EntityField kText[] = {
    {V::kPoint2, 10},         {V::kReal, 40},          {V::kText, 1},
    {V::kAngle, 50, 0x0001},  {V::kReal, 41, 0x0002, G::R2_1, G::R12, 1},  {V::kAngle, 51, 0x0004},
    {V::kStyleIndex, 7, 0x0008}, {V::kInt8, 71, 0x0010}, {V::kInt8, 72, 0x0020},
    {V::kPoint2, 11, 0x0040}, {V::kInt8, 73, 0x0100}};
constexpr EntityField kArc[] = {{V::kPoint2, 10}, {V::kReal, 40},  {V::kAngle, 50},
                                {V::kAngle, 51},  {V::kPoint3, 210, 0x0001, G::R10}};
constexpr EntityField kTrace[] = {{V::kPoint2, 10}, {V::kPoint2, 11}, {V::kPoint2, 12},
                                  {V::kPoint2, 13}, {V::kPoint3, 210, 0x0001, G::R10}};
// Codes 1 and 3 exist only from R12 and each needs its own option bit, so older BLOCK records hold
// just the base point.
constexpr EntityField kBlock[] = {
    {V::kPoint2, 10}, {V::kText, 1, 0x0002, G::R12}, {V::kText, 3, 0x0004, G::R12}};
// Fields 41, 42, 43, 70 and 71 carry an unset value of 1, so the writer omits them when they equal
// 1; the others are omitted at 0.
constexpr EntityField kInsert[] = {
    {V::kBlockIndex, 2},     {V::kPoint2, 10},        {V::kReal, 41, 0x0001, G::R2_1, G::R12, 1},
    {V::kReal, 42, 0x0002, G::R2_1, G::R12, 1},  {V::kAngle, 50, 0x0004}, {V::kReal, 43, 0x0008, G::R2_1, G::R12, 1},
    {V::kInt16, 70, 0x0010, G::R2_1, G::R12, 1}, {V::kInt16, 71, 0x0020, G::R2_1, G::R12, 1}, {V::kReal, 44, 0x0040},
    {V::kReal, 45, 0x0080},  {V::kPoint3, 210, 0x0100}};
// ATTDEF: default value, prompt, tag; ATTRIB: value, tag.
constexpr EntityField kAttdef[] = {
    {V::kPoint2, 10},        {V::kReal, 40},           {V::kText, 1},
    {V::kText, 3},           {V::kText, 2},            {V::kInt8, 70},
    {V::kAngle, 50, 0x0002}, {V::kReal, 41, 0x0004, G::R2_1, G::R12, 1},   {V::kAngle, 51, 0x0008},
    {V::kStyleIndex, 7, 0x0010}, {V::kInt8, 71, 0x0020}, {V::kInt8, 72, 0x0040},
    {V::kPoint2, 11, 0x0080}, {V::kPoint3, 210, 0x0100}, {V::kInt8, 74, 0x0200}};
constexpr EntityField kAttrib[] = {
    {V::kPoint2, 10},        {V::kReal, 40},           {V::kText, 1},
    {V::kText, 2},           {V::kInt8, 70},           {V::kAngle, 50, 0x0002},
    {V::kReal, 41, 0x0004, G::R2_1, G::R12, 1},  {V::kAngle, 51, 0x0008},  {V::kStyleIndex, 7, 0x0010},
    {V::kInt8, 71, 0x0020},  {V::kInt8, 72, 0x0040},   {V::kPoint2, 11, 0x0080},
    {V::kPoint3, 210, 0x0100}, {V::kInt8, 74, 0x0200}};
// The owner's address: the reader skips it and the writer fills it from the last written owner.
constexpr EntityField kSeqend[] = {{V::kAddress, 0}};
// Every field is optional; the location point is not stored here, and the reader makes 10, 20 and
// 30 from the elevation.
constexpr EntityField kPolyline[] = {
    {V::kInt8, 70, 0x0001},  {V::kReal, 40, 0x0002},  {V::kReal, 41, 0x0004},
    {V::kPoint3, 210, 0x0008}, {V::kInt16, 71, 0x0010}, {V::kInt16, 72, 0x0020},
    {V::kInt16, 73, 0x0040}, {V::kInt16, 74, 0x0080}, {V::kInt16, 75, 0x0100}};
constexpr EntityField kVertex[] = {
    {V::kPoint2, 10},        {V::kReal, 40, 0x0001},  {V::kReal, 41, 0x0002},
    {V::kReal, 42, 0x0004},  {V::kInt8, 70, 0x0008},  {V::kAngle, 50, 0x0010},
    {V::kInt16, 71, 0x0020}, {V::kInt16, 72, 0x0040}, {V::kInt16, 73, 0x0080},
    {V::kInt16, 74, 0x0100}};
constexpr EntityField k3dLine[] = {
    {V::kFlatPoint, 10}, {V::kFlatPoint, 11}, {V::kPoint3, 210, 0x0001, G::R10}};
// Edge flags exist only from R12.
constexpr EntityField k3dFace[] = {{V::kFlatPoint, 10}, {V::kFlatPoint, 11},
                                   {V::kFlatPoint, 12}, {V::kFlatPoint, 13},
                                   {V::kEdgeFlags, 70, 0x0001, G::R12}};
// Before R10 the definition points are 2D; from R10 they are 3D.
constexpr EntityField kDimension[] = {
    {V::kBlockIndex, 2},
    {V::kPoint2, 10, 0, G::R2_6, G::R9},
    {V::kPoint3, 10, 0, G::R10},
    {V::kPoint2, 11},
    {V::kPoint2, 12, 0x0001},
    {V::kInt8, 70, 0x0002},
    {V::kText, 1, 0x0004},
    {V::kPoint2, 13, 0x0008, G::R2_6, G::R9},
    {V::kPoint3, 13, 0x0008, G::R10},
    {V::kPoint2, 14, 0x0010, G::R2_6, G::R9},
    {V::kPoint3, 14, 0x0010, G::R10},
    {V::kPoint2, 15, 0x0020, G::R2_6, G::R9},
    {V::kPoint3, 15, 0x0020, G::R10},
    {V::kPoint2, 16, 0x0040},
    {V::kReal, 40, 0x0080},
    {V::kAngle, 50, 0x0100},
    {V::kAngle, 53, 0x0400},
    {V::kDimStyleIndex, 3, 0x8000, G::R12},
};
// A rectangular array of the records between REPEAT and ENDREP (before R2.6).
constexpr EntityField kEndRepeat[] = {
    {V::kInt16, 70}, {V::kInt16, 71}, {V::kReal, 40}, {V::kReal, 41}};
constexpr EntityField kViewport[] = {
    {V::kPoint3, 10}, {V::kReal, 40}, {V::kReal, 41}, {V::kInt16, 69}};

// A type number with no entry here, such as 18 (JUMP), makes FindEntityKind return nullptr. REPEAT
// and ENDBLK have no fields after the common part.
constexpr std::array<EntityKind, 22> kKinds{{
    {1, "LINE", E::kFlat, kLine},
    {2, "POINT", E::kFlat, kPoint},
    {3, "CIRCLE", E::kValue, kCircle},
    {4, "SHAPE", E::kValue, kShape},
    {5, "REPEAT", E::kValue, {}},
    {6, "ENDREP", E::kValue, kEndRepeat},
    {7, "TEXT", E::kValue, kText},
    {8, "ARC", E::kValue, kArc},
    {9, "TRACE", E::kValue, kTrace},
    {11, "SOLID", E::kValue, kTrace},
    {12, "BLOCK", E::kValue, kBlock},
    {13, "ENDBLK", E::kValue, {}},
    {14, "INSERT", E::kValue, kInsert},
    {15, "ATTDEF", E::kValue, kAttdef},
    {16, "ATTRIB", E::kValue, kAttrib},
    {17, "SEQEND", E::kValue, kSeqend},
    {19, "POLYLINE", E::kValue, kPolyline},
    {20, "VERTEX", E::kValue, kVertex},
    {21, "3DLINE", E::kFlat, k3dLine},
    {22, "3DFACE", E::kFlat, k3dFace},
    {23, "DIMENSION", E::kValue, kDimension},
    {24, "VIEWPORT", E::kValue, kViewport},
}};

}  // namespace

// Matches the name exactly, so "line" finds nothing. REPEAT, ENDREP, 3DLINE, BLOCK and ENDBLK are
// never returned, so "LINE" maps to type 1 and not 21.
const EntityKind* FindEntityKindToWrite(std::string_view name) {
  // REPEAT/ENDREP and 3DLINE belong to releases before R11; BLOCK, ENDBLK and JUMP are
  // written by the section writer itself.
  for (const auto& k : kKinds)
    if (name == k.name && k.type != 5 && k.type != 6 && k.type != 21 && k.type != kBlockType &&
        k.type != kEndBlockType)
      return &k;
  return nullptr;
}

// A linear search that returns the first entry with this type.
const EntityKind* FindEntityKind(uint8_t type) {
  for (const auto& k : kKinds)
    if (k.type == type) return &k;
  return nullptr;
}

}  // namespace vz::engine::dwg::r12
