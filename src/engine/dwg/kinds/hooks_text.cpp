// Hooks of texts: the data TEXT, ATTRIB and ATTDEF share, their style, long texts and MTEXT
// backgrounds.
// Each hook's reading (bits to DXF-shaped tags) and writing (tags back to bits) side by side.
#include <string>

#include "engine/dwg/write/colour_encoding.h"
#include "engine/dwg/kinds/hook_codecs.h"
#include "engine/dwg/kinds/hook_writer.h"
#include "engine/dwg/kinds/tag_builder.h"

namespace vz::engine::dwg {

using model::Tag;
using R = Release;

namespace {

// The fields TEXT, ATTRIB and ATTDEF share.
void TextData(TagBuilder& o) {
  o.Marker("AcDbText");
  BitReader& in = o.in();
  double elevation = 0, oblique = 0, rotation = 0, height = 0, width = 1;
  Point2 ins, align;
  Point3 extrusion{0, 0, 1};
  double thickness = 0;
  std::string text;
  int generation = 0, halign = 0, valign = 0;
  // From R2000 each bit of the leading byte marks a field left at its default and not stored: 1
  // zero elevation, 2 alignment equal to insertion, 4 zero oblique, 8 zero rotation, 16 width 1,
  // 32, 64 and 128 zero generation, horizontal and vertical alignment.
  if (o.AtLeast(R::R2000)) {
    uint8_t f = in.RC();
    if (!(f & 1)) elevation = in.RD();
    ins = in.RD2();
    align = ins;
    if (!(f & 2)) {
      // The alignment point is stored relative to the insertion point.
      align.x = in.DD(ins.x);
      align.y = in.DD(ins.y);
    }
    extrusion = o.BE();
    thickness = o.BT();
    if (!(f & 4)) oblique = in.RD();
    if (!(f & 8)) rotation = in.RD();
    height = in.RD();
    if (!(f & 16)) width = in.RD();
    text = o.TV();
    if (!(f & 32)) generation = in.BS();
    if (!(f & 64)) halign = in.BS();
    if (!(f & 128)) valign = in.BS();
  } else {
    // Before R2000 every field is stored, with no flag byte.
    elevation = in.BD();
    ins = in.RD2();
    align = in.RD2();
    extrusion = in.BD3();
    thickness = in.BD();
    oblique = in.BD();
    rotation = in.BD();
    height = in.BD();
    width = in.BD();
    text = o.TV();
    generation = in.BS();
    halign = in.BS();
    valign = in.BS();
  }
  // Angles are stored in radians and emitted in degrees.
  constexpr double kDeg = 180.0 / 3.14159265358979323846;
  if (thickness != 0.0) o.Real(39, thickness);
  o.P3(10, {ins.x, ins.y, elevation});
  o.Real(40, height);
  o.Str(1, text);
  if (rotation != 0.0) o.Real(50, rotation * kDeg);
  if (width != 1.0) o.Real(41, width);
  if (oblique != 0.0) o.Real(51, oblique * kDeg);
  // The name reference starts with handle 0; TextStyle fills it in once the handle stream is read.
  o.NameOf(7, 0);  // the style handle comes last, in the handle stream
  if (generation) o.Int(71, generation);
  if (halign) o.Int(72, halign);
  // Code 11 is emitted only when either alignment is nonzero; for example, halign 0 and valign 0
  // give no 11 tag.
  if (halign || valign) o.P3(11, {align.x, align.y, elevation});
  if (extrusion.x != 0.0 || extrusion.y != 0.0 || extrusion.z != 1.0) o.P3(210, extrusion);
  o.valign = valign;  // placed by the kind
}

// Points the pending style reference of TextData at the handle now read.
void TextStyle(TagBuilder& o) {
  // Every code 7 name reference still holding 0 receives this handle, so this must run after
  // TextData has added its reference.
  uint64_t style = o.r().Handle();
  for (auto& ref : o.d().name_refs)
    if (o.d().object.tags[ref.first].code == 7 && ref.second == 0) ref.second = style;
}

}  // namespace

namespace write {
namespace {

// Text, attribute and attribute definition data (TextData of the reader).
void TextData(RecordWriter& w) {
  TagSource& t = w.tags();
  BitWriter& d = w.data();
  const double thickness = t.Real(39, 0);
  const Point3 ins = t.P3(10);
  // A text without a 40 tag is written with height 0.2.
  const double height = t.Real(40, 0.2);
  const std::string text = t.Text(1);
  const double rotation = Radians(t.Real(50, 0));
  const double width = t.Real(41, 1.0);
  const double oblique = Radians(t.Real(51, 0));
  const int generation = static_cast<int>(t.Int(71, 0));
  const int halign = static_cast<int>(t.Int(72, 0));
  // Without an 11 tag the alignment point is taken as the insertion point, which then sets flag
  // bit 2 and omits it.
  const bool has_align = t.Peek(11) != nullptr;
  Point3 align = t.P3(11, ins);
  if (!has_align) align = ins;
  const Point3 extrusion = t.P3(210, {0, 0, 1});
  // The vertical alignment is 73 for texts and 74 for attributes.
  const Tag* v = t.Peek(w.object().type == "TEXT" ? 73 : 74);
  const int valign = v ? static_cast<int>(v->AsInt()) : 0;
  if (w.AtLeast(R::R2000)) {
    uint8_t f = 0;
    // The bits mirror the reader's byte. For example, a text at (5, 5, 0) with no rotation, width
    // 1 and no alignment gets 255, and only x, y, extrusion, thickness, height and text follow.
    if (IsZero(ins.z)) f |= 1;
    if (align.x == ins.x && align.y == ins.y) f |= 2;
    if (IsZero(oblique)) f |= 4;
    if (IsZero(rotation)) f |= 8;
    if (width == 1.0) f |= 16;
    if (generation == 0) f |= 32;
    if (halign == 0) f |= 64;
    if (valign == 0) f |= 128;
    d.RC(f);
    if (!(f & 1)) d.RD(ins.z);
    d.RD(ins.x);
    d.RD(ins.y);
    if (!(f & 2)) {
      d.DD(align.x, ins.x);
      d.DD(align.y, ins.y);
    }
    d.BE(extrusion, true);
    d.BT(thickness, true);
    if (!(f & 4)) d.RD(oblique);
    if (!(f & 8)) d.RD(rotation);
    d.RD(height);
    if (!(f & 16)) d.RD(width);
    w.Text(text);
    if (!(f & 32)) d.BS(static_cast<int16_t>(generation));
    if (!(f & 64)) d.BS(static_cast<int16_t>(halign));
    if (!(f & 128)) d.BS(static_cast<int16_t>(valign));
  } else {
    // Before R2000 every field is written whatever its value, in the reader's order.
    d.BD(ins.z);
    d.RD(ins.x);
    d.RD(ins.y);
    d.RD(align.x);
    d.RD(align.y);
    d.BD3(extrusion);
    d.BD(thickness);
    d.BD(oblique);
    d.BD(rotation);
    d.BD(height);
    d.BD(width);
    w.Text(text);
    d.BS(static_cast<int16_t>(generation));
    d.BS(static_cast<int16_t>(halign));
    d.BS(static_cast<int16_t>(valign));
  }
}

}  // namespace
}  // namespace write

void DecodeTextData(TagBuilder& o, const DwgField&) {
  TextData(o);
}

void write::EncodeTextData(write::HookWriter& hw, const DwgField&) {
  RecordWriter& w = hw.w;
  TextData(w);
}

void DecodeTextValign(TagBuilder& o, const DwgField& f) {
  if (o.valign) o.Int(f.code, o.valign);
}

void DecodeTextStyle(TagBuilder& o, const DwgField&) {
  TextStyle(o);
}

void write::EncodeTextStyle(write::HookWriter& hw, const DwgField&) {
  RecordWriter& w = hw.w;
  TagSource& t = hw.w.tags();
  w.Ref(kHardPointer, NameRef(w, 7, t.Text(7)));
}

void DecodeLongText(TagBuilder& o, const DwgField& f) {
  std::string text = o.TV();
  size_t at = 0;
  // Every code 3 chunk is at most 250 bytes, and its end moves back so it does not split a UTF-8
  // sequence; for example, 600 ASCII bytes give two 250-byte code 3 tags and a final 100-byte
  // f.code tag.
  while (text.size() - at > 250) {
    size_t n = 250;  // not within a UTF-8 sequence
    while (n > 0 && (static_cast<unsigned char>(text[at + n]) & 0xC0) == 0x80) --n;
    o.Str(3, text.substr(at, n));
    at += n;
  }
  o.Str(f.code, text.substr(at));
}

void write::EncodeLongText(write::HookWriter& hw, const DwgField& f) {
  RecordWriter& w = hw.w;
  TagSource& t = hw.w.tags();
  std::string text;
  // The code 3 chunks are joined in tag order, and the f.code tag is appended last, rebuilding the
  // one string the reader split.
  for (const Tag* x : t.TakeAll(3)) text += x->text;
  text += t.Text(f.code);
  w.Text(text);
}

void DecodeMTextBackground(TagBuilder& o, const DwgField& f) {
  BitReader& in = o.in();
  int background = in.BL();
  o.Int(f.code, background);
  // Fill data follows when bit 1 is set, or bit 0x10 from R2018: a code 45 scale, a CMC colour
  // whose names are read and dropped, and a 441 value.
  if ((background & 1) || (o.AtLeast(R::R2018) && (background & 0x10))) {
    o.Real(45, in.BD());
    // Colour as CMC: index, RGB value, then which names follow.
    int index = in.BS();
    uint32_t rgb = static_cast<uint32_t>(in.BL());
    int names = in.RC();
    if (names & 1) o.TV();
    if (names & 2) o.TV();
    // When the RGB value's top byte is 0xC3, its low byte gives the index; otherwise the stored
    // index is used.
    o.Int(63, (rgb >> 24) == 0xC3 ? static_cast<int>(rgb & 0xFF) : index);
    o.Int(441, in.BL());
  }
}

void write::EncodeMTextBackground(write::HookWriter& hw, const DwgField& f) {
  TagSource& t = hw.w.tags();
  BitWriter& d = hw.w.data();
  const int64_t background = t.Int(f.code, 0);
  d.BL(static_cast<int32_t>(background));
  // Only bit 1 writes fill data, with defaults of scale 1.5, colour 256 and 441 value 0 when those
  // tags are missing.
  if (background & 1) {
    d.BD(t.Real(45, 1.5));
    write::WriteCmc(d, hw.w.ctx().release, static_cast<int>(t.Int(63, 256)));
    d.BL(static_cast<int32_t>(t.Int(441, 0)));
  }
}

}  // namespace vz::engine::dwg
