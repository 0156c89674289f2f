// XRECORD: the cloning flag and the data items, each its group code and a value as its type stores
// it.
// Reading (bits to DXF-shaped tags) and writing (tags back to bits) side by side.
#include <cstring>
#include <string>
#include <vector>

#include "dwg/detail/byte_io.h"
#include "dwg/kinds/hook_writer.h"
#include "dwg/kinds/kind_codecs.h"
#include "dwg/kinds/tag_builder.h"
#include "dwg/text_codec.h"

namespace vz::engine::dwg {

using model::Tag;
using R = DwgRelease;

namespace {

// The data of an XRECORD as tags: per item an RS group code, then its value as DXF types it.
bool XrecordItems(const std::vector<uint8_t>& bytes, bool unicode, int code_page,
                  std::vector<Tag>& out) {
  // Each item is a signed 2-byte group code and then a value whose layout its code's type decides;
  // the loop stops at the end of the bytes or as soon as the cursor fails.
  detail::LeCursor in{bytes};
  while (in.ok && in.pos < bytes.size()) {
    int code = static_cast<int16_t>(in.Uint(2));
    switch (model::ValueTypeOf(code)) {
      case model::ValueType::String: {
        std::string text;
        if (unicode) {
          // The count is in UTF-16 units, not bytes; a short buffer ends the loop with the cursor
          // failed.
          size_t n = in.Uint(2);
          std::vector<uint16_t> units;
          for (size_t i = 0; i < n && in.ok; ++i) units.push_back(static_cast<uint16_t>(in.Uint(2)));
          text = Utf16ToUtf8(units);
        } else {
          size_t n = in.Uint(2);
          in.Uint(1);  // code page
          // A byte count longer than what remains makes the whole parse fail instead of reading
          // past the buffer.
          if (!in.Need(n)) return false;
          text = CodePageToUtf8(
              std::string_view(reinterpret_cast<const char*>(bytes.data() + in.pos), n),
              code_page);
          in.pos += n;
        }
        out.push_back(Tag::Text(code, text));
        break;
      }
      case model::ValueType::Real:
        // These codes hold one point as three doubles in the data; they become three tags, for
        // example code 10 gives 10, 20 and 30.
        if ((code >= 10 && code <= 18) || (code >= 110 && code <= 112) || code == 210 ||
            (code >= 1010 && code <= 1013)) {
          double x = in.Double(), y = in.Double(), z = in.Double();
          out.push_back(Tag::Real(code, x));
          out.push_back(Tag::Real(code + 10, y));
          out.push_back(Tag::Real(code + 20, z));
        } else {
          out.push_back(Tag::Real(code, in.Double()));
        }
        break;
      case model::ValueType::Int16:
        // Codes 280 to 289 take one signed byte in the data, and the other 16-bit codes take two.
        if (code >= 280 && code <= 289)
          out.push_back(Tag::Int(code, static_cast<int8_t>(in.Uint(1))));
        else
          out.push_back(Tag::Int(code, static_cast<int16_t>(in.Uint(2))));
        break;
      case model::ValueType::Bool:
        out.push_back(Tag::Int(code, in.Uint(1)));
        break;
      case model::ValueType::Int32:
        out.push_back(Tag::Int(code, static_cast<int32_t>(in.Uint(4))));
        break;
      case model::ValueType::Int64:
        out.push_back(Tag::Int(code, static_cast<int64_t>(in.Uint(8))));
        break;
      case model::ValueType::Handle:
        out.push_back(Tag::Handle(code, in.Uint(8)));
        break;
      case model::ValueType::Binary: {
        // Binary length is a single byte, so an item holds at most 255 bytes; it becomes uppercase
        // hex text.
        size_t n = in.Uint(1);
        if (!in.ok || bytes.size() - in.pos < n) return false;
        static const char* kHex = "0123456789ABCDEF";
        std::string hex;
        for (size_t i = 0; i < n; ++i) {
          hex += kHex[bytes[in.pos + i] >> 4];
          hex += kHex[bytes[in.pos + i] & 15];
        }
        in.pos += n;
        out.push_back(Tag::Text(code, hex));
        break;
      }
    }
  }
  // It succeeds only when the items end exactly at the stated size, so a trailing partial item
  // counts as a failure.
  return in.ok && in.pos == bytes.size();
}

}  // namespace

namespace write {
namespace {

// The data of an XRECORD: per value its group code (RS) and the value as its type stores it.
std::vector<uint8_t> XrecordItems(const RecordWriter& w, const std::vector<const Tag*>& tags) {
  std::vector<uint8_t> out;
  // Little-endian, low byte first, matching the reader's cursor.
  auto le = [&](uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto dbl = [&](double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    le(u, 8);
  };
  const bool unicode = w.AtLeast(R::kR2007);
  for (size_t i = 0; i < tags.size(); ++i) {
    const Tag& t = *tags[i];
    const int c = t.code;
    // The code is written as 2 bytes, which the reader turns back into a signed value.
    le(static_cast<uint64_t>(static_cast<uint16_t>(c)), 2);
    switch (model::ValueTypeOf(c)) {
      case model::ValueType::String:
        if (unicode) {
          const auto units = Utf8ToUtf16(t.text);
          le(units.size(), 2);
          for (uint16_t u : units) le(u, 2);
        } else {
          const std::string s = w.ctx().Encode(t.text);
          le(s.size(), 2);
          // The code page byte follows the length, where the reader skips one byte.
          out.push_back(static_cast<uint8_t>(w.ctx().code_page));
          out.insert(out.end(), s.begin(), s.end());
        }
        break;
      case model::ValueType::Real:
        // The following code+10 and code+20 tags are folded into one triple, and a missing one
        // becomes 0. For example, tags 10, 20, 40 write x, y, 0, and 40 is handled next as its own
        // item.
        if ((c >= 10 && c <= 18) || (c >= 110 && c <= 112) || c == 210 || (c >= 1010 && c <= 1013)) {
          double v[3] = {t.real, 0, 0};
          for (int k = 1; k < 3; ++k)
            if (i + 1 < tags.size() && tags[i + 1]->code == c + 10 * k) v[k] = tags[++i]->real;
          for (double x : v) dbl(x);
        } else {
          dbl(t.real);
        }
        break;
      case model::ValueType::Int16:
        le(static_cast<uint64_t>(t.integer), (c >= 280 && c <= 289) ? 1 : 2);
        break;
      case model::ValueType::Bool:
        le(static_cast<uint64_t>(t.integer), 1);
        break;
      case model::ValueType::Int32:
        le(static_cast<uint64_t>(t.integer), 4);
        break;
      case model::ValueType::Int64:
        le(static_cast<uint64_t>(t.integer), 8);
        break;
      case model::ValueType::Handle:
        le(model::ParseHandle(t.text), 8);
        break;
      case model::ValueType::Binary: {
        // The one-byte length caps the data at 255 bytes, and an odd trailing hex digit is
        // dropped.
        const size_t n = std::min<size_t>(t.text.size() / 2, 255);
        out.push_back(static_cast<uint8_t>(n));
        auto hex = [](char ch) {
          return static_cast<uint8_t>(ch <= '9' ? ch - '0' : (ch | 0x20) - 'a' + 10);
        };
        for (size_t k = 0; k < n; ++k)
          out.push_back(static_cast<uint8_t>(hex(t.text[2 * k]) << 4 | hex(t.text[2 * k + 1])));
        break;
      }
    }
  }
  return out;
}

}  // namespace
}  // namespace write

void DecodeXrecord(TagBuilder& o) {
  BitReader& in = o.in();
  Groups(o);
  o.Marker("AcDbXrecord");
  int64_t n = in.BL();
  // The size is checked against the whole bytes left before RawBytes takes them.
  if (n < 0 || static_cast<uint64_t>(n) > in.bits_left() / 8) {
    in.Fail("data size out of range");
    return;
  }
  std::vector<uint8_t> bytes = in.RawBytes(static_cast<uint64_t>(n));
  // Files before R2000 have no cloning flag; the tag then gets 1.
  int cloning = o.AtLeast(R::kR2000) ? in.BS() : 1;
  std::vector<Tag> items;
  // Items are parsed only while the reader is still fine; on failure no 280 or item tags follow
  // the marker.
  if (in.ok() && !XrecordItems(bytes, o.AtLeast(R::kR2007), o.r().code_page(), items)) {
    in.Fail("XRECORD data items do not fill their size");
    return;
  }
  // The 280 goes right after the marker, which is where EncodeXrecord looks for it.
  o.Int(280, cloning);
  for (Tag& t : items) o.d().object.tags.push_back(std::move(t));
}

void write::EncodeXrecord(RecordWriter& w) {
  // Every tag after the marker and the cloning flag is an item, whatever its code (102 and
  // 1000 and on included): the record holds no groups or extended data of its own there.
  const auto& tags = w.object().tags;
  size_t at = 0;
  while (at < tags.size() && !(tags[at].code == 100 && tags[at].text == "AcDbXrecord")) ++at;
  if (at < tags.size()) ++at;
  int64_t cloning = 1;
  if (at < tags.size() && tags[at].code == 280) cloning = tags[at++].integer;
  std::vector<const Tag*> items;
  for (; at < tags.size(); ++at) items.push_back(&tags[at]);
  const std::vector<uint8_t> bytes = XrecordItems(w, items);
  // Size, bytes, then the cloning flag from R2000, the same order DecodeXrecord reads.
  w.data().BL(static_cast<int32_t>(bytes.size()));
  w.data().RawBytes(bytes);
  if (w.AtLeast(R::kR2000)) w.data().BS(static_cast<int16_t>(cloning));
}

}  // namespace vz::engine::dwg
