/*
 * Encodes one drawing record's DXF-style tags into the DWG bit stream for the target release, one
 * field at a time. EncodeFields walks the kind's field list in order and skips fields the release
 * does not hold. For each field it reads a value from the TagSource by group code, using a
 * per-kind fallback where 0 would be wrong, and writes it through the BitWriter in the field's bit
 * form; handle fields go through RecordWriter::Ref. Hook fields go to RunHook for composite
 * layouts such as text data, points, dashes, block entries, dictionaries and splines. The hooks
 * share a State for the one record: kHasAttribs and kLtypeDashes fill it for kOwnedAttribs and
 * kLtypeDashRefs, so those must come after them in the field list.
 */
#include "dwg/write/field_encoder.h"

#include <cmath>
#include <map>
#include <string>
#include <utility>

namespace vz::engine::dwg::write {

using model::Tag;
using R = DwgRelease;

namespace {

constexpr double kPi = 3.14159265358979323846;
// The inverses of the reader's conversions: it multiplies radians by the factor 180/pi for
// most angles, and by 180 then divides by pi for rotations; dividing by the same factor (or
// the reverse steps) gives back the radians the file held.
double Radians(double degrees) { return degrees / (180.0 / kPi); }
double RotationRadians(double degrees) { return degrees * kPi / 180.0; }

// True only for positive zero: -0.0 returns false, so a negative zero is written out explicitly
// rather than implied by a default flag.
bool IsZero(double v) { return v == 0.0 && !std::signbit(v); }

// Values a field takes when the record has no tag for it, where 0 would be wrong.
double Fallback(std::string_view kind, int code) {
  static const std::map<std::pair<std::string_view, int>, double> values = {
      {{"MTEXT", 44}, 1.0},     {{"MTEXT", 73}, 1.0},      {{"MTEXT", 71}, 1.0},
      {{"VPORT", 41}, 1.0},     {{"VPORT", 40}, 1.0},      {{"VIEW", 40}, 1.0},
      {{"VIEW", 41}, 1.0},      {{"STYLE", 41}, 1.0},      {{"LAYOUT", 142}, 1.0},
      {{"LAYOUT", 143}, 1.0},   {{"LAYOUT", 147}, 1.0},    {{"VIEWPORT", 41}, 1.0},
      {{"VIEWPORT", 40}, 1.0},  {{"VIEWPORT", 45}, 1.0},   {{"ELLIPSE", 41}, 1.0},
      {{"ELLIPSE", 42}, 2 * kPi}, {{"LEADER", 40}, 1.0},   {{"LEADER", 41}, 1.0},
      {{"DIMENSION", 41}, 1.0}, {{"DIMENSION", 71}, 5.0},  {{"DIMENSION", 72}, 1.0},
      {{"DIMSTYLE", 40}, 1.0},  {{"DIMSTYLE", 144}, 1.0},  {{"DIMSTYLE", 146}, 1.0},
      {{"DIMSTYLE", 143}, 25.4}, {{"IMAGE", 70}, 7.0},     {{"IMAGE", 282}, 50.0},
      {{"IMAGE", 281}, 50.0},   {{"LAYER", 62}, 7.0},
  };
  auto it = values.find({kind, code});
  return it == values.end() ? 0.0 : it->second;
}

// Scratch data shared by the hooks of one record; EncodeFields makes a fresh one for each call.
struct State {
  // Set by kCount and kEntryCount to the number of references they announce; each overwrites it.
  int64_t count = 0;
  // Set by kHasAttribs and read by kOwnedAttribs, which writes nothing when it is false.
  bool attribs = false;
  double elevation = 0;
  // One line-type dash. Scale starts at 1 when no 46 tag follows, and after LtypeDashes a text
  // dash's shape holds its text offset.
  struct Dash {
    double length = 0, x = 0, y = 0, scale = 1, rotation = 0;
    int shape = 0, flags = 0;
    uint64_t style = 0;
    std::string text;
  };
  // Filled by LtypeDashes; kLtypeDashRefs then writes one reference per dash in the same order.
  std::vector<Dash> dashes;
};

// Common start of a table entry: the name, a bit from flag 64, a zero short before R2007, then a
// bit from flag 16.
void TableEntryStart(RecordWriter& w, int flags, const std::string& name) {
  w.Text(name);
  w.data().B(flags & 64);
  if (!w.AtLeast(R::kR2007)) w.data().BS(0);  // xref index + 1
  w.data().B(flags & 16);
}

// Text, attribute and attribute definition data (TextData of the reader).
void TextData(RecordWriter& w) {
  TagSource& t = w.tags();
  BitWriter& d = w.data();
  // All tags are read before anything is written; height defaults to 0.2 and width to 1.0.
  const double thickness = t.Real(39, 0);
  const Point3 ins = t.P3(10);
  const double height = t.Real(40, 0.2);
  const std::string text = t.Text(1);
  const double rotation = Radians(t.Real(50, 0));
  const double width = t.Real(41, 1.0);
  const double oblique = Radians(t.Real(51, 0));
  const int generation = static_cast<int>(t.Int(71, 0));
  const int halign = static_cast<int>(t.Int(72, 0));
  // Without an 11 tag the alignment point is the insertion point, so flag 2 below is set and the
  // alignment doubles are skipped.
  const bool has_align = t.Peek(11) != nullptr;
  Point3 align = t.P3(11, ins);
  if (!has_align) align = ins;
  const Point3 extrusion = t.P3(210, {0, 0, 1});
  // The vertical alignment is 73 for texts and 74 for attributes.
  const Tag* v = t.Peek(w.object().type == "TEXT" ? 73 : 74);
  const int valign = v ? static_cast<int>(v->AsInt()) : 0;
  // From R2000 a flags byte comes first; each set bit means the field holds its default and is
  // left out. Example: z 0, no alignment point, no rotation or oblique, width 1 and all ints 0
  // give f = 255, leaving only x, y, extrusion, thickness, height and text.
  if (w.AtLeast(R::kR2000)) {
    uint8_t f = 0;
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
      // The alignment coordinates are written with the insertion coordinates as their defaults.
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
    // Before R2000 every field is written in a fixed order with no flags byte.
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

// Gives the handle of a named table entry from the context. An empty layer name becomes "0", an
// empty style or dimension style name becomes "Standard", and an empty line type gives handle 0,
// as does any other code.
uint64_t NameRef(RecordWriter& w, int code, const std::string& name) {
  const WriteContext& c = w.ctx();
  switch (code) {
    case 8: return c.Named("LAYER", name.empty() ? "0" : name);
    case 6: return name.empty() ? 0 : c.Named("LTYPE", name);
    case 7: return c.Named("STYLE", name.empty() ? "Standard" : name);
    case 3: return c.Named("DIMSTYLE", name.empty() ? "Standard" : name);
    case 2: return c.Named("BLOCK_RECORD", name);
    default: return 0;
  }
}

// Gathers the dashes, lays their texts into a fixed string area and writes the dash list and the
// area.
void LtypeDashes(RecordWriter& w, State& s, const DwgField& f) {
  // Dashes in DXF order: 49 starts one; 74, 75, 340, 46, 50, 44, 45 and 9 belong to it.
  for (const Tag* t : w.tags().tags()) {
    // A 49 tag opens a dash and the switch below then fills it; tags before the first 49 are
    // skipped.
    if (t->code == 49) {
      State::Dash dash;
      dash.length = t->real;
      s.dashes.push_back(dash);
    }
    if (s.dashes.empty()) continue;
    State::Dash& d = s.dashes.back();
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
  // The count goes out as one byte, so at most 255 dashes are kept.
  if (s.dashes.size() > 255) s.dashes.resize(255);
  // Texts go into the string area; the dash's shape number is then their offset.
  const bool unicode = w.AtLeast(R::kR2007);
  // 256 bytes, or 512 from R2007 where texts are two-byte units written low byte first.
  std::vector<uint8_t> area(unicode ? 512 : 256, 0);
  size_t at = 0;
  bool has_text = false;
  for (auto& d : s.dashes) {
    // Only dashes with flag bit 2 get a text offset; the others keep the shape number from their
    // 75 tag.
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
    // The area is zero-filled, so stepping past term bytes leaves a terminator. Example:
    // single-byte texts "AB" and "C" land at offsets 0 and 3, leaving at = 5.
    const size_t term = unicode ? 2 : 1;
    // A text that does not fit points at the last terminator slot, which stays zero, so it reads
    // as empty.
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
  // Before R2007 the area is always written; from R2007 only when some dash has text.
  if (!unicode || has_text) b.RawBytes(area);
  w.tags().Take(f.code);
}

void RunHook(RecordWriter& w, State& s, const DwgField& f, const DwgKindFields& kind,
             size_t index) {
  TagSource& t = w.tags();
  BitWriter& d = w.data();
  const Links& links = w.links();
  switch (f.hook) {
    // These hooks write nothing at this point.
    case Hook::kNone:
    case Hook::kObjectStart:
    case Hook::kTextValign:
    case Hook::kLayerPlot:
    case Hook::kLayerLineweight:
    case Hook::kAttribForm:
      break;
    case Hook::kTableEntry: {
      // The 70 flags are read and taken here so the shared table-entry start can use them.
      const int flags = static_cast<int>(t.Flags(70));
      t.Take(70);
      TableEntryStart(w, flags, t.Text(2));
      break;
    }
    // Bits 1, 2 and 4 of the 71 value are written as they are; bit 16 is written inverted.
    case Hook::kViewMode: {
      const int64_t v = t.Int(71, 0);
      d.B(v & 1);
      d.B(v & 2);
      d.B(v & 4);
      d.B(!(v & 16));
      break;
    }
    // Writes the 41 value times the 40 height, with height 1 when 40 is missing: 41 = 1.5 and 40 =
    // 10 give 15.
    case Hook::kAspectRatio: {
      const Tag* h = t.Peek(40);
      const double height = h ? h->real : 1.0;
      d.BD(t.Real(41, 1.0) * height);
      break;
    }
    // The default 3 sets both written bits.
    case Hook::kUcsIcon: {
      const int64_t v = t.Int(74, 3);
      d.B(v & 1);
      d.B(v & 2);
      break;
    }
    // The UCS origin, axes, elevation and type follow only when 72 is nonzero.
    case Hook::kViewUcs: {
      const bool associated = t.Int(72, 0) != 0;
      d.B(associated);
      if (associated) {
        d.BD3(t.P3(110));
        d.BD3(t.P3(111, {1, 0, 0}));
        d.BD3(t.P3(112, {0, 1, 0}));
        d.BD(t.Real(146, 0));
        d.BS(static_cast<int16_t>(t.Int(79, 0)));
      }
      break;
    }
    // The 346 handle is written before the 345 handle.
    case Hook::kViewUcsHandles:
      if (t.Flags(72) == 1) {
        w.Ref(kHardPointer, model::ParseHandle(t.Text(346)));
        w.Ref(kHardPointer, model::ParseHandle(t.Text(345)));
      }
      break;
    // Finds the next kCountedHandles field and counts tags of its code whose handle the context
    // writes, so the count matches what that field writes.
    case Hook::kCount: {
      // The count of the references a later field of this kind writes.
      int code = 0;
      for (size_t k = index + 1; k < kind.fields.size() && !code; ++k)
        if (kind.fields[k].hook == Hook::kCountedHandles) code = kind.fields[k].code;
      s.count = 0;
      for (const Tag* x : t.tags())
        if (x->code == code && w.ctx().Writes(model::ParseHandle(x->text))) ++s.count;
      d.BL(static_cast<int32_t>(s.count));
      break;
    }
    case Hook::kCountedHandles:
      // Handles the context does not write are skipped, the same test kCount uses.
      for (const Tag* x : t.TakeAll(f.code)) {
        const uint64_t h = model::ParseHandle(x->text);
        if (w.ctx().Writes(h)) w.Ref(kHardPointer, h);
      }
      break;
    case Hook::kSpline:
      EncodeSpline(w);
      break;
    // Four points from consecutive codes; only the first z is written, as one shared elevation.
    case Hook::kCorners: {
      Point3 p[4];
      for (int i = 0; i < 4; ++i) p[i] = t.P3(f.code + i);
      d.BD(p[0].z);
      for (const Point3& q : p) d.RD2({q.x, q.y});
      break;
    }
    // From R2000 one bit tells whether both z values are zero, and each end coordinate is written
    // against the start one.
    case Hook::kLinePoints: {
      const Point3 a = t.P3(f.code), b = t.P3(f.code + 1);
      if (!w.AtLeast(R::kR2000)) {
        d.BD3(a);
        d.BD3(b);
        break;
      }
      const bool z_zero = IsZero(a.z) && IsZero(b.z);
      d.B(z_zero);
      d.RD(a.x);
      d.DD(b.x, a.x);
      d.RD(a.y);
      d.DD(b.y, a.y);
      if (!z_zero) {
        d.RD(a.z);
        d.DD(b.z, a.z);
      }
      break;
    }
    // From R2000 the first bit says the 70 flags are zero, and each corner is written against the
    // previous corner; the flags follow only when nonzero.
    case Hook::kFaceCorners: {
      Point3 p[4];
      for (int i = 0; i < 4; ++i) p[i] = t.P3(f.code + i);
      const int flags = static_cast<int>(t.Int(70, 0));
      if (w.AtLeast(R::kR2000)) {
        d.B(flags == 0);
        const bool z_zero = IsZero(p[0].z);
        d.B(z_zero);
        d.RD(p[0].x);
        d.RD(p[0].y);
        if (!z_zero) d.RD(p[0].z);
        for (int i = 1; i < 4; ++i) {
          d.DD(p[i].x, p[i - 1].x);
          d.DD(p[i].y, p[i - 1].y);
          d.DD(p[i].z, p[i - 1].z);
        }
        if (flags) d.BS(static_cast<int16_t>(flags));
      } else {
        for (const Point3& q : p) d.BD3(q);
        d.BS(static_cast<int16_t>(flags));
      }
      break;
    }
    case Hook::kVertexWidths: {
      // Equal nonzero widths are written once, negated: 0.5 and 0.5 give -0.5, while 0.5 and 1.0
      // give both. Absolute values keep an input sign from being read as that marker.
      const double start = std::fabs(t.Real(f.code, 0)), end = std::fabs(t.Real(f.code + 1, 0));
      if (start == end && start != 0.0) {
        d.BD(-start);
      } else {
        d.BD(start);
        d.BD(end);
      }
      break;
    }
    case Hook::kVertexTangent:
      d.BD(RotationRadians(t.Real(f.code, 0)));
      break;
    case Hook::kPolyline3dFlags: {
      // Flags default to 8; bit 4 and then bit 1 are written as whole bytes.
      const int64_t flags = t.Int(f.code, 8);
      d.RC((flags & 4) ? 1 : 0);
      d.RC((flags & 1) ? 1 : 0);
      break;
    }
    case Hook::kTextData:
      TextData(w);
      break;
    case Hook::kTextStyle:
      w.Ref(kHardPointer, NameRef(w, 7, t.Text(7)));
      break;
    // Bit 0 is set when 128 is clear and bit 1 when 32 is set: v = 32 gives 3.
    case Hook::kDimFlags: {
      const int64_t v = t.Int(f.code, f.mask);
      d.RC(static_cast<uint8_t>(((v & 128) ? 0 : 1) | ((v & 32) ? 2 : 0)));
      break;
    }
    case Hook::kDimTextMid: {
      const Point3 p = t.P3(f.code);
      d.RD2({p.x, p.y});
      d.BD(p.z);
      // Kept in the shared state after the point is written.
      s.elevation = p.z;
      break;
    }
    // A negative 62 colour marks the layer off, and a missing or nonzero 290 marks it plotted.
    // From R2000 these pack into one short with the line-weight index shifted left by 5, so flags
    // 1 and colour -7 with no 290 give 1|2|16 plus the index bits.
    case Hook::kLayerFlags: {
      const int64_t flags = t.Flags(70);
      const Tag* c = t.Peek(62);
      const bool off = c && c->AsInt() < 0;
      const Tag* plot = t.Peek(290);
      const bool plotted = !plot || plot->AsInt() != 0;
      const Tag* lw = t.Peek(370);
      if (w.AtLeast(R::kR2000)) {
        int v = 0;
        if (flags & 1) v |= 1;
        if (off) v |= 2;
        if (flags & 2) v |= 4;
        if (flags & 4) v |= 8;
        if (plotted) v |= 16;
        v |= LineweightIndex(lw ? lw->AsInt() : -3) << 5;
        d.BS(static_cast<int16_t>(v));
      } else {
        d.B(flags & 1);
        d.B(off);
        d.B(flags & 2);
        d.B(flags & 4);
      }
      t.Take(290);
      t.Take(370);
      break;
    }
    case Hook::kLayerColour: {
      // The sign is dropped because the off state already went out through kLayerFlags. From R2004
      // the index also goes in the low byte of a long, followed by a zero byte.
      int64_t color = t.Int(f.code, 7);
      if (color < 0) color = -color;
      d.BS(static_cast<int16_t>(color));
      if (w.AtLeast(R::kR2004)) {
        d.BL(static_cast<int32_t>(0xC3000000u | static_cast<uint32_t>(color & 0xFF)));
        d.RC(0);
      }
      break;
    }
    // All code-3 chunks are joined in tag order, with the field's own tag appended last.
    case Hook::kLongText: {
      std::string text;
      for (const Tag* x : t.TakeAll(3)) text += x->text;
      text += t.Text(f.code);
      w.Text(text);
      break;
    }
    case Hook::kMTextBackground: {
      const int64_t background = t.Int(f.code, 0);
      d.BL(static_cast<int32_t>(background));
      // Fill scale, colour and transparency follow only when bit 1 is set, with defaults 1.5 and
      // 256.
      if (background & 1) {
        d.BD(t.Real(45, 1.5));
        const int64_t index = t.Int(63, 256);
        d.BS(static_cast<int16_t>(index));
        d.BL(static_cast<int32_t>(0xC3000000u | static_cast<uint32_t>(index & 0xFF)));
        d.RC(0);
        d.BL(static_cast<int32_t>(t.Int(441, 0)));
      }
      break;
    }
    case Hook::kLeaderPoints: {
      // The stored count tag is dropped; the count written is the number of 10 points collected.
      t.Take(f.code);
      std::vector<Point3> points;
      while (t.Count(10) > 0) points.push_back(t.P3(10));
      d.BL(static_cast<int32_t>(points.size()));
      for (const Point3& p : points) d.BD3(p);
      break;
    }
    case Hook::kLtypeDashes:
      LtypeDashes(w, s, f);
      break;
    case Hook::kLtypeDashRefs:
      // Style handles the context does not write become 0, keeping one reference per dash.
      for (const auto& dash : s.dashes)
        w.Ref(kHardPointer, w.ctx().Writes(dash.style) ? dash.style : 0);
      break;
    // Block flags come from the linked block object's 70 value, plus bit 64 from the entry's own
    // 70 value.
    case Hook::kBlockEntry: {
      const model::Object* block = links.block;
      const int flags = block ? static_cast<int>(block->Int(70)) : 0;
      TableEntryStart(w, flags | static_cast<int>(t.Flags(70) & 64), t.Text(2));
      t.Take(70);
      d.B(flags & 1);
      d.B(flags & 2);
      d.B(flags & 4);
      d.B(flags & 8);
      break;
    }
    case Hook::kBlockCount:
      d.BL(static_cast<int32_t>(links.owned.size()));
      break;
    case Hook::kBlockBase: {
      const model::Object* block = links.block;
      // Base point and 1 text of the linked block, or zero and empty without one.
      d.BD3(block ? Point3{block->Real(10), block->Real(20), block->Real(30)} : Point3{});
      w.Text(block ? block->Text(1) : std::string());
      break;
    }
    case Hook::kBlockInserts:
      d.RC(0);
      break;
    case Hook::kPreview:
      d.BL(0);
      break;
    // Order: a null pointer, the block begin, the entities, the block end, then the layout. Before
    // R2004, first and last go out only when flag bits 4 and 8 are clear; from R2004 every owned
    // handle goes out.
    case Hook::kBlockEntities: {
      w.Ref(kHardPointer, 0);
      w.Ref(kHardOwner, links.block_begin);
      const int flags = links.block ? static_cast<int>(links.block->Int(70)) : 0;
      if (!w.AtLeast(R::kR2004)) {
        if (!(flags & 12)) {
          w.Ref(kSoftPointer, links.first);
          w.Ref(kSoftPointer, links.last);
        }
      } else {
        for (uint64_t h : links.owned) w.Ref(kHardOwner, h);
      }
      w.Ref(kHardOwner, links.block_end);
      // The layout of a space (R2000 on), after the insert references (none written).
      if (w.AtLeast(R::kR2000)) {
        const uint64_t layout = model::ParseHandle(t.Text(340));
        w.Ref(kHardPointer, w.ctx().Writes(layout) ? layout : 0);
      }
      break;
    }
    case Hook::kClipBoundary: {
      // Boundary type defaults to 1: exactly two corners are written, and resize fills missing
      // ones with zero; any other type writes the collected count and points.
      const int64_t boundary = t.Int(f.code, 1);
      t.Take(91);
      std::vector<Point2> clip;
      while (t.Count(14) > 0) clip.push_back(t.P2(14));
      d.BS(static_cast<int16_t>(boundary));
      if (boundary == 1) {
        clip.resize(2);
        d.RD2(clip[0]);
        d.RD2(clip[1]);
      } else {
        d.BL(static_cast<int32_t>(clip.size()));
        for (const Point2& p : clip) d.RD2(p);
      }
      break;
    }
    // Counts each 3 name followed by a 350 or 360 handle the context writes; a handle without a
    // preceding name is not counted. The count must agree with what kDictEntries writes.
    case Hook::kEntryCount: {
      s.count = 0;
      uint64_t pending = 0;
      bool named = false;
      for (const Tag* x : t.tags()) {
        if (x->code == 3) named = true, pending = 0;
        if ((x->code == 350 || x->code == 360) && named) {
          pending = model::ParseHandle(x->text);
          if (w.ctx().Writes(pending)) ++s.count;
          named = false;
        }
      }
      d.BL(static_cast<int32_t>(s.count));
      break;
    }
    case Hook::kDictEntries: {
      // Entries are owned hard when 280 is nonzero; EncodeFields also forces 280 to 1 when a 360
      // tag is present.
      const bool hard = t.Peek(280) && t.Peek(280)->AsInt() != 0;
      std::string name;
      bool named = false;
      for (const Tag* x : t.tags()) {
        if (x->code == 3) {
          name = x->text;
          named = true;
        } else if ((x->code == 350 || x->code == 360) && named) {
          const uint64_t h = model::ParseHandle(x->text);
          named = false;
          if (!w.ctx().Writes(h)) continue;
          w.Text(name);
          w.Ref(hard ? kHardOwner : kSoftOwner, h);
        }
      }
      break;
    }
    case Hook::kInsertScale: {
      // From R2000 a two-bit code picks the form: 3 for all ones, 1 for x of one with y and z
      // against 1, 2 for three equal values with only x, and 0 otherwise. Example: (2,2,2) writes
      // code 2 and 2.0.
      const Point3 sc{t.Real(f.code, 1), t.Real(f.code + 1, 1), t.Real(f.code + 2, 1)};
      if (!w.AtLeast(R::kR2000)) {
        d.BD3(sc);
        break;
      }
      if (sc.x == 1.0 && sc.y == 1.0 && sc.z == 1.0) {
        d.BB(3);
      } else if (sc.x == 1.0) {
        d.BB(1);
        d.DD(sc.y, 1.0);
        d.DD(sc.z, 1.0);
      } else if (sc.x == sc.y && sc.x == sc.z) {
        d.BB(2);
        d.RD(sc.x);
      } else {
        d.BB(0);
        d.RD(sc.x);
        d.DD(sc.y, sc.x);
        d.DD(sc.z, sc.x);
      }
      break;
    }
    case Hook::kHasAttribs:
      t.Take(f.code);
      // Attributes exist only when a sequence end is linked; from R2004 their count follows.
      s.attribs = links.seqend != 0;
      d.B(s.attribs);
      if (s.attribs && w.AtLeast(R::kR2004)) d.BL(static_cast<int32_t>(links.owned.size()));
      break;
    // Attributes share the vertex path below; only vertices write their count here, since
    // kHasAttribs already wrote it for attributes.
    case Hook::kOwnedAttribs:
      if (!s.attribs) break;
      [[fallthrough]];
    case Hook::kOwnedVertices:
      if (f.hook == Hook::kOwnedVertices && w.AtLeast(R::kR2004))
        d.BL(static_cast<int32_t>(links.owned.size()));
      if (w.AtLeast(R::kR2004)) {
        for (uint64_t h : links.owned) w.Ref(kHardOwner, h);
      } else {
        w.Ref(kSoftPointer, links.first);
        w.Ref(kSoftPointer, links.last);
      }
      w.Ref(kHardOwner, links.seqend);
      break;
  }
}

}  // namespace

// Field order in the kind must match the bit layout the reader expects, and hooks that read the
// State must follow the hooks that fill it.
void EncodeFields(RecordWriter& w, const DwgKindFields& kind) {
  TagSource& t = w.tags();
  BitWriter& d = w.data();
  State s;
  const std::string_view type = w.object().type;
  for (size_t i = 0; i < kind.fields.size(); ++i) {
    const DwgField& f = kind.fields[i];
    if (!Holds(f, w.ctx().release)) continue;
    // Fields without a group code take no fallback and write zero or an empty value.
    const double fallback = f.code ? Fallback(type, f.code) : 0.0;
    switch (f.bits) {
      case Bits::kB:
      case Bits::kBS:
      case Bits::kBL:
      case Bits::kRC:
      case Bits::kRCNonZero:
      case Bits::kBSNonZero: {
        int64_t v = f.code ? t.Int(f.code, static_cast<int64_t>(fallback)) : 0;
        // A dictionary owns its entries hard when it says so or refers to them as owner.
        if (type == "DICTIONARY" && f.code == 280 && t.Peek(360)) v = 1;
        if (f.bits == Bits::kB) d.B(v != 0);
        else if (f.bits == Bits::kBL) d.BL(static_cast<int32_t>(v));
        else if (f.bits == Bits::kRC || f.bits == Bits::kRCNonZero) d.RC(static_cast<uint8_t>(v));
        else d.BS(static_cast<int16_t>(v));
        break;
      }
      case Bits::kRCZeroAs:
        // The mask is the default value, and the whole value when there is no code.
        d.RC(static_cast<uint8_t>(f.code ? t.Int(f.code, f.mask) : f.mask));
        break;
      case Bits::kNotB:
        // Writes true when the tag is 0 or missing, and true for a field with no code.
        d.B(f.code ? t.Int(f.code, 0) == 0 : true);
        break;
      case Bits::kBDNonZero:
      case Bits::kBD:
        d.BD(f.code ? t.Real(f.code, fallback) : fallback);
        break;
      case Bits::kAngle:
      case Bits::kAngleNonZero:
      case Bits::kRotation:
        d.BD(!f.code                      ? 0.0
             : f.bits == Bits::kRotation ? RotationRadians(t.Real(f.code, fallback))
                                         : Radians(t.Real(f.code, fallback)));
        break;
      // These write nothing.
      case Bits::kConstInt:
      case Bits::kConstReal:
      case Bits::kFlagSet:
      case Bits::kMarker:
        break;
      case Bits::kOrigin:
        // The point is read and discarded; P3 takes its tags, as the loops over Count elsewhere
        // rely on.
        t.P3(f.code);
        break;
      case Bits::kElevation:
        // Only the z of the point is written.
        d.BD(f.code ? t.P3(f.code).z : 0.0);
        break;
      case Bits::kTRaw:
        d.T(f.code ? t.Text(f.code) : std::string());
        break;
      case Bits::kTV:
      case Bits::kTVNonEmpty:
        w.Text(f.code ? t.Text(f.code) : std::string());
        break;
      // The z is dropped; only x and y are written.
      case Bits::kRD2AtElevation:
      case Bits::kRD2AtElevationNonZero: {
        const Point3 p = f.code ? t.P3(f.code) : Point3{};
        d.RD2({p.x, p.y});
        break;
      }
      case Bits::kRD2:
        d.RD2(f.code ? t.P2(f.code) : Point2{});
        if (f.code) t.Take(f.code + 20);  // a z the file does not hold
        break;
      case Bits::kBD2Pair:
        d.BD(f.code ? t.Real(f.code, 0) : 0.0);
        d.BD(f.code ? t.Real(f.code + 1, 0) : 0.0);
        break;
      case Bits::kBD3:
        d.BD3(f.code ? t.P3(f.code) : Point3{});
        break;
      case Bits::kBT:
        d.BT(f.code ? t.Real(f.code, 0) : 0.0, w.AtLeast(R::kR2000));
        break;
      case Bits::kBE:
        d.BE(f.code ? t.P3(f.code, {0, 0, 1}) : Point3{0, 0, 1}, w.AtLeast(R::kR2000));
        break;
      case Bits::kBD3Normal:
        d.BD3(f.code ? t.P3(f.code, {0, 0, 1}) : Point3{0, 0, 1});
        break;
      case Bits::kCmc: {
        const int64_t index = f.code ? t.Int(f.code, 0) : 0;
        // The true colour comes from the tag 358 above the index code, e.g. 420 for 62. With it
        // the long holds its low 24 bits under one fixed high byte; without it, the index's low
        // byte under another. A zero byte follows.
        const Tag* rgb = f.code ? t.Take(f.code + 358) : nullptr;
        d.BS(static_cast<int16_t>(index));
        d.BL(static_cast<int32_t>(rgb ? 0xC2000000u | (static_cast<uint32_t>(rgb->AsInt()) & 0xFFFFFF)
                                      : 0xC3000000u | static_cast<uint32_t>(index & 0xFF)));
        d.RC(0);
        break;
      }
      case Bits::kFlagBit:
        d.B(t.Flags(f.code) & f.mask);
        break;
      case Bits::kFlagRC:
        d.RC((t.Flags(f.code) & f.mask) ? 1 : 0);
        break;
      case Bits::kHandle:
      case Bits::kHandleKept: {
        const uint64_t h = f.code ? model::ParseHandle(t.Text(f.code)) : 0;
        // Handles the context does not write become 0.
        w.Ref(kHardPointer, w.ctx().Writes(h) ? h : 0);
        break;
      }
      case Bits::kName:
        w.Ref(kHardPointer, NameRef(w, f.code, t.Text(f.code)));
        break;
      case Bits::kHook:
        RunHook(w, s, f, kind, i);
        break;
    }
  }
}

// Flags default to 8 and degree to 3. The stored 72, 73 and 74 counts are dropped, because the
// counts written are the sizes of the collected lists.
void EncodeSpline(RecordWriter& w) {
  TagSource& t = w.tags();
  BitWriter& d = w.data();
  const int64_t flags = t.Int(70, 8);
  const int64_t degree = t.Int(71, 3);
  t.Take(72);
  t.Take(73);
  t.Take(74);
  const double knot_tol = t.Real(42, 1e-10), ctrl_tol = t.Real(43, 1e-10);
  const double fit_tol = t.Real(44, 1e-10);
  std::vector<double> knots, weights;
  for (const Tag* x : t.TakeAll(40)) knots.push_back(x->real);
  for (const Tag* x : t.TakeAll(41)) weights.push_back(x->real);
  std::vector<Point3> ctrls, fits;
  while (t.Count(10) > 0) ctrls.push_back(t.P3(10));
  while (t.Count(11) > 0) fits.push_back(t.P3(11));
  const bool has_t1 = t.Peek(12) != nullptr, has_t2 = t.Peek(13) != nullptr;
  const Point3 t1 = t.P3(12), t2 = t.P3(13);
  // Only fit points and no control points give scenario 2; every other case, empty included, gives
  // 1.
  const int scenario = ctrls.empty() && !fits.empty() ? 2 : 1;
  d.BL(scenario);
  // From R2013 two more longs follow: 1 for the fit-point form, then 0.
  if (w.AtLeast(R::kR2013)) {
    d.BL(scenario == 2 ? 1 : 0);
    d.BL(0);
  }
  d.BL(static_cast<int32_t>(degree));
  if (scenario == 2) {
    d.BD(fit_tol);
    d.BD3(has_t1 ? t1 : Point3{});
    d.BD3(has_t2 ? t2 : Point3{});
    d.BL(static_cast<int32_t>(fits.size()));
    for (const Point3& p : fits) d.BD3(p);
    return;
  }
  // Weights are used only when there is one per control point; the rational bit is also set by
  // flag bit 4.
  const bool weighted = !weights.empty() && weights.size() == ctrls.size();
  d.B((flags & 4) || weighted);
  d.B(flags & 1);
  d.B(flags & 2);
  d.BD(knot_tol);
  d.BD(ctrl_tol);
  d.BL(static_cast<int32_t>(knots.size()));
  d.BL(static_cast<int32_t>(ctrls.size()));
  d.B(weighted);
  for (double k : knots) d.BD(k);
  for (size_t i = 0; i < ctrls.size(); ++i) {
    d.BD3(ctrls[i]);
    if (weighted) d.BD(weights[i]);
  }
}

}  // namespace vz::engine::dwg::write
