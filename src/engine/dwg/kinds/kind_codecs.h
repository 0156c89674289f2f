// Internal: the kinds read and written by hand (their own sub-formats), each as a reading
// and a writing function, and the table of them by record type name.
#pragma once

#include <string_view>

namespace vz::engine::dwg {

class TagBuilder;
namespace write {
class RecordWriter;
}

// A kind read and written by hand. `encode` is null for kinds the writer writes from their
// field descriptions (or not at all).
struct HandKind {
  bool entity;
  void (*decode)(TagBuilder& o);
  void (*encode)(write::RecordWriter& w);
};

// The hand-coded kind of `type`; null when there is none.
const HandKind* FindHandKind(std::string_view type);

void DecodeLwPolyline(TagBuilder& o);
void DecodeSpline(TagBuilder& o);
void DecodeHatch(TagBuilder& o);
void DecodeMultiLeader(TagBuilder& o);
void DecodeMLine(TagBuilder& o);
void DecodeModelerGeometry(TagBuilder& o);
void DecodeXrecord(TagBuilder& o);
void DecodeGroup(TagBuilder& o);
void DecodeMLineStyle(TagBuilder& o);
void DecodeDictionaryWithDefault(TagBuilder& o);
void DecodeGeoData(TagBuilder& o);
void DecodeSortentsTable(TagBuilder& o);
void DecodeBlock(TagBuilder& o);
void DecodeEndBlk(TagBuilder& o);
void DecodeNothing(TagBuilder& o);
void DecodeDimStyleName(TagBuilder& o);
void DecodeTableStyle(TagBuilder& o);
void DecodeCellStyleMap(TagBuilder& o);
void DecodeField(TagBuilder& o);
void DecodeFieldList(TagBuilder& o);
void DecodeTableGeometry(TagBuilder& o);
void DecodeProxy(TagBuilder& o);
void DecodeOle2Frame(TagBuilder& o);
void DecodeTable(TagBuilder& o);

namespace write {

void EncodeLwPolyline(RecordWriter& w);
void EncodeSpline(RecordWriter& w);
void EncodeHatch(RecordWriter& w);
void EncodeMultiLeader(RecordWriter& w);
void EncodeMLine(RecordWriter& w);
void EncodeModelerGeometry(RecordWriter& w);
void EncodeXrecord(RecordWriter& w);
void EncodeGroup(RecordWriter& w);
void EncodeMLineStyle(RecordWriter& w);
void EncodeDictionaryWithDefault(RecordWriter& w);
void EncodeSortentsTable(RecordWriter& w);
void EncodeBlock(RecordWriter& w);
void EncodeNothing(RecordWriter& w);
void EncodeTableStyle(RecordWriter& w);
void EncodeField(RecordWriter& w);
void EncodeFieldList(RecordWriter& w);
void EncodeTableGeometry(RecordWriter& w);
void EncodeCellStyleMap(RecordWriter& w);
void EncodeProxy(RecordWriter& w);
void EncodeOle2Frame(RecordWriter& w);
void EncodeTable(RecordWriter& w);

}  // namespace write
}  // namespace vz::engine::dwg
