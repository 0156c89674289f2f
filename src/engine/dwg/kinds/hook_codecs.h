// Internal: each hook of the kind descriptions (kind_fields.h) as a pair: how its bits
// read into DXF-shaped tags and how those tags write back. A hook with nothing to do in one
// direction has no function there.
#pragma once

#include "engine/kinds/kind_fields.h"

namespace vz::engine::dwg {

// Declared here only by name, since this header uses TagBuilder just by reference.
class TagBuilder;
namespace write {
// Defined in hook_writer.h. It bundles the record's RecordWriter, the HookState shared by the
// record's hooks, the kind description and the field's index.
struct HookWriter;
}

// Reading and writing functions of one hook; null where the hook does nothing.
struct HookCodec {
  // Reads the field's bits through the TagBuilder's readers and adds tags to the object being
  // built. Null means the hook reads nothing.
  void (*decode)(TagBuilder& o, const DwgField& f);
  // Writes the field through hw.w. It can pass values to later hooks of the same record through
  // hw.s. Null means the hook writes nothing.
  void (*encode)(write::HookWriter& hw, const DwgField& f);
};

// The pair of `hook`.
HookCodec CodecOf(Hook hook);

// Every reader takes the field description even when it ignores it, so all of them fit
// HookCodec::decode. DecodeObjectStart, DecodeTextValign, DecodeAttribForm, DecodeAttribMText,
// DecodeLayerPlot and DecodeLayerLineweight have no writer in the list below.
void DecodeObjectStart(TagBuilder& o, const DwgField& f);
void DecodeTableEntry(TagBuilder& o, const DwgField& f);
void DecodeViewMode(TagBuilder& o, const DwgField& f);
void DecodeAspectRatio(TagBuilder& o, const DwgField& f);
void DecodeUcsIcon(TagBuilder& o, const DwgField& f);
void DecodeViewUcs(TagBuilder& o, const DwgField& f);
void DecodeViewUcsHandles(TagBuilder& o, const DwgField& f);
void DecodeLayerFlags(TagBuilder& o, const DwgField& f);
void DecodeLayerColour(TagBuilder& o, const DwgField& f);
void DecodeLayerPlot(TagBuilder& o, const DwgField& f);
void DecodeLayerLineweight(TagBuilder& o, const DwgField& f);
void DecodeLtypeDashes(TagBuilder& o, const DwgField& f);
void DecodeLtypeDashRefs(TagBuilder& o, const DwgField& f);
// DecodeBlockEntry stores the block flags in the decoded object, and DecodeBlockCount and
// DecodeBlockEntities read them later. For that reason, these three must run in the order the kind
// description gives them.
void DecodeBlockEntry(TagBuilder& o, const DwgField& f);
// DecodeBlockCount leaves the owned count in o.count, and DecodeBlockEntities reads it from R2004
// on. It sets 0 when flag bit 4 or 8 is set, and in that case reads no bits.
void DecodeBlockCount(TagBuilder& o, const DwgField& f);
void DecodeBlockBase(TagBuilder& o, const DwgField& f);
// DecodeBlockInserts reads bytes up to and including the first zero byte and keeps none of them.
void DecodeBlockInserts(TagBuilder& o, const DwgField& f);
// DecodePreview skips the stored preview bytes. It fails the reader when the size is negative or
// larger than the bits that remain.
void DecodePreview(TagBuilder& o, const DwgField& f);
void DecodeBlockEntities(TagBuilder& o, const DwgField& f);
void DecodeCorners(TagBuilder& o, const DwgField& f);
void DecodeLinePoints(TagBuilder& o, const DwgField& f);
void DecodeFaceCorners(TagBuilder& o, const DwgField& f);
void DecodeInsertScale(TagBuilder& o, const DwgField& f);
void DecodeClipBoundary(TagBuilder& o, const DwgField& f);
void DecodeLeaderPoints(TagBuilder& o, const DwgField& f);
void DecodeVertexWidths(TagBuilder& o, const DwgField& f);
void DecodeVertexTangent(TagBuilder& o, const DwgField& f);
void DecodePolyline3dFlags(TagBuilder& o, const DwgField& f);
void DecodeHasAttribs(TagBuilder& o, const DwgField& f);
void DecodeOwnedAttribs(TagBuilder& o, const DwgField& f);
void DecodeOwnedVertices(TagBuilder& o, const DwgField& f);
void DecodeTextData(TagBuilder& o, const DwgField& f);
void DecodeTextValign(TagBuilder& o, const DwgField& f);
void DecodeTextStyle(TagBuilder& o, const DwgField& f);
void DecodeAttribForm(TagBuilder& o, const DwgField& f);
void DecodeAttribMText(TagBuilder& o, const DwgField& f);
void DecodeLongText(TagBuilder& o, const DwgField& f);
void DecodeMTextBackground(TagBuilder& o, const DwgField& f);
void DecodeDimFlags(TagBuilder& o, const DwgField& f);
void DecodeDimTextMid(TagBuilder& o, const DwgField& f);
void DecodeCount(TagBuilder& o, const DwgField& f);
void DecodeCountedHandles(TagBuilder& o, const DwgField& f);
void DecodeEntryCount(TagBuilder& o, const DwgField& f);
void DecodeDictEntries(TagBuilder& o, const DwgField& f);

namespace write {

// Writers for the hooks that write. Several block writers take their values from hw.w.links()
// rather than from the record's tags. EncodeSpline is missing from this list because its signature
// takes only a RecordWriter, which is why CodecOf wraps it.
void EncodeTableEntry(HookWriter& hw, const DwgField& f);
void EncodeViewMode(HookWriter& hw, const DwgField& f);
void EncodeAspectRatio(HookWriter& hw, const DwgField& f);
void EncodeUcsIcon(HookWriter& hw, const DwgField& f);
void EncodeViewUcs(HookWriter& hw, const DwgField& f);
void EncodeViewUcsHandles(HookWriter& hw, const DwgField& f);
void EncodeLayerFlags(HookWriter& hw, const DwgField& f);
void EncodeLayerColour(HookWriter& hw, const DwgField& f);
void EncodeLtypeDashes(HookWriter& hw, const DwgField& f);
void EncodeLtypeDashRefs(HookWriter& hw, const DwgField& f);
void EncodeBlockEntry(HookWriter& hw, const DwgField& f);
// EncodeBlockCount writes the number of owned entities and nothing when block flag bit 4 or 8 is
// set. This matches what DecodeBlockCount reads.
void EncodeBlockCount(HookWriter& hw, const DwgField& f);
void EncodeBlockBase(HookWriter& hw, const DwgField& f);
// EncodeBlockInserts writes one non-zero byte per insert, then a zero byte. EncodeBlockEntities
// writes the same number of insert references from R2000 on, and the two counts must agree.
void EncodeBlockInserts(HookWriter& hw, const DwgField& f);
// EncodePreview always writes a size of 0, so no preview bytes follow.
void EncodePreview(HookWriter& hw, const DwgField& f);
// EncodeBlockEntities writes a null hard pointer first. It writes first and last entity below
// R2004 and each owned handle from R2004 on, both only when the block is not flagged 4 or 8.
void EncodeBlockEntities(HookWriter& hw, const DwgField& f);
void EncodeCorners(HookWriter& hw, const DwgField& f);
void EncodeLinePoints(HookWriter& hw, const DwgField& f);
void EncodeFaceCorners(HookWriter& hw, const DwgField& f);
void EncodeInsertScale(HookWriter& hw, const DwgField& f);
void EncodeClipBoundary(HookWriter& hw, const DwgField& f);
void EncodeLeaderPoints(HookWriter& hw, const DwgField& f);
void EncodeVertexWidths(HookWriter& hw, const DwgField& f);
void EncodeVertexTangent(HookWriter& hw, const DwgField& f);
void EncodePolyline3dFlags(HookWriter& hw, const DwgField& f);
void EncodeHasAttribs(HookWriter& hw, const DwgField& f);
void EncodeOwnedAttribs(HookWriter& hw, const DwgField& f);
void EncodeOwnedVertices(HookWriter& hw, const DwgField& f);
void EncodeTextData(HookWriter& hw, const DwgField& f);
void EncodeTextStyle(HookWriter& hw, const DwgField& f);
void EncodeLongText(HookWriter& hw, const DwgField& f);
void EncodeMTextBackground(HookWriter& hw, const DwgField& f);
void EncodeDimFlags(HookWriter& hw, const DwgField& f);
void EncodeDimTextMid(HookWriter& hw, const DwgField& f);
void EncodeCount(HookWriter& hw, const DwgField& f);
void EncodeCountedHandles(HookWriter& hw, const DwgField& f);
void EncodeEntryCount(HookWriter& hw, const DwgField& f);
void EncodeDictEntries(HookWriter& hw, const DwgField& f);

}  // namespace write
}  // namespace vz::engine::dwg
