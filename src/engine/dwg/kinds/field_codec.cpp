// FIELD (a field's code, children, cached value and its keyed values) and FIELDLIST (the
// drawing's fields).
// Reading (bits to DXF-shaped tags) and writing (tags back to bits) side by side.
#include <string>
#include <string_view>
#include <vector>

#include "engine/dwg/kinds/hook_writer.h"
#include "engine/dwg/text_codec.h"
#include "engine/dwg/kinds/kind_codecs.h"
#include "engine/dwg/kinds/tag_builder.h"
#include "engine/dwg/kinds/tag_sequence.h"

namespace vz::engine::dwg {

using R = Release;

namespace {

// Value types whose data the file stores.
enum ValueType : int32_t {
  kUnknown = 0,
  kLong = 1,
  kDouble = 2,
  kString = 4,
  kDate = 8,
  kPoint = 16,
  kPoint3 = 32,
  kObjectId = 64,
  kGeneral = 512,
};

// DXF keeps long texts in pieces: the first under `first`, the rest under `rest`.
constexpr size_t kPiece = 255;

void LongText(TagBuilder& o, int first, int rest, const std::string& text) {
  o.Str(first, text.substr(0, kPiece));
  for (size_t at = kPiece; at < text.size(); at += kPiece) o.Str(rest, text.substr(at, kPiece));
}

std::string Hex(const std::vector<uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s;
  s.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    s += kDigits[b >> 4];
    s += kDigits[b & 15];
  }
  return s;
}

std::vector<uint8_t> Bytes(std::string_view hex) {
  auto digit = [](char c) {
    return c >= 'a' ? c - 'a' + 10 : c >= 'A' ? c - 'A' + 10 : c - '0';
  };
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<uint8_t>(digit(hex[i]) << 4 | digit(hex[i + 1])));
  return out;
}

// A value (a field's result, a keyed value): flags from R2007, type, data unless the flags
// say the value is general, then from R2007 unit, format and text, ended by 304 in DXF.
void ReadValue(TagBuilder& o) {
  BitReader& in = o.in();
  int32_t flags = 0;
  if (o.AtLeast(R::R2007)) {
    flags = in.BL();
    o.Int(93, flags);
  }
  const int32_t type = in.BL();
  o.Int(90, type);
  if (!(flags & 1)) {
    switch (type) {
      case kUnknown:
      case kLong:
        o.Int(91, in.BL());
        break;
      case kDouble:
        o.Real(140, in.BD());
        break;
      case kString: {
        // A BL byte count and the text: UTF-16 units from R2007, before in the drawing's
        // code page; a terminating zero is not kept.
        const int32_t n = in.BL();
        if (n < 0 || static_cast<uint64_t>(n) > in.bits_left() / 8) {
          in.Fail("text value size out of range");
          return;
        }
        const std::vector<uint8_t> bytes = in.RawBytes(static_cast<uint64_t>(n));
        std::string text;
        if (o.AtLeast(R::R2007)) {
          std::vector<uint16_t> units;
          for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            units.push_back(static_cast<uint16_t>(bytes[i] | bytes[i + 1] << 8));
          while (!units.empty() && units.back() == 0) units.pop_back();
          text = Utf16ToUtf8(units);
        } else {
          std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
          while (!raw.empty() && raw.back() == 0) raw.remove_suffix(1);
          text = CodePageToUtf8(raw, o.r().code_page());
        }
        LongText(o, 1, 2, text);
        break;
      }
      case kDate:
      case kGeneral: {
        const int32_t n = in.BL();
        if (n < 0 || static_cast<uint64_t>(n) > in.bits_left() / 8) {
          in.Fail("value size out of range");
          return;
        }
        o.Int(92, n);
        o.Str(310, Hex(in.RawBytes(static_cast<uint64_t>(n))));
        break;
      }
      case kPoint:
      case kPoint3: {
        const int32_t n = in.BL();
        if (n != (type == kPoint ? 16 : 24)) {
          in.Fail("point value of unexpected size");
          return;
        }
        o.Real(11, in.RD());
        o.Real(21, in.RD());
        if (type == kPoint3) o.Real(31, in.RD());
        break;
      }
      case kObjectId:
        o.Handle(330, o.r().Handle());
        break;
      default:
        o.d().unsupported = true;  // buffers and result buffers have no known form
        return;
    }
  }
  if (o.AtLeast(R::R2007)) {
    o.Int(94, in.BL());
    o.Str(300, o.TV());
    o.Str(302, o.TV());
    o.Str(304, "ACVALUE_END");
  }
}

// Writes back a value ReadValue gave as tags.
void WriteValue(write::RecordWriter& w, write::Sequence& s) {
  BitWriter& d = w.data();
  int64_t flags = s.Int(93);
  if (w.AtLeast(R::R2007)) d.BL(static_cast<int32_t>(flags));
  int64_t type = s.Int(90);
  const bool has_data = !(w.AtLeast(R::R2007) && (flags & 1));
  if (has_data) {
    switch (type) {
      case kDouble:
        d.BL(kDouble);
        d.BD(s.Real(140));
        break;
      case kString: {
        std::string text = s.Text(1);
        while (s.At(2)) text += s.Text(2);
        d.BL(kString);
        std::vector<uint8_t> bytes;
        if (w.AtLeast(R::R2007)) {
          for (uint16_t u : Utf8ToUtf16(text)) {
            bytes.push_back(static_cast<uint8_t>(u & 0xFF));
            bytes.push_back(static_cast<uint8_t>(u >> 8));
          }
          bytes.insert(bytes.end(), {0, 0});
        } else {
          const std::string encoded = w.ctx().Encode(text);
          bytes.assign(encoded.begin(), encoded.end());
          bytes.push_back(0);
        }
        d.BL(static_cast<int32_t>(bytes.size()));
        d.RawBytes(bytes);
        break;
      }
      case kDate:
      case kGeneral: {
        s.Int(92);
        const std::vector<uint8_t> bytes = Bytes(s.Text(310));
        d.BL(static_cast<int32_t>(type));
        d.BL(static_cast<int32_t>(bytes.size()));
        for (uint8_t b : bytes) d.RC(b);
        break;
      }
      case kPoint:
      case kPoint3:
        d.BL(static_cast<int32_t>(type));
        d.BL(type == kPoint ? 16 : 24);
        d.RD(s.Real(11));
        d.RD(s.Real(21));
        if (type == kPoint3) d.RD(s.Real(31));
        break;
      case kObjectId: {
        const uint64_t h = model::ParseHandle(s.Text(330));
        d.BL(kObjectId);
        w.Ref(write::kSoftPointer, w.ctx().Writes(h) ? h : 0);
        break;
      }
      default:  // an unknown or long value (what other types become)
        d.BL(static_cast<int32_t>(type == kUnknown ? kUnknown : kLong));
        d.BL(static_cast<int32_t>(s.Int(91)));
        break;
    }
  } else {
    d.BL(static_cast<int32_t>(type));
  }
  // Unit, format and text: written from R2007, passed over before (where a newer source
  // has them).
  const int64_t unit = s.Int(94);
  const std::string format = s.Text(300), text = s.Text(302);
  if (w.AtLeast(R::R2007)) {
    d.BL(static_cast<int32_t>(unit));
    w.Text(format);
    w.Text(text);
  }
  if (s.At(304)) s.Skip();
}

}  // namespace

void DecodeField(TagBuilder& o) {
  BitReader& in = o.in();
  Groups(o);
  o.Marker("AcDbField");
  o.Str(1, o.TV());
  LongText(o, 2, 3, o.TV());
  const int children = BoundedCount(in, in.BL(), 0);
  o.Int(90, children);
  for (int i = 0; i < children && o.r().ok(); ++i) o.Handle(360, o.r().Handle());
  const int objects = BoundedCount(in, in.BL(), 0);
  o.Int(97, objects);
  for (int i = 0; i < objects && o.r().ok(); ++i) o.Handle(331, o.r().Handle());
  if (!o.AtLeast(R::R2007)) o.Str(4, o.TV());
  for (int code : {91, 92, 94, 95, 96}) o.Int(code, in.BL());
  o.Str(300, o.TV());
  // The file holds the field's own value before its keyed values; DXF after them, under 7.
  const size_t value_at = o.d().object.tags.size();
  ReadValue(o);
  std::vector<model::Tag> value(o.d().object.tags.begin() + static_cast<ptrdiff_t>(value_at),
                                o.d().object.tags.end());
  o.d().object.tags.resize(value_at);
  const std::string text = o.TV();
  const int32_t length = in.BL();
  const int keyed = BoundedCount(in, in.BL(), 6);
  o.Int(93, keyed);
  for (int i = 0; i < keyed && in.ok() && !o.d().unsupported; ++i) {
    o.Str(6, o.TV());
    ReadValue(o);
  }
  o.Str(7, "ACFD_FIELD_VALUE");
  for (model::Tag& t : value) o.d().object.tags.push_back(std::move(t));
  LongText(o, 301, 9, text);
  o.Int(98, length);
}

void write::EncodeField(RecordWriter& w) {
  Sequence s(w.tags());
  BitWriter& d = w.data();
  if (!s.SeekTo(100)) return;
  s.Skip();
  w.Text(s.Text(1));
  std::string code = s.Text(2);
  while (s.At(3)) code += s.Text(3);
  w.Text(code);
  s.Int(90);
  std::vector<uint64_t> children, objects;
  while (s.At(360)) children.push_back(model::ParseHandle(s.Text(360)));
  s.Int(97);
  while (s.At(331)) objects.push_back(model::ParseHandle(s.Text(331)));
  auto written = [&](std::vector<uint64_t>& v) {
    std::erase_if(v, [&](uint64_t h) { return !w.ctx().Writes(h); });
  };
  written(children);
  written(objects);
  d.BL(static_cast<int32_t>(children.size()));
  for (uint64_t h : children) w.Ref(kHardOwner, h);
  d.BL(static_cast<int32_t>(objects.size()));
  for (uint64_t h : objects) w.Ref(kSoftPointer, h);
  const std::string format = s.Text(4);
  if (!w.AtLeast(R::R2007)) w.Text(format);
  for (int code : {91, 92, 94, 95, 96}) d.BL(static_cast<int32_t>(s.Int(code)));
  w.Text(s.Text(300));
  // Keyed values come before the field's own value in DXF, after it in the file: the tags
  // are walked twice, once from the field's value on (after 7, a code no value uses), once
  // for the keyed values.
  const int64_t keyed = s.Int(93);
  Sequence find = s;
  if (find.SeekTo(7)) {
    find.Skip();
    WriteValue(w, find);
  } else {
    if (w.AtLeast(R::R2007)) d.BL(1);
    d.BL(kUnknown);
    if (w.AtLeast(R::R2007)) {
      d.BL(0);
      w.Text("");
      w.Text("");
    }
  }
  std::string text = find.Text(301);
  while (find.At(9)) text += find.Text(9);
  w.Text(text);
  d.BL(static_cast<int32_t>(find.Int(98, static_cast<int64_t>(text.size()))));
  d.BL(static_cast<int32_t>(keyed));
  for (int64_t i = 0; i < keyed && s.At(6); ++i) {
    w.Text(s.Text(6));
    WriteValue(w, s);
  }
}

void DecodeFieldList(TagBuilder& o) {
  BitReader& in = o.in();
  Groups(o);
  o.Marker("AcDbIdSet");
  const int n = BoundedCount(in, in.BL(), 0);
  in.B();
  o.Int(90, n);
  for (int i = 0; i < n && o.r().ok(); ++i) o.Handle(330, o.r().Handle());
  o.Marker("AcDbFieldList");
}

void write::EncodeFieldList(RecordWriter& w) {
  Sequence s(w.tags());
  std::vector<uint64_t> fields;
  if (s.SeekTo(90)) s.Skip();
  while (s.SeekTo(330)) {
    const uint64_t h = model::ParseHandle(s.Text(330));
    if (w.ctx().Writes(h)) fields.push_back(h);
  }
  w.data().BL(static_cast<int32_t>(fields.size()));
  w.data().B(false);
  for (uint64_t h : fields) w.Ref(kSoftPointer, h);
}

}  // namespace vz::engine::dwg
