// Reading a record of a described kind by walking its field descriptions (kind_fields.h),
// and putting the tags into the kind's DXF order.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/dwg/book_colour_name.h"
#include "engine/dwg/kind_values.h"
#include "engine/dwg/kinds/hook_codecs.h"
#include "engine/dwg/kinds/tag_builder.h"

namespace vz::engine::dwg {

using model::Tag;

namespace {

// Puts the tags the fields of a kind produced (from `first`, one run of tags per field) into
// the kind's DXF order, keeping the name references on their tags.
void ToDxfOrder(TagBuilder& o, const DwgKindFields& kind, const std::vector<size_t>& starts) {
  // One field's run of tags, [begin, end), with the rank it sorts by: one past the DXF order entry
  // its code took, or the rank of the field before it when it took none.
  struct Run {
    size_t rank, begin, end;
  };
  auto& tags = o.d().object.tags;
  std::vector<Run> runs;
  // Per entry, the fields that took it: fields of releases apart share one.
  std::vector<std::vector<const DwgField*>> takers(kind.dxf_order.size());
  // Entry k is free for f unless a field that already took it has a release range overlapping f's.
  // So two fields with one code, held in releases apart, share one entry, while overlapping ones
  // move on to a later entry of the same code.
  auto free_for = [&](size_t k, const DwgField& f) {
    for (const DwgField* t : takers[k])
      if (AtLeast(t->last, f.first) && AtLeast(f.last, t->first)) return false;
    return true;
  };
  // The rank carries over between fields. A field with code 0, or with no free entry, keeps the
  // last rank found and so sorts right after the field before it. For example, fields taking
  // entries 2, none and 0 get ranks 3, 3 and 1, and end up ordered third, first, second.
  size_t rank = 0;
  for (size_t i = 0; i < starts.size(); ++i) {
    const DwgField& f = kind.fields[i];
    for (size_t k = 0; k < kind.dxf_order.size() && f.code; ++k)
      if (f.code == kind.dxf_order[k] && free_for(k, f)) {
        takers[k].push_back(&f);
        rank = k + 1;
        break;
      }
    // A run ends where the next field's tags start, and the last one at the end of the tags. A
    // field that wrote no tags adds no run, but if it matched an entry it still sets the rank.
    size_t end = i + 1 < starts.size() ? starts[i + 1] : tags.size();
    if (end > starts[i]) runs.push_back({rank, starts[i], end});
  }
  // Tags written before the first field stay in front, in place.
  const size_t first = starts.empty() ? tags.size() : starts.front();
  // The sort is stable, so runs of equal rank keep the order they were read in.
  std::stable_sort(runs.begin(), runs.end(),
                   [](const Run& a, const Run& b) { return a.rank < b.rank; });
  std::vector<Tag> ordered(tags.begin(), tags.begin() + static_cast<ptrdiff_t>(first));
  // Maps each moved tag's old index to its new one, so the name references below follow their
  // tags.
  std::vector<size_t> moved(tags.size());
  for (const Run& run : runs)
    for (size_t t = run.begin; t < run.end; ++t) {
      moved[t] = ordered.size();
      ordered.push_back(std::move(tags[t]));
    }
  tags = std::move(ordered);
  // References before `first` point at tags that did not move.
  for (auto& ref : o.d().name_refs)
    if (ref.first >= first) ref.first = moved[ref.first];
}

}  // namespace

// Reads the fields of a described kind in order, each into the tag of its group code.
void WalkFields(TagBuilder& o, const DwgKindFields& kind) {
  BitReader& in = o.in();
  // Degrees per radian as one factor, used by the angle kinds; rotations compute theirs
  // differently below.
  constexpr double kDeg = 180.0 / 3.14159265358979323846;
  std::vector<size_t> starts;  // per field, where its tags begin (for a DXF order)
  for (const DwgField& f : kind.fields) {
    // Pushed before the checks below, so starts[i] always belongs to kind.fields[i], even for a
    // field the release lacks; ToDxfOrder indexes kind.fields by that position.
    if (!kind.dxf_order.empty()) starts.push_back(o.d().object.tags.size());
    // A field the release does not hold reads no bits. Once the reader fails or the record is
    // marked unsupported, every later field is skipped too, though its start is still recorded.
    if (!Holds(f, o.r().release()) || !o.r().ok() || o.d().unsupported) continue;
    switch (f.bits) {
      case Bits::kRCNonZero: {
        int v = in.RC();
        if (f.code && v) o.Int(f.code, v);
        break;
      }
      case Bits::kRCZeroAs: {
        // A stored 0 stands for the value in f.mask: with a mask of 5, a read 0 gives 5 and a read
        // 3 gives 3.
        int v = in.RC();
        if (f.code) o.Int(f.code, v ? v : f.mask);
        break;
      }
      case Bits::kB:
      case Bits::kBS:
      case Bits::kBL:
      case Bits::kRC: {
        int64_t v = f.bits == Bits::kB    ? in.B()
                    : f.bits == Bits::kBS ? in.BS()
                    : f.bits == Bits::kBL ? in.BL()
                                          : in.RC();
        // A field with code 0 still consumes its bits, keeping later fields aligned, but gives no
        // tag.
        if (f.code) o.Int(f.code, v);
        break;
      }
      case Bits::kNotB: {
        int v = in.B();
        // The bit is stored inverted: bit 1 gives tag value 0, and bit 0 gives 1.
        if (f.code) o.Int(f.code, v ? 0 : 1);
        break;
      }
      case Bits::kBSNonZero: {
        int v = in.BS();
        if (f.code && v) o.Int(f.code, v);
        break;
      }
      case Bits::kBDNonZero: {
        double v = in.BD();
        if (f.code && v != 0.0) o.Real(f.code, v);
        break;
      }
      case Bits::kConstInt:
        // Reads no bits; the tag takes the value held in f.mask.
        o.Int(f.code, f.mask);
        break;
      case Bits::kOrigin:
        o.P3(f.code, {0, 0, 0});
        break;
      case Bits::kElevation: {
        double z = in.BD();
        // Only z is stored; x and y come out as 0.
        if (f.code) o.P3(f.code, {0, 0, z});
        break;
      }
      case Bits::kAngleNonZero:
      case Bits::kRotation: {
        double v = in.BD();
        // Both kinds leave out a zero angle; kAngle below keeps it.
        if (!f.code || v == 0.0) break;
        // Product, then division (not one factor 180/pi): the last bit differs otherwise.
        o.Real(f.code, f.bits == Bits::kRotation ? v * 180.0 / 3.14159265358979323846 : v * kDeg);
        break;
      }
      case Bits::kTRaw: {
        std::string v = in.T(0);
        if (f.code) o.Str(f.code, std::move(v));
        break;
      }
      case Bits::kTVNonEmpty: {
        std::string v = o.TV();
        if (f.code && !v.empty()) o.Str(f.code, std::move(v));
        break;
      }
      case Bits::kRD2AtElevation:
      case Bits::kRD2AtElevationNonZero: {
        Point2 p = in.RD2();
        // The file holds x and y only, and z comes from the builder's elevation. The NonZero kind
        // drops a point at (0,0); the plain one keeps it.
        if (f.code && (f.bits == Bits::kRD2AtElevation || p.x != 0.0 || p.y != 0.0))
          o.P3(f.code, {p.x, p.y, o.elevation});
        break;
      }
      case Bits::kConstReal:
        o.Real(f.code, f.mask);
        break;
      case Bits::kBD:
      case Bits::kAngle: {
        double v = in.BD();
        if (f.code) o.Real(f.code, f.bits == Bits::kAngle ? v * kDeg : v);
        break;
      }
      case Bits::kTV: {
        std::string v = o.TV();
        if (f.code) o.Str(f.code, std::move(v));
        break;
      }
      case Bits::kBT: {
        double t = o.BT();
        if (f.code && t != 0.0) o.Real(f.code, t);
        break;
      }
      case Bits::kBE:
      case Bits::kBD3Normal: {
        Point3 e = f.bits == Bits::kBE ? o.BE() : in.BD3();
        // Left out when it equals the default normal (0,0,1).
        if (f.code && (e.x != 0.0 || e.y != 0.0 || e.z != 1.0)) o.P3(f.code, e);
        break;
      }
      case Bits::kRD2: {
        Point2 p = in.RD2();
        if (f.code) o.P2(f.code, p);
        break;
      }
      case Bits::kBD2Pair: {
        Point2 p = in.BD2();
        if (f.code) {
          // Two codes side by side: with code 43, x goes under 43 and y under 44.
          o.Real(f.code, p.x);
          o.Real(f.code + 1, p.y);
        }
        break;
      }
      case Bits::kBD3: {
        Point3 p = in.BD3();
        if (f.code) o.P3(f.code, p);
        break;
      }
      case Bits::kCmc: {
        int index = in.BS();
        // Before R2004 a colour is its index only.
        uint32_t rgb = o.AtLeast(Release::R2004) ? static_cast<uint32_t>(in.BL())
                                                     : CmcValueOfIndex(index);
        int names = o.AtLeast(Release::R2004) ? in.RC() : 0;
        BookColourName book;
        if (names & 1) book.name = o.TV();
        if (names & 2) book.book = o.TV();
        // A colour word whose top byte is 0xC3 carries its index in the low byte, which replaces
        // the BS index; an index of 0 gives no tag.
        if ((rgb >> 24) == 0xC3) index = static_cast<int>(rgb & 0xFF);
        if (f.code && index) o.Int(f.code, index);
        // A true colour goes with the index code's true colour code (63 -> 421), a colour
        // book's name with its name code (62 -> 430).
        const bool colour = f.code == 62 || f.code == 63;
        if (colour && (rgb >> 24) == 0xC2) o.Int(f.code + 358, rgb & 0xFFFFFF);
        if (colour && !book.empty()) o.Str(f.code + 368, JoinBookColour(book));
        break;
      }
      case Bits::kCmcRaw: {
        // The whole colour word goes out as one integer tag. Book and colour names are read only
        // to keep the bits aligned, and before R2004 the word is derived from the index.
        int64_t value = 0;
        if (o.AtLeast(Release::R2004)) {
          in.BS();
          value = static_cast<int32_t>(in.BL());
          int names = in.RC();
          if (names & 1) o.TV();
          if (names & 2) o.TV();
        } else {
          value = static_cast<int32_t>(CmcValueOfIndex(in.BS()));
        }
        if (f.code) o.Int(f.code, value);
        break;
      }
      case Bits::kShapeNumber: {
        int v = in.BS();
        if (f.code) o.Str(f.code, std::to_string(v));
        break;
      }
      case Bits::kPoints2: {
        int64_t n = in.BL();
        // Each RD2 takes 128 bits, so a count above what is left fails the reader instead of
        // looping: with 1000 bits left, at most 7 points pass.
        if (n < 0 || static_cast<uint64_t>(n) > in.bits_left() / 128) {
          in.Fail("point count out of range");
          break;
        }
        for (int64_t i = 0; i < n && o.r().ok(); ++i) {
          Point2 p = in.RD2();
          if (f.code) o.P2(f.code, p);
        }
        break;
      }
      case Bits::kCountedRD2BS: {
        // The BS count goes under f.code and each point under the code held in f.mask, bounded as
        // above.
        const int n = in.BS();
        if (n < 0 || static_cast<uint64_t>(n) > in.bits_left() / 128) {
          in.Fail("point count out of range");
          break;
        }
        if (f.code) o.Int(f.code, n);
        for (int i = 0; i < n && o.r().ok(); ++i) {
          Point2 p = in.RD2();
          if (f.mask) o.P2(f.mask, p);
        }
        break;
      }
      case Bits::kBDWhenSet: {
        const auto& tags = o.d().object.tags;
        // Here f.mask holds a flag's group code. The BD is stored only when the latest tag of that
        // code exists and is nonzero; otherwise no bits are read.
        auto flag = std::find_if(tags.rbegin(), tags.rend(),
                                 [&](const Tag& t) { return t.code == f.mask; });
        if (flag == tags.rend() || flag->integer == 0) break;
        double v = in.BD();
        if (f.code) o.Real(f.code, v);
        break;
      }
      case Bits::kCountedBD3:
      case Bits::kCountedBL:
      case Bits::kCountedBLPairs:
      case Bits::kCountedBD: {
        const int64_t n = in.BL();
        // Pairs double the items, so a count of 3 reads 6 BLs. The count goes under f.code and the
        // items under the code in f.mask.
        const int64_t items = f.bits == Bits::kCountedBLPairs ? 2 * n : n;
        // Each item takes 2 bits at least (a BL or BD of its short form).
        if (n < 0 || static_cast<uint64_t>(items) > in.bits_left() / 2) {
          in.Fail("count out of range");
          break;
        }
        if (f.code) o.Int(f.code, n);
        for (int64_t i = 0; i < items && o.r().ok(); ++i) {
          if (f.bits == Bits::kCountedBD3) {
            Point3 p = in.BD3();
            if (f.mask) o.P3(f.mask, p);
          } else if (f.bits == Bits::kCountedBD) {
            double v = in.BD();
            if (f.mask) o.Real(f.mask, v);
          } else {
            int64_t v = in.BL();
            if (f.mask) o.Int(f.mask, v);
          }
        }
        break;
      }
      case Bits::kFlagBit:
      case Bits::kFlagSet:
      case Bits::kFlagRC: {
        // kFlagSet reads no bits and always sets. kFlagBit needs a set bit, and kFlagRC a set low
        // bit in its RC. f.mask is then ORed into the latest tag of f.code; if there is no such
        // tag, nothing changes.
        if (f.bits == Bits::kFlagBit && !in.B()) break;
        if (f.bits == Bits::kFlagRC && !(in.RC() & 1)) break;
        auto& tags = o.d().object.tags;
        for (auto t = tags.rbegin(); t != tags.rend(); ++t)
          if (t->code == f.code) {
            t->integer |= f.mask;
            break;
          }
        break;
      }
      case Bits::kHandle:
      case Bits::kHandleKept: {
        uint64_t h = o.r().Handle();
        // A null handle gives no tag, except under kHandleKept, which keeps it.
        if (f.code && (h || f.bits == Bits::kHandleKept)) o.Handle(f.code, h);
        break;
      }
      case Bits::kName: {
        uint64_t h = o.r().Handle();
        if (f.code) o.NameOf(f.code, h);
        break;
      }
      case Bits::kMarker:
        o.Marker(f.text);
        break;
      case Bits::kHook:
        // A hook without a decoder reads nothing.
        if (auto decode = CodecOf(f.hook).decode) decode(o, f);
        break;
    }
  }
  // Only kinds with a DXF order are reordered, matching the starts pushed above.
  if (!kind.dxf_order.empty()) ToDxfOrder(o, kind, starts);
}

}  // namespace vz::engine::dwg
