// Records of classes this reader does not decode, and the proxy records themselves, read into
// the proxy form DXF gives them: ACAD_PROXY_ENTITY (with the entity's proxy graphics) or
// ACAD_PROXY_OBJECT, holding the class, the record's own data bits and the object ids its
// handle stream refers to. Nothing of the class's data is interpreted.
#include <algorithm>

#include "engine/dwg/detail/section_parsers.h"
#include "engine/dwg/kinds/tag_builder.h"
#include "engine/dwg/object_decoders.h"
#include "engine/dwg/kinds/kind_codecs.h"
#include "engine/dwg/write/record_writer.h"
#include "engine/model/hex_bytes.h"

namespace vz::engine::dwg {

namespace {

using R = Release;

constexpr int kProxyEntityClass = 498;
constexpr int kProxyObjectClass = 499;
// Bytes of binary data per 310 tag, as DXF files carry them.
constexpr size_t kChunkBytes = 127;

// The release number a record's drawing format gives (the low word of DXF 95), for classes
// whose list entry does not say.
int32_t DwgVersionNumber(Release r) {
  switch (r) {
    case R::R13: return 19;
    case R::R14: return 21;
    case R::R2000: return 23;
    case R::R2004: return 25;
    case R::R2007: return 27;
    case R::R2010: return 29;
    case R::R2013: return 31;
    default: return 33;
  }
}

// Binary data as 310 tags of hex text.
void BinaryTags(TagBuilder& o, std::span<const uint8_t> bytes) {
  static const char* kHex = "0123456789ABCDEF";
  for (size_t at = 0; at < bytes.size(); at += kChunkBytes) {
    std::string hex;
    const size_t n = std::min(kChunkBytes, bytes.size() - at);
    hex.reserve(2 * n);
    for (size_t i = 0; i < n; ++i) {
      hex += kHex[bytes[at + i] >> 4];
      hex += kHex[bytes[at + i] & 15];
    }
    o.Str(310, std::move(hex));
  }
}

// The bits of `in` from its position to `end`, as bytes (the last one padded with zeros).
std::vector<uint8_t> BitsFrom(BitReader in, uint64_t end) {
  std::vector<uint8_t> out;
  if (end <= in.position()) return out;
  uint64_t bits = end - in.position();
  out.reserve((bits + 7) / 8);
  while (bits >= 8) {
    out.push_back(static_cast<uint8_t>(in.Bits(8)));
    bits -= 8;
  }
  if (bits) out.push_back(static_cast<uint8_t>(in.Bits(static_cast<unsigned>(bits)) << (8 - bits)));
  return out;
}

// The DXF code of an object id by its reference code.
int IdCode(int reference) {
  switch (reference) {
    case 2: return 350;  // soft owner
    case 3: return 360;  // hard owner
    case 5: return 340;  // hard pointer
    default: return 330;  // soft pointer, and offsets from the record's own handle
  }
}

// The proxy fields after the common part: the class and data form (stored in proxy records,
// the file's own for records of a class), the graphics, the data bits and the object ids.
void ProxyTags(TagBuilder& o, bool proxy_record) {
  ObjectReader& reader = o.r();
  const DwgContainer& container = reader.container();
  const ObjectRecord& record = reader.record();
  DecodedObject& out = o.d();
  BitReader& in = reader.data();
  int32_t class_number = record.type;
  int32_t format = 0;
  int original_form = 0;
  if (const DwgClass* c = container.FindClass(record.type); c && c->dwg_version > 0)
    format = c->dwg_version | (c->maintenance_version << 16);
  else
    format = DwgVersionNumber(container.release);
  if (proxy_record) {
    if (reader.AtLeast(R::R2000)) {
      class_number = in.BL();
      if (reader.AtLeast(R::R2018)) {
        int32_t version = in.BL();
        int32_t maintenance = in.BL();
        format = version | (maintenance << 16);
      } else {
        format = in.BL();
      }
      original_form = in.B();
    } else {
      class_number = out.entity ? kProxyEntityClass : kProxyObjectClass;
    }
  }
  if (!reader.ok()) return;
  // From 2007 on the last bit before the handles says whether a string stream is there: it
  // is the file's, not the record's data (a writer sets its own).
  uint64_t end = record.main_bits;
  if (reader.AtLeast(R::R2007) && end > in.position()) --end;
  const std::vector<uint8_t> data = BitsFrom(in, end);
  const uint64_t data_bits = end - std::min(end, in.position());

  if (out.entity) {
    o.Marker("AcDbProxyEntity");
    o.Int(90, kProxyEntityClass);
  } else {
    Groups(o);
    o.Marker("AcDbProxyObject");
    o.Int(90, kProxyObjectClass);
  }
  o.Int(91, class_number);  // the file's class number; the database renumbers it
  if (out.entity && out.common.graphics_bytes) {
    BitReader g(container.Bytes(record), record.main_bits);
    g.Seek(out.common.graphics_bit);
    std::vector<uint8_t> graphics = g.RawBytes(out.common.graphics_bytes);
    if (g.ok()) {
      o.Int(92, static_cast<int64_t>(graphics.size()));
      BinaryTags(o, graphics);
    }
  }
  o.Int(93, static_cast<int64_t>(data_bits));
  BinaryTags(o, data);
  int code = 0;
  uint64_t id = 0;
  while (reader.NextTypedHandle(&code, &id)) o.Handle(IdCode(code), id);
  o.Int(94, 0);
  o.Int(95, format);
  o.Int(70, original_form);
}

}  // namespace

bool CarriedAsProxy(const std::string& type_name, uint16_t type) {
  return type >= 500 || type_name == "ACAD_PROXY_ENTITY" || type_name == "ACAD_PROXY_OBJECT";
}

void DecodeProxy(TagBuilder& o) { ProxyTags(o, true); }

bool DecodeAsProxy(const DwgContainer& container, const ObjectRecord& record,
                   const std::string& type_name, DecodedObject& out, std::string* error) {
  ObjectReader reader(container, record);
  out = DecodedObject();
  if (!ReadCommonPart(reader, container, record, out, error)) return false;
  out.object.type = out.entity ? "ACAD_PROXY_ENTITY" : "ACAD_PROXY_OBJECT";
  TagBuilder o(reader, out);
  if (out.entity) EntityTags(o);
  ProxyTags(o, type_name == "ACAD_PROXY_ENTITY" || type_name == "ACAD_PROXY_OBJECT");
  if (!reader.ok()) {
    *error = reader.Error();
    return false;
  }
  auto& tags = out.object.tags;
  for (const model::Tag& t : out.common.xdata) {
    if (t.code == 1001) out.name_refs.emplace_back(tags.size(), model::ParseHandle(t.text));
    tags.push_back(t);
  }
  return true;
}

namespace write {

namespace {

std::vector<uint8_t> FromHex(const std::vector<const model::Tag*>& chunks) {
  std::vector<uint8_t> out;
  for (const model::Tag* t : chunks)
    if (!model::AppendHexBytes(t->text, out)) return out;
  return out;
}

uint8_t ReferenceCode(int dxf_code) {
  switch (dxf_code) {
    case 350: return kSoftOwner;
    case 360: return kHardOwner;
    case 340: return kHardPointer;
    default: return kSoftPointer;
  }
}

}  // namespace

std::vector<uint8_t> ProxyGraphicsOf(const model::Object& o) {
  std::vector<const model::Tag*> chunks;
  bool in_graphics = false;
  for (const model::Tag& t : o.tags) {
    if (t.code == 92 || t.code == 160) {
      in_graphics = true;
      continue;
    }
    if (!in_graphics) continue;
    if (t.code != 310) break;
    chunks.push_back(&t);
  }
  return FromHex(chunks);
}

void EncodeProxy(RecordWriter& w) {
  const auto& tags = w.object().tags;
  const WriteContext& ctx = w.ctx();
  const int64_t class_number = w.object().Int(91, 0);
  if (w.AtLeast(R::R2000)) {
    auto mapped = ctx.proxy_classes.find(class_number);
    w.data().BL(static_cast<int32_t>(mapped != ctx.proxy_classes.end() ? mapped->second
                                                                       : class_number));
    w.data().BL(static_cast<int32_t>(w.object().Int(95, DwgVersionNumber(ctx.release))));
    w.data().B(w.object().Int(70, 0) != 0);
  }
  // The data bits follow 93 (161 in newer DXF files, whose texts follow apart in 162/311 and
  // are not carried); the object ids follow the data up to 94.
  size_t at = 0;
  while (at < tags.size() && tags[at].code != 93 && tags[at].code != 161) ++at;
  if (at == tags.size()) return;
  uint64_t bits = static_cast<uint64_t>(std::max<int64_t>(0, tags[at].integer));
  std::vector<const model::Tag*> chunks;
  for (++at; at < tags.size() && tags[at].code == 310; ++at) chunks.push_back(&tags[at]);
  const std::vector<uint8_t> data = FromHex(chunks);
  bits = std::min<uint64_t>(bits, data.size() * 8);
  for (uint64_t b = 0; b < bits; ++b)
    w.data().Bits((data[b / 8] >> (7 - b % 8)) & 1, 1);
  for (; at < tags.size() && tags[at].code != 94; ++at) {
    const model::Tag& t = tags[at];
    if (t.code < 330 || t.code > 369) continue;
    const uint64_t h = model::ParseHandle(t.text);
    // An object the file does not hold is referred to as none, keeping the ids' order.
    w.Ref(ReferenceCode(t.code), ctx.Writes(h) ? h : 0);
  }
}

}  // namespace write

}  // namespace vz::engine::dwg
