// How a DWG record of a flat kind stores its fields, described once: per field its bit code,
// the DXF group code it becomes and the releases holding it. The object decoder walks these
// descriptions field by field (and a DWG writer is to walk the same ones); what is not flat
// (a count and its items, a field present under a condition) is a named hook that the walker
// of each direction implements.
#pragma once

#include <string_view>
#include <vector>

#include "engine/model/release.h"

namespace vz::engine::dwg {

using model::Release;

enum class Bits : uint8_t {
  kB,
  kBS,
  kBL,
  kBD,
  kRC,
  kRCZeroAs,   // RC; 0 kept as `mask`
  kRCNonZero,  // RC kept when not 0
  kRD2,        // two raw doubles: code and code + 10
  kBD3,        // three bit doubles: code, code + 10, code + 20
  kBD2Pair,    // two bit doubles: code and code + 1
  kAngle,      // BD in radians, degrees in DXF
  kAngleNonZero,  // kAngle kept when not 0
  kRotation,   // kAngleNonZero converted as value * 180 / pi (not by one factor 180/pi,
               // which rounds the last bit differently)
  kTVNonEmpty,  // kTV kept when not empty
  kTRaw,       // T of the data stream, its bytes taken as they are (code page 0)
  kRD2AtElevation,         // RD2: a point at the elevation a kDimTextMid read
  kRD2AtElevationNonZero,  // kRD2AtElevation kept when not 0,0
  kConstReal,  // no data: the real `mask` under `code`, in DXF only
  kFlagRC,     // RC that sets `mask` in the tag with `code` given before when odd
  kTV,         // text (T before 2007, from the string stream after)
  kBT,         // thickness (one bit for 0.0 from R2000); kept when not 0
  kBE,         // extrusion (one bit for 0,0,1 from R2000); kept when not 0,0,1
  kBD3Normal,  // three bit doubles (a normal in full); kept when not 0,0,1
  kBSNonZero,  // BS kept when not 0
  kNotB,       // B kept as its opposite (1 for 0)
  kBDNonZero,  // BD kept when not 0
  kConstInt,   // no data: the integer `mask` under `code`, in DXF only
  kOrigin,     // no data: the point 0,0,0 under `code`, in DXF only
  kFlagSet,    // no data: sets `mask` in the tag with `code` given before
  kElevation,  // BD elevation: the point 0,0,elevation under `code`
  kCmc,        // colour: BS index, from R2004 BL RGB, RC name flags and the names
  kFlagBit,    // B that sets `mask` in the tag with `code` given before
  kHandle,     // handle stream: a reference kept as a handle tag (none when 0)
  kName,       // handle stream: a reference kept as the name of the record it refers to
  kHandleKept,  // kHandle kept also when 0
  kCmcRaw,     // colour kept as its 32-bit value (method in the top byte): from R2004 a
               // BS index, BL value, RC name flags and the names; before, a BS index only
  kShapeNumber,  // BS number of a shape in its shape file, kept as text (DXF has its name)
  kPoints2,    // BL count, as many RD2: each a point under `code` (no z)
  // Counted lists: a BL count kept under `code`, then its items, each under `mask`.
  kCountedBD3,     // items BD3 (points)
  kCountedBL,      // items BL
  kCountedBLPairs,  // two BL per counted item (the count of pairs under `code`)
  kCountedBD,      // items BD
  kCountedRD2BS,   // a BS count kept under `code`, items RD2 (points under `mask`, no z)
  kBDWhenSet,      // BD under `code`, held only when the integer read under `mask` is not 0
  kMarker,     // no data: the subclass marker `text` (100); `code` 100 places it by DXF order
  kHook,       // not flat: see Hook
};

enum class Hook : uint8_t {
  kNone,
  kObjectStart,    // reactors and extension dictionary groups, then the marker `text`
  kTableEntry,     // name, 64 flag, xref index, xref dependence: 2 and 70 (marker `text`)
  kViewMode,       // 4 bits: 71 bits 0..2, and bit 4 as the opposite of the fourth bit
  kAspectRatio,    // BD holding aspect ratio times the view height (40): 41
  kUcsIcon,        // 2 bits: 74
  kViewUcs,        // B 72; when set, UCS origin and axes, elevation, orthographic type
  kViewUcsHandles, // when 72 is set: base UCS (346) and named UCS (345) references
  kCount,          // BL: how many references a kCountedHandles field reads later
  kCountedHandles, // as many references as kCount said, each a handle tag with `code`
  kSpline,         // the fields of a SPLINE (scenario, knots, control and fit points)
  kCorners,        // BD elevation, four RD2 corners at that elevation: 10..13
  kLinePoints,     // start and end: 10 and 11; R13 and R14 two BD3; from R2000 B 'z is zero',
                   // start x RD, end x DD on it, y likewise, then z unless zero
  kFaceCorners,    // four corners and the invisible edges (70, kept when not 0): R13 and
                   // R14 four BD3 and a BS; from R2000 a B 'no flags', a B 'z is zero', the
                   // first corner raw, each next one DD on the one before, the BS unless
                   // 'no flags'
  kVertexWidths,   // BD start width, negative for both widths equal, else BD end width:
                   // 40 and 41, each kept when not 0
  kVertexTangent,  // BD tangent direction: 50 in degrees when the 70 flags hold 2
  kPolyline3dFlags,  // RC spline fit (4 when odd), RC closed (1 when odd): 70 with 8 set
  kTextData,       // the fields TEXT, ATTRIB and ATTDEF share (R2000 on: an RC saying which
                   // hold their defaults, those left out, DD alignment point): 10 and on,
                   // the style name (7) pending for kTextStyle
  kTextValign,     // no data: the vertical alignment kTextData read, under `code` when not 0
  kTextStyle,      // the style reference, named in the 7 kTextData left pending
  kAttribForm,     // RC form of an attribute (R2018 on): 1 one line; 2 and 4 (multi-line) are
                   // followed by an embedded MTEXT (its entity part, its fields) and a BS
                   // size of annotative data (with the data, an application and a BS 72)
  kAttribMText,    // a multi-line attribute's embedded MTEXT finished from the handle stream
                   // (its entity references, text style, application): 71 form, 72, 11,
                   // then 101 "Embedded Object" and the MTEXT's fields
  kDimFlags,       // RC of a dimension: 70 as the kind (`mask`), 128 unless bit 0, 32 for bit 1
  kDimTextMid,     // RD2 text midpoint, BD elevation: 11 at that elevation
  kLayerFlags,     // R2000 on: BS with 70 bits 1, 2, 4, off, plotted and the lineweight index;
                   // R13 and R14: B frozen, B off, B frozen in new viewports, B locked
  kLayerColour,    // BS colour (R2004 on a colour's RGB and names): 62, negative when off,
                   // 0 as 7; a true colour as 420
  kLayerPlot,      // no data: 290 as 0 when kLayerFlags said not plotted
  kLayerLineweight,  // no data: 370 as the lineweight kLayerFlags read
  kLongText,       // TV: 250-character pieces as 3, the rest as `code`
  kMTextBackground,  // BL background flags (90); when filling, BD scale (45), a colour (63)
                     // and BL transparency (441)
  kLeaderPoints,   // BL count (76), as many BD3 points (10 each)
  kLtypeDashes,    // RC count (73), per dash BD length, BS shape, RD x and y offsets, BD
                   // scale, BD rotation, BS flags; then the string area (256 bytes before
                   // R2007, from R2007 512 when a dash has text)
  kLtypeDashRefs,  // per dash its shape file reference, then its tags (49 and on)
  kBlockEntry,     // a table entry whose flags go to its BLOCK (not 70), then B anonymous,
                   // B has attributes, B xref, B overlaid xref
  kBlockCount,     // BL count of the entities a block record owns (R2004 on)
  kBlockBase,      // BD3 base point and TV xref path, for the BLOCK
  kBlockInserts,   // RCs up to a 0, one per insert of the block
  kPreview,        // BL size and as many bytes of preview image, skipped
  kBlockEntities,  // a null reference, the BLOCK reference; before R2004 the first and last
                   // entity unless an xref, from R2004 as many entity references as
                   // kBlockCount said; the ENDBLK reference
  kClipBoundary,   // BS boundary type (71); a rectangle as two RD2 corners, else BL count and
                   // as many RD2 vertices: the count as 91, each vertex as 14
  kEntryCount,     // BL count of a dictionary's entries, for kDictEntries
  kDictEntries,    // as many TV names (3) as kEntryCount said, each with its reference: 360
                   // when the entries are owned hard (280 set), else 350
  kInsertScale,    // scale: R13 and R14 BD3; from R2000 BB form and its values (all 1: none;
                   // x 1: y, z DD on 1; one RD for all; else x RD, y, z DD on x): 41..43,
                   // each kept when not 1
  kHasAttribs,     // B attributes follow (66 set to 1), R2004 on with their BL count
  kOwnedAttribs,   // when attributes follow: as kOwnedVertices
  kOwnedVertices,  // R2004 on: BL count, then as many vertex references; before: the first
                   // and last vertex; then the SEQEND reference
};

struct DwgField {
  Bits bits;
  int code = 0;  // DXF group code of the value; 0: read and not kept
  Release first = Release::R13;
  Release last = Release::R2018;
  Hook hook = Hook::kNone;
  std::string_view text = {};  // kMarker, kTableEntry: the subclass marker
  int mask = 0;                // flag bits to set; a constant; the kind of a dimension
};

struct DwgKindFields {
  std::string_view type;  // "VPORT"
  std::vector<DwgField> fields;
  // The last release the description is known to hold for (checked against the corpus);
  // later releases are read by hand-written code.
  Release last = Release::R2018;
  // Where DXF orders the values differently from the file: the group codes of the fields
  // (the first code of a point; 100 for a marker) in DXF order. Each entry is taken by the
  // first field with that code not placed yet; fields of releases apart (one release's
  // form of a value and another's) share an entry. A field without an entry (a marker of
  // code 0, a value not kept) stays after the field before it. Empty: file order.
  std::vector<int> dxf_order = {};
};

// nullptr for kinds decoded by hand-written code (in `release`). `type` is the record type
// name, or for the kinds sharing one ("VERTEX") the name DescribedKind gives.
const DwgKindFields* FindDwgFields(std::string_view type, Release release);

// The name a description of the record type `type_name` of number `type` is found under:
// the vertex and polyline kinds by their numbers ("VERTEX_2D"), the others by their type
// names.
std::string_view DescribedKind(std::string_view type_name, uint16_t type);

// Whether `release` holds `field`.
inline bool Holds(const DwgField& field, Release release) {
  return (release >= field.first) && (field.last >= release);
}

}  // namespace vz::engine::dwg
