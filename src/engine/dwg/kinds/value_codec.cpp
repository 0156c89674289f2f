// A value of the table kinds (a field's result, a keyed value, a table cell's content):
// its type, its data and from 2007 its unit, format and text. Read into DXF-shaped tags
// and written back from them.
#include "engine/dwg/kinds/value_codec.h"

#include <string>
#include <string_view>
#include <vector>

#include "engine/dwg/kinds/hook_writer.h"
#include "engine/dwg/text_codec.h"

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

}  // namespace

void LongText(TagBuilder& o, int first, int rest, const std::string& text) {
  o.Str(first, text.substr(0, kPiece));
  for (size_t at = kPiece; at < text.size(); at += kPiece) o.Str(rest, text.substr(at, kPiece));
}

// A value: flags from R2007, type, data unless the flags say the value is general, then
// from R2007 unit, format and text, ended by 304 in DXF.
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

void write::WriteValue(RecordWriter& w, Sequence& s) {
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

}  // namespace vz::engine::dwg
