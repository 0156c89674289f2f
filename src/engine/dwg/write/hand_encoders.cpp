// Writers of the kinds the reader decodes by hand (their own sub-formats).
#include <cmath>
#include <cstring>
#include <functional>
#include <unordered_map>

#include "dwg/write/field_encoder.h"
#include "dwg/write/hand_encoders.h"

namespace vz::engine::dwg::write {

using model::Tag;
using R = DwgRelease;

namespace {

// Angles arrive in degrees and are divided by 180/kPi to give radians. For example, a 90 degree
// angle becomes about 1.5708.
constexpr double kPi = 3.14159265358979323846;

// Builds vertices in tag order. Each 10 opens a new vertex, and any later 20, 40, 41 or 42 fills
// the newest one. Tags before the first 10 are ignored. Then a flag word records which optional
// parts exist, and the writer emits the flag, the optional values, the counts, the points, the
// bulges and the width pairs, in that order.
void LwPolyline(RecordWriter& w) {
  TagSource& t = w.tags();
  BitWriter& d = w.data();
  struct Vertex {
    Point2 p;
    double start = 0, end = 0, bulge = 0;
  };
  std::vector<Vertex> v;
  for (const Tag* x : t.tags()) {
    if (x->code == 10) v.push_back({{x->real, 0}});
    if (v.empty()) continue;
    switch (x->code) {
      case 20: v.back().p.y = x->real; break;
      case 40: v.back().start = x->real; break;
      case 41: v.back().end = x->real; break;
      case 42: v.back().bulge = x->real; break;
      default: break;
    }
  }
  // Bit 1 of group 70 maps to file bit 512 and bit 128 maps to 256. For example, 70 = 129 gives
  // 512 | 256 = 768.
  const int64_t closed = t.Flags(70);
  const Tag* width = t.Peek(43);
  const double elevation = t.Peek(38) ? t.Peek(38)->real : 0.0;
  const double thickness = t.Peek(39) ? t.Peek(39)->real : 0.0;
  // The normal is read only when a 210 exists. A missing 220 counts as 0 and a missing 230 as 1.
  const Tag* n = t.Peek(210);
  Point3 normal{0, 0, 1};
  if (n) normal = {n->real, t.Peek(220) ? t.Peek(220)->real : 0, t.Peek(230) ? t.Peek(230)->real : 1};
  // A single non-zero bulge or width on any vertex switches that part on, and then the value is
  // written for every vertex.
  bool bulges = false, widths = false;
  for (const Vertex& x : v) {
    bulges = bulges || x.bulge != 0.0;
    widths = widths || x.start != 0.0 || x.end != 0.0;
  }
  int flag = 0;
  if (closed & 1) flag |= 512;
  if (closed & 128) flag |= 256;
  if (width) flag |= 4;
  if (elevation != 0.0) flag |= 8;
  if (thickness != 0.0) flag |= 2;
  // Flag 1 is set only when the normal differs from (0, 0, 1), so the default normal costs no
  // bits.
  if (normal.x != 0.0 || normal.y != 0.0 || normal.z != 1.0) flag |= 1;
  if (bulges) flag |= 16;
  if (widths) flag |= 32;
  d.BS(static_cast<int16_t>(flag));
  if (flag & 4) d.BD(width->real);
  if (flag & 8) d.BD(elevation);
  if (flag & 2) d.BD(thickness);
  if (flag & 1) d.BD3(normal);
  // The vertex count is written once, then repeated as the bulge count and the width count when
  // those parts are present. All three are always v.size().
  d.BL(static_cast<int32_t>(v.size()));
  if (flag & 16) d.BL(static_cast<int32_t>(v.size()));
  if (flag & 32) d.BL(static_cast<int32_t>(v.size()));
  for (size_t i = 0; i < v.size(); ++i) {
    // From R2000 on, each point after the first is written as DD against the previous vertex's
    // coordinate. The first point, and every point for older releases, goes out as raw doubles.
    if (w.AtLeast(R::kR2000) && i > 0) {
      d.DD(v[i].p.x, v[i - 1].p.x);
      d.DD(v[i].p.y, v[i - 1].p.y);
    } else {
      d.RD2(v[i].p);
    }
  }
  if (flag & 16)
    for (const Vertex& x : v) d.BD(x.bulge);
  if (flag & 32)
    for (const Vertex& x : v) {
      d.BD(x.start);
      d.BD(x.end);
    }
}

// The data of an XRECORD: per value its group code (RS) and the value as its type stores it.
std::vector<uint8_t> XrecordItems(const RecordWriter& w, const std::vector<const Tag*>& tags) {
  // The item bytes are built here; the caller writes their length before them.
  std::vector<uint8_t> out;
  // Writes the lowest byte first. For example, v = 0x1234 with bytes = 2 gives 0x34 then 0x12.
  auto le = [&](uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto dbl = [&](double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    le(u, 8);
  };
  // From R2007, strings are written as a count of UTF-16 units followed by the units. Older
  // releases write a byte length, one code page byte, and the text encoded in that code page.
  const bool unicode = w.AtLeast(R::kR2007);
  for (size_t i = 0; i < tags.size(); ++i) {
    const Tag& t = *tags[i];
    const int c = t.code;
    // The group code is truncated to 16 bits and written as two bytes.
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
          out.push_back(static_cast<uint8_t>(w.ctx().code_page));
          out.insert(out.end(), s.begin(), s.end());
        }
        break;
      case model::ValueType::Real:
        // Point codes take the following c+10 and c+20 tags as y and z, consuming them so the loop
        // skips them. Three doubles are always written. For example, 10=1, 20=2 followed by 40
        // writes 1, 2, 0, and the 40 is handled on the next turn.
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
        // Codes 280 to 289 take one byte; other 16-bit codes take two.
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
        // The text holds two hex digits per byte, and letters are folded to lower case. The byte
        // count is capped at 255 so it fits the one length byte. An odd trailing digit is dropped.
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

// Finds the AcDbXrecord subclass marker and reads an optional 280 cloning flag right after it,
// defaulting to 1. It then writes the item byte count as BL, the raw item bytes, and, from R2000
// on, the cloning flag as BS.
void Xrecord(RecordWriter& w) {
  // Every tag after the marker and the cloning flag is an item, whatever its code (102 and
  // 1000 and on included): the record holds no groups or extended data of its own there.
  const auto& tags = w.object().tags;
  size_t at = 0;
  while (at < tags.size() && !(tags[at].code == 100 && tags[at].text == "AcDbXrecord")) ++at;
  // Without the marker, at equals tags.size(). No items follow, and the record gets a zero length.
  if (at < tags.size()) ++at;
  int64_t cloning = 1;
  if (at < tags.size() && tags[at].code == 280) cloning = tags[at++].integer;
  std::vector<const Tag*> items;
  for (; at < tags.size(); ++at) items.push_back(&tags[at]);
  const std::vector<uint8_t> bytes = XrecordItems(w, items);
  w.data().BL(static_cast<int32_t>(bytes.size()));
  w.data().RawBytes(bytes);
  if (w.AtLeast(R::kR2000)) w.data().BS(static_cast<int16_t>(cloning));
}

// Writes the description (300), two BS values (70, default 0; 71, default 1), then the member
// count and soft pointers. Members come from every 340 tag but are kept only when the context
// writes that handle, so the count matches the pointers that follow.
void Group(RecordWriter& w) {
  TagSource& t = w.tags();
  w.Text(t.Text(300));
  w.data().BS(static_cast<int16_t>(t.Int(70, 0)));
  w.data().BS(static_cast<int16_t>(t.Int(71, 1)));
  std::vector<uint64_t> members;
  for (const Tag* x : t.TakeAll(340)) {
    const uint64_t h = model::ParseHandle(x->text);
    if (w.ctx().Writes(h)) members.push_back(h);
  }
  w.data().BL(static_cast<int32_t>(members.size()));
  for (uint64_t h : members) w.Ref(kSoftPointer, h);
}

// Writes the name (default "Standard"), the description, the flag bits, the fill colour, the start
// and end angles in radians, and the line count. Each line then gets its offset, colour and
// linetype.
void MLineStyle(RecordWriter& w) {
  TagSource& t = w.tags();
  BitWriter& d = w.data();
  const std::string name = t.Text(2, "Standard");
  const int64_t flags = t.Int(70, 0);
  w.Text(name);
  w.Text(t.Text(3));
  // Maps DXF flag bits to file bits. 1 and 2 swap, as do 32 and 64, and 512 and 1024; 16 and 256
  // stay the same. Any other bit is dropped. For example, 70 = 2 | 64 gives bits = 1 | 32 = 33.
  static constexpr int kSwap[][2] = {{1, 2}, {2, 1}, {16, 16}, {32, 64},
                                     {64, 32}, {256, 256}, {512, 1024}, {1024, 512}};
  int bits = 0;
  for (const auto& [file, dxf] : kSwap)
    if (flags & dxf) bits |= file;
  d.BS(static_cast<int16_t>(bits));
  // Writes the index as BS. From R2004 on, it also writes a BL holding the index's low byte under
  // a fixed high part, followed by an RC 0.
  auto colour = [&](int64_t index) {
    d.BS(static_cast<int16_t>(index));
    if (w.AtLeast(R::kR2004)) {
      d.BL(static_cast<int32_t>(0xC3000000u | static_cast<uint32_t>(index & 0xFF)));
      d.RC(0);
    }
  };
  colour(t.Int(62, 256));
  d.BD(t.Real(51, 90) / (180.0 / kPi));
  d.BD(t.Real(52, 90) / (180.0 / kPi));
  // The line count is the number of 49 tags; the stored 71 is taken and discarded. The count is
  // written as an RC, so it is truncated to a byte.
  const size_t lines = t.Count(49);
  t.Take(71);
  d.RC(static_cast<uint8_t>(lines));
  std::vector<uint64_t> ltypes;
  for (size_t i = 0; i < lines; ++i) {
    d.BD(t.Real(49, 0));
    colour(t.Int(62, 256));
    const std::string lt = t.Text(6, "BYLAYER");
    // From R2018, linetypes are gathered as handles and written as hard pointers after all the
    // lines. Older releases write a BS inline: 32766 for BYBLOCK, and 32767 for any other name.
    if (w.AtLeast(R::kR2018))
      ltypes.push_back(w.ctx().Named("LTYPE", lt));
    else
      d.BS(model::EqualsNoCase(lt, "BYBLOCK") ? 32766 : 32767);
  }
  for (uint64_t h : ltypes) w.Ref(kHardPointer, h);
}

// Writes the ordinary DICTIONARY fields, when a table exists for the release, then the default
// entry from 340. That handle falls back to 0 when the entry is not written.
void DictionaryWithDefault(RecordWriter& w) {
  const DwgKindFields* dict = FindDwgFields("DICTIONARY", w.ctx().release);
  if (dict) EncodeFields(w, *dict);
  const uint64_t fallback = model::ParseHandle(w.tags().Text(340));
  w.Ref(kHardPointer, w.ctx().Writes(fallback) ? fallback : 0);
}

// The table is built on the first call and never freed. Keys are exact, case-sensitive type names;
// BLOCK writes only its name, while ENDBLK and SEQEND write nothing.
const std::unordered_map<std::string_view, std::function<void(RecordWriter&)>>& Encoders() {
  static const auto* table = new std::unordered_map<std::string_view,
                                                    std::function<void(RecordWriter&)>>{
      {"LWPOLYLINE", LwPolyline},
      {"BLOCK", [](RecordWriter& w) { w.Text(w.tags().Text(2)); }},
      {"ENDBLK", [](RecordWriter&) {}},
      {"SEQEND", [](RecordWriter&) {}},
      {"SPLINE", EncodeSpline},
      {"XRECORD", Xrecord},
      {"GROUP", Group},
      {"MLINESTYLE", MLineStyle},
      {"ACDBDICTIONARYWDFLT", DictionaryWithDefault},
      {"HATCH", EncodeHatch},
      {"MLINE", EncodeMLine},
      {"REGION", EncodeModelerGeometry},
      {"3DSOLID", EncodeModelerGeometry},
      {"BODY", EncodeModelerGeometry},
      {"SORTENTSTABLE", EncodeSortentsTable},
  };
  return *table;
}

}  // namespace

bool HasHandEncoder(std::string_view type) { return Encoders().count(type) != 0; }

// Returns false without touching the writer when the type has no entry, so the caller can take
// another path.
bool EncodeByHand(RecordWriter& w, std::string_view type) {
  auto it = Encoders().find(type);
  if (it == Encoders().end()) return false;
  it->second(w);
  return true;
}

}  // namespace vz::engine::dwg::write
