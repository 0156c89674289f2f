// Hooks of linetypes: the dashes with their string area, and the shape file of each dash.
// Each hook's reading (bits to DXF-shaped tags) and writing (tags back to bits) side by side.
#include <string>
#include <vector>

#include "dwg/kinds/hook_codecs.h"
#include "dwg/kinds/hook_writer.h"
#include "dwg/kinds/tag_builder.h"
#include "dwg/text_codec.h"

namespace vz::engine::dwg {

using model::Tag;
using R = DwgRelease;

namespace {

// A text of a linetype's string area: from `offset` to the terminating zero.
std::string LtypeText(const std::vector<uint8_t>& area, size_t offset, bool unicode,
                      int code_page) {
  if (unicode) {
    std::vector<uint16_t> units;
    for (size_t i = offset; i + 1 < area.size(); i += 2) {
      uint16_t u = static_cast<uint16_t>(area[i] | (area[i + 1] << 8));
      if (u == 0) break;
      units.push_back(u);
    }
    return Utf16ToUtf8(units);
  }
  size_t end = offset;
  while (end < area.size() && area[end] != 0) ++end;
  if (offset >= end) return {};
  return CodePageToUtf8(
      std::string_view(reinterpret_cast<const char*>(area.data() + offset), end - offset),
      code_page);
}

}  // namespace

namespace write {
namespace {

void LtypeDashes(RecordWriter& w, HookState& s, const DwgField& f) {
  // Dashes in DXF order: 49 starts one; 74, 75, 340, 46, 50, 44, 45 and 9 belong to it.
  for (const Tag* t : w.tags().tags()) {
    if (t->code == 49) {
      HookState::Dash dash;
      dash.length = t->real;
      s.dashes.push_back(dash);
    }
    if (s.dashes.empty()) continue;
    HookState::Dash& d = s.dashes.back();
    switch (t->code) {
      case 74: d.flags = static_cast<int>(t->integer); break;
      case 75: d.shape = static_cast<int>(t->integer); break;
      case 340: d.style = model::ParseHandle(t->text); break;
      case 46: d.scale = t->real; break;
      case 50: d.rotation = Radians(t->real); break;
      case 44: d.x = t->real; break;
      case 45: d.y = t->real; break;
      case 9: d.text = t->text; break;
      default: break;
    }
  }
  if (s.dashes.size() > 255) s.dashes.resize(255);
  // Texts go into the string area; the dash's shape number is then their offset.
  const bool unicode = w.AtLeast(R::kR2007);
  std::vector<uint8_t> area(unicode ? 512 : 256, 0);
  size_t at = 0;
  bool has_text = false;
  for (auto& d : s.dashes) {
    if (!(d.flags & 2)) continue;
    has_text = true;
    std::vector<uint8_t> bytes;
    if (unicode) {
      for (uint16_t u : Utf8ToUtf16(d.text)) {
        bytes.push_back(static_cast<uint8_t>(u));
        bytes.push_back(static_cast<uint8_t>(u >> 8));
      }
    } else {
      std::string e = w.ctx().Encode(d.text);
      bytes.assign(e.begin(), e.end());
    }
    const size_t term = unicode ? 2 : 1;
    if (at + bytes.size() + term > area.size()) {
      d.shape = static_cast<int>(area.size() - term);  // an empty text at the end
      continue;
    }
    d.shape = static_cast<int>(at);
    std::copy(bytes.begin(), bytes.end(), area.begin() + static_cast<std::ptrdiff_t>(at));
    at += bytes.size() + term;
  }
  BitWriter& b = w.data();
  b.RC(static_cast<uint8_t>(s.dashes.size()));
  for (const auto& d : s.dashes) {
    b.BD(d.length);
    b.BS(static_cast<int16_t>(d.shape));
    b.RD(d.x);
    b.RD(d.y);
    b.BD(d.scale);
    b.BD(d.rotation);
    b.BS(static_cast<int16_t>(d.flags));
  }
  if (!unicode || has_text) b.RawBytes(area);
  w.tags().Take(f.code);
}

}  // namespace
}  // namespace write

void DecodeLtypeDashes(TagBuilder& o, const DwgField& f) {
  BitReader& in = o.in();
  int n = in.RC();
  bool has_text = false;
  for (int i = 0; i < n && in.ok(); ++i) {
    LtypeDash d;
    d.length = in.BD();
    d.shape = in.BS();
    d.x = in.RD();
    d.y = in.RD();
    d.scale = in.BD();
    d.rotation = in.BD();
    d.flags = in.BS();
    // Flag 2: the dash draws a text of the string area; 4: a shape (as in DXF).
    if (d.flags & 2) has_text = true;
    o.dashes.push_back(d);
  }
  // Both sizes of the string area checked against the corpus.
  if (!o.AtLeast(R::kR2007))
    o.area = in.RawBytes(256);
  else if (has_text)
    o.area = in.RawBytes(512);
  o.Int(f.code, static_cast<int64_t>(o.dashes.size()));
}

void write::EncodeLtypeDashes(write::HookWriter& hw, const DwgField& f) {
  RecordWriter& w = hw.w;
  HookState& s = hw.s;
  LtypeDashes(w, s, f);
}

void DecodeLtypeDashRefs(TagBuilder& o, const DwgField& f) {
  constexpr double kDeg = 180.0 / 3.14159265358979323846;
  for (const LtypeDash& d : o.dashes) {
    uint64_t style = o.r().Handle();  // the shape file (text style) of the dash
    o.Real(f.code, d.length);
    o.Int(74, d.flags);  // bit 8 too: DXF of later releases holds it
    if (d.flags & 6) {
      o.Int(75, (d.flags & 2) ? 0 : d.shape);
      if (style) o.Handle(340, style);
      o.Real(46, d.scale);
      o.Real(50, d.rotation * kDeg);
      o.Real(44, d.x);
      o.Real(45, d.y);
      if (d.flags & 2)
        o.Str(9, LtypeText(o.area, static_cast<size_t>(static_cast<uint16_t>(d.shape)),
                           o.AtLeast(R::kR2007), o.r().code_page()));
    }
  }
}

void write::EncodeLtypeDashRefs(write::HookWriter& hw, const DwgField&) {
  RecordWriter& w = hw.w;
  HookState& s = hw.s;
  for (const auto& dash : s.dashes)
    w.Ref(kHardPointer, w.ctx().Writes(dash.style) ? dash.style : 0);
}

}  // namespace vz::engine::dwg
