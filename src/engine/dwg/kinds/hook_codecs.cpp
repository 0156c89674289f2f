/*
 * CodecOf maps each Hook value of the kind descriptions to its HookCodec pair of reading and
 * writing functions. kNone yields two nulls. kObjectStart, kTextValign, kAttribForm, kAttribMText,
 * kLayerPlot and kLayerLineweight yield a reader with a null writer. Every other listed hook
 * yields both functions. kSpline is adapted from the whole-record spline codecs, which do not take
 * a field description.
 */
#include "engine/dwg/kinds/hook_codecs.h"

#include "engine/dwg/kinds/hook_writer.h"
#include "engine/dwg/kinds/kind_codecs.h"

namespace vz::engine::dwg {

HookCodec CodecOf(Hook hook) {
  switch (hook) {
    case Hook::kNone:
      return {nullptr, nullptr};
    case Hook::kObjectStart:
      return {DecodeObjectStart, nullptr};
    case Hook::kTableEntry:
      return {DecodeTableEntry, write::EncodeTableEntry};
    case Hook::kViewMode:
      return {DecodeViewMode, write::EncodeViewMode};
    case Hook::kAspectRatio:
      return {DecodeAspectRatio, write::EncodeAspectRatio};
    case Hook::kUcsIcon:
      return {DecodeUcsIcon, write::EncodeUcsIcon};
    case Hook::kViewUcs:
      return {DecodeViewUcs, write::EncodeViewUcs};
    case Hook::kViewUcsHandles:
      return {DecodeViewUcsHandles, write::EncodeViewUcsHandles};
    case Hook::kCount:
      return {DecodeCount, write::EncodeCount};
    case Hook::kCountedHandles:
      return {DecodeCountedHandles, write::EncodeCountedHandles};
    // Lambdas without captures convert to plain function pointers, so they fit the HookCodec
    // fields. They ignore the field and forward to the spline codecs. The writing lambda passes
    // hw.w, the record's RecordWriter, to EncodeSpline.
    case Hook::kSpline:
      return {[](TagBuilder& o, const DwgField&) { DecodeSpline(o); },
              [](write::HookWriter& hw, const DwgField&) { write::EncodeSpline(hw.w); }};
    case Hook::kCorners:
      return {DecodeCorners, write::EncodeCorners};
    case Hook::kLinePoints:
      return {DecodeLinePoints, write::EncodeLinePoints};
    case Hook::kFaceCorners:
      return {DecodeFaceCorners, write::EncodeFaceCorners};
    case Hook::kVertexWidths:
      return {DecodeVertexWidths, write::EncodeVertexWidths};
    case Hook::kVertexTangent:
      return {DecodeVertexTangent, write::EncodeVertexTangent};
    case Hook::kPolyline3dFlags:
      return {DecodePolyline3dFlags, write::EncodePolyline3dFlags};
    case Hook::kTextData:
      return {DecodeTextData, write::EncodeTextData};
    case Hook::kTextValign:
      return {DecodeTextValign, nullptr};
    case Hook::kTextStyle:
      return {DecodeTextStyle, write::EncodeTextStyle};
    case Hook::kAttribForm:
      return {DecodeAttribForm, nullptr};
    case Hook::kAttribMText:
      return {DecodeAttribMText, nullptr};
    case Hook::kDimFlags:
      return {DecodeDimFlags, write::EncodeDimFlags};
    case Hook::kDimTextMid:
      return {DecodeDimTextMid, write::EncodeDimTextMid};
    case Hook::kLayerFlags:
      return {DecodeLayerFlags, write::EncodeLayerFlags};
    case Hook::kLayerColour:
      return {DecodeLayerColour, write::EncodeLayerColour};
    case Hook::kLayerPlot:
      return {DecodeLayerPlot, nullptr};
    case Hook::kLayerLineweight:
      return {DecodeLayerLineweight, nullptr};
    case Hook::kLongText:
      return {DecodeLongText, write::EncodeLongText};
    case Hook::kMTextBackground:
      return {DecodeMTextBackground, write::EncodeMTextBackground};
    case Hook::kLeaderPoints:
      return {DecodeLeaderPoints, write::EncodeLeaderPoints};
    case Hook::kLtypeDashes:
      return {DecodeLtypeDashes, write::EncodeLtypeDashes};
    case Hook::kLtypeDashRefs:
      return {DecodeLtypeDashRefs, write::EncodeLtypeDashRefs};
    case Hook::kBlockEntry:
      return {DecodeBlockEntry, write::EncodeBlockEntry};
    case Hook::kBlockCount:
      return {DecodeBlockCount, write::EncodeBlockCount};
    case Hook::kBlockBase:
      return {DecodeBlockBase, write::EncodeBlockBase};
    case Hook::kBlockInserts:
      return {DecodeBlockInserts, write::EncodeBlockInserts};
    case Hook::kPreview:
      return {DecodePreview, write::EncodePreview};
    case Hook::kBlockEntities:
      return {DecodeBlockEntities, write::EncodeBlockEntities};
    case Hook::kClipBoundary:
      return {DecodeClipBoundary, write::EncodeClipBoundary};
    case Hook::kEntryCount:
      return {DecodeEntryCount, write::EncodeEntryCount};
    case Hook::kDictEntries:
      return {DecodeDictEntries, write::EncodeDictEntries};
    case Hook::kInsertScale:
      return {DecodeInsertScale, write::EncodeInsertScale};
    case Hook::kHasAttribs:
      return {DecodeHasAttribs, write::EncodeHasAttribs};
    case Hook::kOwnedAttribs:
      return {DecodeOwnedAttribs, write::EncodeOwnedAttribs};
    case Hook::kOwnedVertices:
      return {DecodeOwnedVertices, write::EncodeOwnedVertices};
  }
  // Reached only for a value outside the listed enumerators, for example one cast from an integer.
  // It answers the same as kNone, so the hook is skipped in both directions.
  return {nullptr, nullptr};
}

}  // namespace vz::engine::dwg
