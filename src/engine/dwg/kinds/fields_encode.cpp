// Writing a record of a described kind by walking the field descriptions the reader walks.
#include "dwg/kinds/fields_encode.h"

#include <map>
#include <string>
#include <utility>

#include "dwg/kinds/hook_codecs.h"
#include "dwg/kinds/hook_writer.h"
#include "dwg/kinds/kind_codecs.h"

namespace vz::engine::dwg::write {

using model::Tag;
using R = DwgRelease;

namespace {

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

}  // namespace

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

void EncodeFields(RecordWriter& w, const DwgKindFields& kind) {
  TagSource& t = w.tags();
  BitWriter& d = w.data();
  HookState s;
  const std::string_view type = w.object().type;
  for (size_t i = 0; i < kind.fields.size(); ++i) {
    const DwgField& f = kind.fields[i];
    if (!Holds(f, w.ctx().release)) continue;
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
        d.RC(static_cast<uint8_t>(f.code ? t.Int(f.code, f.mask) : f.mask));
        break;
      case Bits::kNotB:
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
      case Bits::kConstInt:
      case Bits::kConstReal:
      case Bits::kFlagSet:
      case Bits::kMarker:
        break;
      case Bits::kOrigin:
        t.P3(f.code);
        break;
      case Bits::kElevation:
        d.BD(f.code ? t.P3(f.code).z : 0.0);
        break;
      case Bits::kTRaw:
        d.T(f.code ? t.Text(f.code) : std::string());
        break;
      case Bits::kTV:
      case Bits::kTVNonEmpty:
        w.Text(f.code ? t.Text(f.code) : std::string());
        break;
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
        w.Ref(kHardPointer, w.ctx().Writes(h) ? h : 0);
        break;
      }
      case Bits::kName:
        w.Ref(kHardPointer, NameRef(w, f.code, t.Text(f.code)));
        break;
      case Bits::kHook:
        if (auto encode = CodecOf(f.hook).encode) {
          HookWriter hw{w, s, kind, i};
          encode(hw, f);
        }
        break;
    }
  }
}

bool HasHandEncoder(std::string_view type) {
  const HandKind* k = FindHandKind(type);
  return k && k->encode;
}

bool EncodeByHand(RecordWriter& w, std::string_view type) {
  const HandKind* k = FindHandKind(type);
  if (!k || !k->encode) return false;
  k->encode(w);
  return true;
}

}  // namespace vz::engine::dwg::write
