// Writing a record of a described kind by walking the field descriptions the reader walks.
#include "engine/dwg/kinds/fields_encode.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/dwg/kind_values.h"
#include "engine/dwg/kinds/hook_codecs.h"
#include "engine/dwg/kinds/hook_writer.h"
#include "engine/dwg/kinds/kind_codecs.h"
#include "engine/dwg/write/colour_encoding.h"
#include "engine/model/dimstyle_defaults.h"

namespace vz::engine::dwg::write {

using model::Tag;
using R = Release;

namespace {

// Values a field takes when the record has no tag for it, where 0 would be wrong; a dimension
// style's fields take the defaults of the dimension variables.
double Fallback(std::string_view kind, int code) {
  // A dimension style takes the default of the dimension variable with that code, real or integer
  // converted to double; a code with no default gives 0.
  if (kind == "DIMSTYLE") {
    const std::optional<Tag> d = model::DimStyleDefault(code);
    return !d ? 0.0 : d->type() == model::ValueType::Real ? d->real : static_cast<double>(d->integer);
  }
  // Built once. A pair not listed gives 0; for example ELLIPSE 42 gives 2*kPi and LAYER 62 gives
  // 7.
  static const std::map<std::pair<std::string_view, int>, double> values = {
      {{"MTEXT", 44}, 1.0},     {{"MTEXT", 73}, 1.0},      {{"MTEXT", 71}, 1.0},
      {{"VPORT", 41}, 1.0},     {{"VPORT", 40}, 1.0},      {{"VIEW", 40}, 1.0},
      {{"VIEW", 41}, 1.0},      {{"STYLE", 41}, 1.0},      {{"LAYOUT", 142}, 1.0},
      {{"LAYOUT", 143}, 1.0},   {{"LAYOUT", 147}, 1.0},    {{"VIEWPORT", 41}, 1.0},
      {{"VIEWPORT", 40}, 1.0},  {{"VIEWPORT", 45}, 1.0},   {{"ELLIPSE", 41}, 1.0},
      {{"ELLIPSE", 42}, 2 * kPi}, {{"LEADER", 40}, 1.0},   {{"LEADER", 41}, 1.0},
      {{"DIMENSION", 41}, 1.0}, {{"DIMENSION", 71}, 5.0},  {{"DIMENSION", 72}, 1.0},
      {{"IMAGE", 70}, 7.0},     {{"IMAGE", 282}, 50.0},
      {{"IMAGE", 281}, 50.0},   {{"LAYER", 62}, 7.0},
  };
  auto it = values.find({kind, code});
  return it == values.end() ? 0.0 : it->second;
}

}  // namespace

uint64_t NameRef(RecordWriter& w, int code, const std::string& name) {
  const WriteContext& c = w.ctx();
  // Resolves a name tag to its table record's handle. An empty layer becomes "0", an empty text or
  // dimension style becomes "Standard", and an empty linetype gives no reference (0). Codes not
  // listed give 0.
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
  // One hook state for the whole record, passed to every hook field written in this call.
  HookState s;
  const std::string_view type = w.object().type;
  for (size_t i = 0; i < kind.fields.size(); ++i) {
    const DwgField& f = kind.fields[i];
    // Skipped under the same test the reader uses, so the bits written line up with the bits read.
    if (!Holds(f, w.ctx().release)) continue;
    const double fallback = f.code ? Fallback(type, f.code) : 0.0;
    switch (f.bits) {
      case Bits::kB:
      case Bits::kBS:
      case Bits::kBL:
      case Bits::kRC:
      case Bits::kRCNonZero:
      case Bits::kBSNonZero: {
        // A missing tag takes the fallback, truncated to an integer. A code 0 field writes 0 in
        // its bit width, filling the bits the reader reads and drops.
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
        // A missing tag writes f.mask itself, which reads back as f.mask.
        d.RC(static_cast<uint8_t>(f.code ? t.Int(f.code, f.mask) : f.mask));
        break;
      case Bits::kNotB:
        // Inverted as in the reader: a missing or 0 tag writes bit 1.
        d.B(f.code ? t.Int(f.code, 0) == 0 : true);
        break;
      case Bits::kBDNonZero:
      case Bits::kBD:
        d.BD(f.code ? t.Real(f.code, fallback) : fallback);
        break;
      case Bits::kAngle:
      case Bits::kAngleNonZero:
      case Bits::kRotation:
        // Tags hold degrees and the file holds radians. Rotations convert with their own function;
        // the other angle kinds use Radians.
        d.BD(!f.code                      ? 0.0
             : f.bits == Bits::kRotation ? RotationRadians(t.Real(f.code, fallback))
                                         : Radians(t.Real(f.code, fallback)));
        break;
      case Bits::kMarker:
        if (!f.text.empty()) t.EnterPart(f.text);
        break;
      case Bits::kConstInt:
      case Bits::kConstReal:
      // The reader reads no bits for these, so nothing is written.
      case Bits::kFlagSet:
        break;
      case Bits::kOrigin:
        t.P3(f.code);
        break;
      case Bits::kElevation:
        // Only z is stored, as in the reader.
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
        // Only x and y are written; the z that the reader takes from the elevation is dropped.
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
        d.BT(f.code ? t.Real(f.code, 0) : 0.0, w.AtLeast(R::R2000));
        break;
      case Bits::kBE:
        // A missing normal writes the default (0,0,1), which the reader leaves out.
        d.BE(f.code ? t.P3(f.code, {0, 0, 1}) : Point3{0, 0, 1}, w.AtLeast(R::R2000));
        break;
      case Bits::kBD3Normal:
        d.BD3(f.code ? t.P3(f.code, {0, 0, 1}) : Point3{0, 0, 1});
        break;
      case Bits::kCmc: {
        const int64_t index = f.code ? t.Int(f.code, 0) : 0;
        const bool colour = f.code == 62 || f.code == 63;
        // The true colour tag (code+358) and book name tag (code+368) are taken here along with
        // their colour, just as the reader emits them: 62 pairs with 420 and 430.
        const Tag* rgb = colour ? t.Take(f.code + 358) : nullptr;
        const Tag* book = colour ? t.Take(f.code + 368) : nullptr;
        WriteCmcNamed(w, static_cast<int>(index),
                      rgb ? std::optional<uint32_t>(static_cast<uint32_t>(rgb->AsInt())) : std::nullopt,
                      book ? std::string_view(book->text) : std::string_view());
        break;
      }
      case Bits::kCmcRaw: {
        const auto v =
            static_cast<uint32_t>(f.code ? t.Int(f.code, 0xC0000000LL) : 0xC0000000LL);
        d.BS(static_cast<int16_t>(IndexOfCmcValue(v)));
        if (w.AtLeast(R::R2004)) {
          d.BL(static_cast<int32_t>(v));
          d.RC(0);
        }
        break;
      }
      case Bits::kShapeNumber:
        d.BS(static_cast<int16_t>(f.code ? ShapeNumberOfName(t.Text(f.code)) : 0));
        break;
      case Bits::kPoints2: {
        std::vector<Point2> points;
        while (f.code && t.Count(f.code) > 0) points.push_back(t.P2(f.code));
        d.BL(static_cast<int32_t>(points.size()));
        for (const Point2& p : points) d.RD2(p);
        break;
      }
      case Bits::kCountedRD2BS: {
        // The count the record gives, bounded by the points it holds.
        int64_t n = f.code ? t.Int(f.code, 0) : 0;
        // For example, a count tag of 10 with 4 point tags writes 4 points; the BS also caps the
        // count at INT16_MAX.
        n = std::clamp<int64_t>(n, 0, std::min<int64_t>(static_cast<int64_t>(t.Count(f.mask)),
                                                        INT16_MAX));
        d.BS(static_cast<int16_t>(n));
        for (int64_t k = 0; k < n; ++k) d.RD2(t.P2(f.mask));
        break;
      }
      case Bits::kBDWhenSet:
        // Mirrors the reader: the BD is written only when the flag tag with code f.mask is
        // nonzero.
        if (t.Flags(f.mask) != 0) d.BD(f.code ? t.Real(f.code, 0) : 0.0);
        break;
      case Bits::kCountedBD3:
      case Bits::kCountedBL:
      case Bits::kCountedBLPairs:
      case Bits::kCountedBD: {
        // The count the record gives, bounded by the items it holds.
        const int per = f.bits == Bits::kCountedBLPairs ? 2 : 1;
        int64_t n = f.code ? t.Int(f.code, 0) : 0;
        // Pairs divide by 2: a count of 5 with 7 item tags writes 3 pairs, which is 6 BLs. A
        // negative count writes none.
        n = std::clamp<int64_t>(n, 0, static_cast<int64_t>(t.Count(f.mask)) / per);
        d.BL(static_cast<int32_t>(n));
        for (int64_t i = 0; i < n * per; ++i) {
          if (f.bits == Bits::kCountedBD3) d.BD3(t.P3(f.mask));
          else if (f.bits == Bits::kCountedBD) d.BD(t.Real(f.mask, 0));
          else d.BL(static_cast<int32_t>(t.Int(f.mask, 0)));
        }
        break;
      }
      case Bits::kFlagBit:
        // The bit is set when any bit of f.mask is set in the flag tag of f.code.
        d.B(t.Flags(f.code) & f.mask);
        break;
      case Bits::kFlagRC:
        d.RC((t.Flags(f.code) & f.mask) ? 1 : 0);
        break;
      case Bits::kHandle:
      case Bits::kHandleKept: {
        const uint64_t h = f.code ? model::ParseHandle(t.Text(f.code)) : 0;
        // A handle the writer does not write becomes a null reference, as does a missing tag.
        w.Ref(kHardPointer, w.ctx().Writes(h) ? h : 0);
        break;
      }
      case Bits::kName:
        w.Ref(kHardPointer, NameRef(w, f.code, t.Text(f.code)));
        break;
      case Bits::kHook:
        if (auto encode = CodecOf(f.hook).encode) {
          // The hook gets the kind and this field's index along with the shared state.
          HookWriter hw{w, s, kind, i};
          encode(hw, f);
        }
        break;
    }
  }
}

bool HasHandEncoder(std::string_view type) {
  // True only for a hand-written kind that has an encoder.
  const HandKind* k = FindHandKind(type);
  return k && k->encode;
}

bool EncodeByHand(RecordWriter& w, std::string_view type) {
  const HandKind* k = FindHandKind(type);
  // Returns false, writing nothing, when the kind has no hand encoder.
  if (!k || !k->encode) return false;
  k->encode(w);
  return true;
}

}  // namespace vz::engine::dwg::write
