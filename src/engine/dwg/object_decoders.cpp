#include "dwg/object_decoders.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <unordered_map>

#include "dwg/detail/byte_io.h"
#include "dwg/detail/section_parsers.h"
#include "dwg/kind_fields.h"
#include "dwg/text_codec.h"

namespace vz::engine::dwg {

using model::Tag;
using R = DwgRelease;

namespace {

// One dash of a linetype, kept from its data until its reference is read.
struct LtypeDash {
  double length, x, y, scale, rotation;
  int shape, flags;
};

// Builds the tags of one record while its fields are read.
class Out {
 public:
  Out(ObjectReader& r, DecodedObject& d) : r_(r), d_(d) {}
  ObjectReader& r() { return r_; }
  BitReader& in() { return r_.data(); }
  DecodedObject& d() { return d_; }
  void Marker(std::string_view m) { d_.object.tags.push_back(Tag::Text(100, std::string(m))); }
  void Str(int code, std::string v) { d_.object.tags.push_back(Tag::Text(code, std::move(v))); }
  void Real(int code, double v) { d_.object.tags.push_back(Tag::Real(code, v)); }
  void Int(int code, int64_t v) { d_.object.tags.push_back(Tag::Int(code, v)); }
  void Handle(int code, uint64_t h) { d_.object.tags.push_back(Tag::Handle(code, h)); }
  void NameOf(int code, uint64_t h) {
    d_.name_refs.emplace_back(d_.object.tags.size(), h);
    Str(code, "");
  }
  void P3(int code, const Point3& p) {
    Real(code, p.x);
    Real(code + 10, p.y);
    Real(code + 20, p.z);
  }
  void P2(int code, const Point2& p) {
    Real(code, p.x);
    Real(code + 10, p.y);
  }
  std::string TV() { return r_.TV(); }
  int64_t count = 0;  // a count read by one field for a later one (Hook::kCount)
  bool attribs = false;  // whether attributes follow (Hook::kHasAttribs)
  int valign = 0;        // the vertical alignment of a text (Hook::kTextData)
  double elevation = 0;  // of a dimension's points (Hook::kDimTextMid)
  // A linetype's dashes and string area (Hook::kLtypeDashes).
  std::vector<LtypeDash> dashes;
  std::vector<uint8_t> area;
  // A layer's state from its flags (Hook::kLayerFlags).
  bool layer_off = false, layer_plot = true;
  int layer_lineweight = -3;
  bool AtLeast(R rel) const { return r_.AtLeast(rel); }
  double BT() { return in().BT(AtLeast(R::kR2000)); }
  Point3 BE() { return in().BE(AtLeast(R::kR2000)); }
  void Thickness() {
    double t = BT();
    if (t != 0.0) Real(39, t);
  }
  void Extrusion() {
    Point3 e = BE();
    if (e.x != 0.0 || e.y != 0.0 || e.z != 1.0) P3(210, e);
  }

 private:
  ObjectReader& r_;
  DecodedObject& d_;
};

void Groups(Out& o) {
  const CommonData& c = o.d().common;
  if (!c.reactors.empty()) {
    o.Str(102, "{ACAD_REACTORS");
    for (uint64_t h : c.reactors) o.Handle(330, h);
    o.Str(102, "}");
  }
  if (c.xdictionary) {
    o.Str(102, "{ACAD_XDICTIONARY");
    o.Handle(360, c.xdictionary);
    o.Str(102, "}");
  }
}

void EntityTags(Out& o) {
  const CommonData& c = o.d().common;
  Groups(o);
  o.Marker("AcDbEntity");
  if (c.entity_mode == 1) o.Int(67, 1);
  o.NameOf(8, c.layer);
  if (c.linetype_flags == 1)
    o.Str(6, "ByBlock");
  else if (c.linetype_flags == 2)
    o.Str(6, "Continuous");
  else if (c.linetype_flags == 3 && c.linetype)
    o.NameOf(6, c.linetype);
  if (c.color != 256) o.Int(62, c.color);
  if (c.lineweight != -1) o.Int(370, c.lineweight);
  if (c.linetype_scale != 1.0) o.Real(48, c.linetype_scale);
  if (c.invisible & 1) o.Int(60, 1);
  if (c.true_color >= 0) o.Int(420, c.true_color);
  if (c.transparency >= 0 && (c.transparency >> 24) == 3) o.Int(440, c.transparency);
}

// Name, flags and xref index of every table record; returns the DXF flags so far.
int TableRecordStart(Out& o, std::string_view marker) {
  Groups(o);
  o.Marker("AcDbSymbolTableRecord");
  o.Marker(marker);
  std::string name = o.TV();
  int flags = o.in().B() ? 64 : 0;
  // R2007 and later files hold no xref index here (checked against the corpus).
  if (!o.AtLeast(R::kR2007)) o.in().BS();  // xref index + 1
  if (o.in().B()) flags |= 16;
  o.Str(2, name);
  return flags;
}

// ---- entities ----------------------------------------------------------------------------

// The fields TEXT, ATTRIB and ATTDEF share.
void TextData(Out& o) {
  o.Marker("AcDbText");
  BitReader& in = o.in();
  double elevation = 0, oblique = 0, rotation = 0, height = 0, width = 1;
  Point2 ins, align;
  Point3 extrusion{0, 0, 1};
  double thickness = 0;
  std::string text;
  int generation = 0, halign = 0, valign = 0;
  if (o.AtLeast(R::kR2000)) {
    uint8_t f = in.RC();
    if (!(f & 1)) elevation = in.RD();
    ins = in.RD2();
    align = ins;
    if (!(f & 2)) {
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
  constexpr double kDeg = 180.0 / 3.14159265358979323846;
  if (thickness != 0.0) o.Real(39, thickness);
  o.P3(10, {ins.x, ins.y, elevation});
  o.Real(40, height);
  o.Str(1, text);
  if (rotation != 0.0) o.Real(50, rotation * kDeg);
  if (width != 1.0) o.Real(41, width);
  if (oblique != 0.0) o.Real(51, oblique * kDeg);
  o.NameOf(7, 0);  // the style handle comes last, in the handle stream
  if (generation) o.Int(71, generation);
  if (halign) o.Int(72, halign);
  if (halign || valign) o.P3(11, {align.x, align.y, elevation});
  if (extrusion.x != 0.0 || extrusion.y != 0.0 || extrusion.z != 1.0) o.P3(210, extrusion);
  o.valign = valign;  // placed by the kind
}

// Points the pending style reference of TextData at the handle now read.
void TextStyle(Out& o) {
  uint64_t style = o.r().Handle();
  for (auto& ref : o.d().name_refs)
    if (o.d().object.tags[ref.first].code == 7 && ref.second == 0) ref.second = style;
}

void LwPolyline(Out& o) {
  BitReader& in = o.in();
  o.Marker("AcDbPolyline");
  int flag = in.BS();
  double const_width = 0, elevation = 0, thickness = 0;
  Point3 normal{0, 0, 1};
  if (flag & 4) const_width = in.BD();
  if (flag & 8) elevation = in.BD();
  if (flag & 2) thickness = in.BD();
  if (flag & 1) normal = in.BD3();
  int points = in.BL();
  int bulges = (flag & 16) ? in.BL() : 0;
  int ids = (o.AtLeast(R::kR2010) && (flag & 1024)) ? in.BL() : 0;
  int widths = (flag & 32) ? in.BL() : 0;
  // Each count is bounded by the bits left: a point takes at least two bits.
  uint64_t left = in.bits_left();
  for (int n : {points, bulges, ids, widths})
    if (n < 0 || static_cast<uint64_t>(n) > left) in.Fail("vertex count out of range");
  if (in.failed()) return;
  std::vector<Point2> pts(static_cast<size_t>(points));
  for (size_t i = 0; i < pts.size(); ++i) {
    if (o.AtLeast(R::kR2000) && i > 0) {
      pts[i].x = in.DD(pts[i - 1].x);
      pts[i].y = in.DD(pts[i - 1].y);
    } else {
      pts[i] = in.RD2();
    }
  }
  std::vector<double> bulge(static_cast<size_t>(bulges));
  for (auto& b : bulge) b = in.BD();
  for (int i = 0; i < ids; ++i) in.BL();
  std::vector<std::pair<double, double>> width(static_cast<size_t>(widths));
  for (auto& w : width) {
    w.first = in.BD();
    w.second = in.BD();
  }
  o.Int(90, points);
  o.Int(70, ((flag & 512) ? 1 : 0) | ((flag & 256) ? 128 : 0));
  if (flag & 4) o.Real(43, const_width);
  if (elevation != 0.0) o.Real(38, elevation);
  if (thickness != 0.0) o.Real(39, thickness);
  for (size_t i = 0; i < pts.size(); ++i) {
    o.P2(10, pts[i]);
    if (i < width.size()) {
      o.Real(40, width[i].first);
      o.Real(41, width[i].second);
    }
    if (i < bulge.size() && bulge[i] != 0.0) o.Real(42, bulge[i]);
  }
  if (normal.x != 0.0 || normal.y != 0.0 || normal.z != 1.0) o.P3(210, normal);
}

// The vertex and end handles of a POLYLINE of any kind.
void OwnedVertices(Out& o, int owned) {
  if (o.AtLeast(R::kR2004)) {
    if (owned < 0 || static_cast<uint64_t>(owned) > o.in().bits_left() + 100000)
      o.in().Fail("vertex count out of range");
    for (int i = 0; i < owned && o.r().ok(); ++i) o.d().owned.push_back(o.r().Handle());
  } else {
    o.d().first_entity = o.r().Handle();
    o.d().last_entity = o.r().Handle();
  }
  o.r().Handle();  // SEQEND
}

// A count read from the data, bounded by the bits left (each item takes at least `bits`).
int Count(BitReader& in, int n, unsigned bits) {
  if (n < 0 || static_cast<uint64_t>(n) * bits > in.bits_left()) {
    in.Fail("count out of range");
    return 0;
  }
  return n;
}

void Spline(Out& o) {
  BitReader& in = o.in();
  o.Marker("AcDbSpline");
  int scenario = in.BL();
  if (o.AtLeast(R::kR2013)) {
    // The flags say how the spline was made; fit data follow when it was made from them.
    if (in.BL() & 1) scenario = 2;
    in.BL();  // knot parameter
  }
  int degree = in.BL();
  int flags = 8;  // planar
  double fit_tol = 0, knot_tol = 0, ctrl_tol = 0;
  Point3 t1, t2;
  int fits = 0, knots = 0, ctrls = 0;
  bool weighted = false;
  if (scenario == 2) {
    fit_tol = in.BD();
    t1 = in.BD3();
    t2 = in.BD3();
    fits = Count(in, in.BL(), 6);
  } else if (scenario == 1) {
    if (in.B()) flags |= 4;
    if (in.B()) flags |= 1;
    if (in.B()) flags |= 2;
    knot_tol = in.BD();
    ctrl_tol = in.BD();
    knots = Count(in, in.BL(), 2);
    ctrls = Count(in, in.BL(), 6);
    weighted = in.B();
  } else {
    in.Fail("unknown spline scenario");
    return;
  }
  o.Int(70, flags);
  o.Int(71, degree);
  o.Int(72, knots);
  o.Int(73, ctrls);
  o.Int(74, fits);
  o.Real(42, knot_tol);
  o.Real(43, ctrl_tol);
  if (scenario == 2) {
    o.Real(44, fit_tol);
    if (t1.x != 0.0 || t1.y != 0.0 || t1.z != 0.0) o.P3(12, t1);
    if (t2.x != 0.0 || t2.y != 0.0 || t2.z != 0.0) o.P3(13, t2);
  }
  for (int i = 0; i < knots && in.ok(); ++i) o.Real(40, in.BD());
  std::vector<double> weights;
  for (int i = 0; i < ctrls && in.ok(); ++i) {
    o.P3(10, in.BD3());
    if (weighted) weights.push_back(in.BD());
  }
  for (double w : weights) o.Real(41, w);
  for (int i = 0; i < fits && in.ok(); ++i) o.P3(11, in.BD3());
}

// IMAGE and WIPEOUT share their fields.
void Hatch(Out& o) {
  BitReader& in = o.in();
  o.Marker("AcDbHatch");
  std::vector<Tag> gradient;
  if (o.AtLeast(R::kR2004)) {
    int is_gradient = in.BL();
    int reserved = in.BL();
    double angle = in.BD(), shift = in.BD();
    int single = in.BL();
    double tint = in.BD();
    int n = Count(in, in.BL(), 8);
    gradient = {Tag::Int(450, is_gradient),
                Tag::Int(451, reserved),
                Tag::Real(460, angle),
                Tag::Real(461, shift),
                Tag::Int(452, single),
                Tag::Real(462, tint),
                Tag::Int(453, n)};
    for (int i = 0; i < n && in.ok(); ++i) {
      double value = in.BD();
      in.BS();
      uint32_t rgb = static_cast<uint32_t>(in.BL());
      in.RC();
      gradient.push_back(Tag::Real(463, value));
      gradient.push_back(Tag::Int(63, 5));
      gradient.push_back(Tag::Int(421, rgb & 0xFFFFFF));
    }
    std::string name = o.TV();
    gradient.push_back(Tag::Text(470, name));
  }
  double z = in.BD();
  Point3 e = in.BD3();
  std::string name = o.TV();
  bool solid = in.B(), associative = in.B();
  int paths = Count(in, in.BL(), 4);
  o.P3(10, {0, 0, z});
  o.P3(210, e);
  o.Str(2, name);
  o.Int(70, solid);
  o.Int(71, associative);
  o.Int(91, paths);
  bool pixel = false;
  std::vector<size_t> handle_counts;
  for (int p = 0; p < paths && in.ok(); ++p) {
    int flag = in.BL();
    if (flag & 4) pixel = true;
    o.Int(92, flag);
    if (!(flag & 2)) {
      int edges = Count(in, in.BL(), 8);
      o.Int(93, edges);
      for (int k = 0; k < edges && in.ok(); ++k) {
        int type = in.RC();
        o.Int(72, type);
        if (type == 1) {
          o.P2(10, in.RD2());
          o.P2(11, in.RD2());
        } else if (type == 2 || type == 3) {
          o.P2(10, in.RD2());
          if (type == 3) o.P2(11, in.RD2());
          o.Real(40, in.BD());
          constexpr double kDeg = 180.0 / 3.14159265358979323846;
          o.Real(50, in.BD() * kDeg);
          o.Real(51, in.BD() * kDeg);
          o.Int(73, in.B());
        } else if (type == 4) {
          int degree = in.BL();
          bool rational = in.B(), periodic = in.B();
          int knots = Count(in, in.BL(), 2), ctrls = Count(in, in.BL(), 128);
          o.Int(94, degree);
          o.Int(73, rational);
          o.Int(74, periodic);
          o.Int(95, knots);
          o.Int(96, ctrls);
          for (int i = 0; i < knots && in.ok(); ++i) o.Real(40, in.BD());
          for (int i = 0; i < ctrls && in.ok(); ++i) {
            o.P2(10, in.RD2());
            if (rational) o.Real(42, in.BD());
          }
          if (o.AtLeast(R::kR2010)) {
            int fits = Count(in, in.BL(), 128);
            o.Int(97, fits);
            for (int i = 0; i < fits && in.ok(); ++i) o.P2(11, in.RD2());
            if (fits) {
              o.P2(12, in.RD2());
              o.P2(13, in.RD2());
            }
          }
        } else {
          in.Fail("unknown hatch edge type");
        }
      }
    } else {
      bool bulges = in.B(), closed = in.B();
      int n = Count(in, in.BL(), 128);
      o.Int(72, bulges);
      o.Int(73, closed);
      o.Int(93, n);
      for (int i = 0; i < n && in.ok(); ++i) {
        o.P2(10, in.RD2());
        if (bulges) o.Real(42, in.BD());
      }
    }
    int handles = Count(in, in.BL(), 0);
    o.Int(97, handles);
    for (int i = 0; i < handles && o.r().ok(); ++i) o.Handle(330, o.r().Handle());
  }
  o.Int(75, in.BS());
  o.Int(76, in.BS());
  if (!solid) {
    constexpr double kDeg = 180.0 / 3.14159265358979323846;
    o.Real(52, in.BD() * kDeg);
    o.Real(41, in.BD());
    o.Int(77, in.B());
    int lines = Count(in, static_cast<uint16_t>(in.BS()), 8);
    o.Int(78, lines);
    for (int i = 0; i < lines && in.ok(); ++i) {
      o.Real(53, in.BD() * kDeg);
      Point2 base = in.BD2(), offset = in.BD2();
      o.Real(43, base.x);
      o.Real(44, base.y);
      o.Real(45, offset.x);
      o.Real(46, offset.y);
      int dashes = Count(in, static_cast<uint16_t>(in.BS()), 2);
      o.Int(79, dashes);
      for (int d = 0; d < dashes && in.ok(); ++d) o.Real(49, in.BD());
    }
  }
  if (pixel) o.Real(47, in.BD());
  int seeds = Count(in, in.BL(), 128);
  o.Int(98, seeds);
  for (int i = 0; i < seeds && in.ok(); ++i) o.P2(10, in.RD2());
  for (const Tag& t : gradient) o.d().object.tags.push_back(t);
}

void MLine(Out& o) {
  BitReader& in = o.in();
  o.Marker("AcDbMline");
  double scale = in.BD();
  int justification = in.RC();
  Point3 base = in.BD3(), e = in.BD3();
  int open_closed = in.BS();
  int lines = in.RC();
  int vertices = Count(in, in.BS(), 18);
  uint64_t style = o.r().Handle();
  o.NameOf(2, style);
  o.Handle(340, style);
  o.Real(40, scale);
  o.Int(70, justification);
  o.Int(71, (vertices ? 1 : 0) | (open_closed == 3 ? 2 : 0));
  o.Int(72, vertices);
  o.Int(73, lines);
  o.P3(10, base);
  o.P3(210, e);
  for (int v = 0; v < vertices && in.ok(); ++v) {
    o.P3(11, in.BD3());
    o.P3(12, in.BD3());
    o.P3(13, in.BD3());
    for (int l = 0; l < lines && in.ok(); ++l) {
      int n = Count(in, in.BS(), 2);
      o.Int(74, n);
      for (int i = 0; i < n && in.ok(); ++i) o.Real(41, in.BD());
      n = Count(in, in.BS(), 2);
      o.Int(75, n);
      for (int i = 0; i < n && in.ok(); ++i) o.Real(42, in.BD());
    }
  }
}

// REGION, 3DSOLID and BODY: the modeler data is kept as the SAT text lines of DXF when the
// file holds it as text blocks; binary modeler data is not decoded yet (the entity is kept).
void ModelerGeometry(Out& o) {
  BitReader& in = o.in();
  o.Marker("AcDbModelerGeometry");
  if (in.B()) return;  // no data
  in.B();
  int version = in.BS();
  o.Int(70, 1);
  if (version != 1) return;
  std::string sat;
  for (;;) {
    int size = in.BL();
    if (size <= 0 || in.failed()) break;
    if (static_cast<uint64_t>(size) > in.bits_left() / 8) {
      in.Fail("modeler data size out of range");
      return;
    }
    std::vector<uint8_t> block = in.RawBytes(static_cast<uint64_t>(size));
    // Kept enciphered (0x9F minus each printable character) as DXF holds it too.
    sat.append(block.begin(), block.end());
  }
  size_t at = 0;
  while (at < sat.size()) {
    size_t nl = sat.find('\n', at);
    std::string line = sat.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Lines longer than a group holds continue in 3 groups.
    o.Str(1, line.substr(0, 255));
    for (size_t k = 255; k < line.size(); k += 255) o.Str(3, line.substr(k, 255));
    if (nl == std::string::npos) break;
    at = nl + 1;
  }
}

void Block(Out& o) {
  o.Marker("AcDbBlockBegin");
  o.Str(2, o.TV());
}

// ---- tables and objects --------------------------------------------------------------

void NameOnly(Out& o, std::string_view marker) {
  int flags = TableRecordStart(o, marker);
  o.Int(70, flags);
}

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

// ---- kinds described field by field (kind_fields.h) -------------------------------------

void RunHook(Out& o, const DwgField& f) {
  BitReader& in = o.in();
  switch (f.hook) {
    case Hook::kObjectStart:
      Groups(o);
      if (!f.text.empty()) o.Marker(f.text);
      break;
    case Hook::kTableEntry:
      o.Int(70, TableRecordStart(o, f.text));
      break;
    case Hook::kViewMode: {
      int bit0 = in.B(), bit1 = in.B(), bit2 = in.B(), not_bit4 = in.B();
      o.Int(71, bit0 | (bit1 << 1) | (bit2 << 2) | (not_bit4 ? 0 : 16));
      break;
    }
    case Hook::kAspectRatio: {
      double v = in.BD(), height = o.d().object.Real(40);
      o.Real(41, height != 0.0 ? v / height : v);
      break;
    }
    case Hook::kUcsIcon: {
      int bit0 = in.B(), bit1 = in.B();
      o.Int(74, bit0 | (bit1 << 1));
      break;
    }
    case Hook::kViewUcs: {
      bool associated = in.B();
      o.Int(72, associated);
      if (associated) {
        o.P3(110, in.BD3());
        o.P3(111, in.BD3());
        o.P3(112, in.BD3());
        o.Real(146, in.BD());
        o.Int(79, in.BS());
      }
      break;
    }
    case Hook::kViewUcsHandles:
      // Only a view with its own UCS refers to UCS records (checked against the corpus).
      if (o.d().object.Int(72) == 1) {
        uint64_t base = o.r().Handle(), named = o.r().Handle();
        if (base) o.Handle(346, base);
        if (named) o.Handle(345, named);
      }
      break;
    case Hook::kCount: {
      int64_t n = in.BL();
      // Each reference takes at least a byte of the handle stream.
      if (n < 0 || static_cast<uint64_t>(n) > o.r().HandleBitsLeft() / 8) in.Fail("count out of range");
      o.count = in.ok() ? n : 0;
      break;
    }
    case Hook::kCountedHandles:
      for (int64_t i = 0; i < o.count && o.r().ok(); ++i) {
        uint64_t h = o.r().Handle();
        if (h && f.code) o.Handle(f.code, h);
      }
      break;
    case Hook::kSpline:
      Spline(o);
      break;
    case Hook::kCorners: {
      double elevation = in.BD();
      for (int i = 0; i < 4; ++i) {
        Point2 p = in.RD2();
        o.P3(f.code + i, {p.x, p.y, elevation});
      }
      break;
    }
    case Hook::kLinePoints: {
      if (!o.AtLeast(R::kR2000)) {
        o.P3(f.code, in.BD3());
        o.P3(f.code + 1, in.BD3());
        break;
      }
      Point3 a, b;
      bool z_zero = in.B();
      a.x = in.RD();
      b.x = in.DD(a.x);
      a.y = in.RD();
      b.y = in.DD(a.y);
      if (!z_zero) {
        a.z = in.RD();
        b.z = in.DD(a.z);
      }
      o.P3(f.code, a);
      o.P3(f.code + 1, b);
      break;
    }
    case Hook::kFaceCorners: {
      Point3 p[4];
      int invisible = 0;
      if (o.AtLeast(R::kR2000)) {
        bool no_flags = in.B();
        bool z_zero = in.B();
        p[0].x = in.RD();
        p[0].y = in.RD();
        if (!z_zero) p[0].z = in.RD();
        for (int i = 1; i < 4; ++i) {
          p[i].x = in.DD(p[i - 1].x);
          p[i].y = in.DD(p[i - 1].y);
          p[i].z = in.DD(p[i - 1].z);
        }
        if (!no_flags) invisible = in.BS();
      } else {
        for (auto& q : p) q = in.BD3();
        invisible = in.BS();
      }
      for (int i = 0; i < 4; ++i) o.P3(f.code + i, p[i]);
      if (invisible) o.Int(70, invisible);
      break;
    }
    case Hook::kVertexWidths: {
      double start = in.BD();
      double end = start < 0 ? -start : in.BD();
      if (start < 0) start = -start;
      if (start != 0.0) o.Real(f.code, start);
      if (end != 0.0) o.Real(f.code + 1, end);
      break;
    }
    case Hook::kVertexTangent: {
      double tangent = in.BD();
      if (o.d().object.Int(70) & 2) o.Real(f.code, tangent * 180.0 / 3.14159265358979323846);
      break;
    }
    case Hook::kPolyline3dFlags: {
      int spline = in.RC(), closed = in.RC();
      o.Int(f.code, 8 | (closed & 1) | ((spline & 1) ? 4 : 0));
      break;
    }
    case Hook::kTextData:
      TextData(o);
      break;
    case Hook::kTextValign:
      if (o.valign) o.Int(f.code, o.valign);
      break;
    case Hook::kTextStyle:
      TextStyle(o);
      break;
    case Hook::kAttribForm:
      if (in.RC() != 1) o.d().unsupported = true;  // multi-line attributes are not decoded yet
      break;
    case Hook::kDimFlags: {
      int v = in.RC();
      o.Int(f.code, f.mask | ((v & 1) ? 0 : 128) | ((v & 2) ? 32 : 0));
      break;
    }
    case Hook::kDimTextMid: {
      Point2 mid = in.RD2();
      o.elevation = in.BD();
      o.P3(f.code, {mid.x, mid.y, o.elevation});
      break;
    }
    case Hook::kLayerFlags: {
      auto& tags = o.d().object.tags;
      int flags = 0;
      if (o.AtLeast(R::kR2000)) {
        int v = in.BS();
        if (v & 1) flags |= 1;
        o.layer_off = (v & 2) != 0;
        if (v & 4) flags |= 2;
        if (v & 8) flags |= 4;
        o.layer_plot = (v & 16) != 0;
        o.layer_lineweight = LineweightFromIndex((v & 0x3E0) >> 5);
      } else {
        if (in.B()) flags |= 1;
        o.layer_off = in.B() != 0;
        if (in.B()) flags |= 2;
        if (in.B()) flags |= 4;
      }
      for (auto t = tags.rbegin(); t != tags.rend(); ++t)
        if (t->code == f.code) {
          t->integer |= flags;
          break;
        }
      break;
    }
    case Hook::kLayerColour: {
      int color = in.BS();
      if (o.AtLeast(R::kR2004)) {
        // CMC: index, then an RGB value and a byte saying which names follow.
        uint32_t rgb = static_cast<uint32_t>(in.BL());
        int names = in.RC();
        if ((rgb >> 24) == 0xC3) color = static_cast<int>(rgb & 0xFF);
        if ((rgb >> 24) == 0xC2) o.d().common.true_color = rgb & 0xFFFFFF;
        if (names & 1) o.TV();
        if (names & 2) o.TV();
      }
      if (color == 0) color = 7;
      o.Int(f.code, o.layer_off ? -std::abs(color) : std::abs(color));
      if (o.d().common.true_color >= 0) o.Int(420, o.d().common.true_color);
      break;
    }
    case Hook::kLayerPlot:
      if (!o.layer_plot) o.Int(f.code, 0);
      break;
    case Hook::kLayerLineweight:
      o.Int(f.code, o.layer_lineweight);
      break;
    case Hook::kLongText: {
      std::string text = o.TV();
      size_t at = 0;
      while (text.size() - at > 250) {
        size_t n = 250;  // not within a UTF-8 sequence
        while (n > 0 && (static_cast<unsigned char>(text[at + n]) & 0xC0) == 0x80) --n;
        o.Str(3, text.substr(at, n));
        at += n;
      }
      o.Str(f.code, text.substr(at));
      break;
    }
    case Hook::kMTextBackground: {
      int background = in.BL();
      o.Int(f.code, background);
      if ((background & 1) || (o.AtLeast(R::kR2018) && (background & 0x10))) {
        o.Real(45, in.BD());
        // Colour as CMC: index, RGB value, then which names follow.
        int index = in.BS();
        uint32_t rgb = static_cast<uint32_t>(in.BL());
        int names = in.RC();
        if (names & 1) o.TV();
        if (names & 2) o.TV();
        o.Int(63, (rgb >> 24) == 0xC3 ? static_cast<int>(rgb & 0xFF) : index);
        o.Int(441, in.BL());
      }
      break;
    }
    case Hook::kLeaderPoints: {
      int n = Count(in, in.BL(), 6);
      std::vector<Point3> points;
      for (int i = 0; i < n && in.ok(); ++i) points.push_back(in.BD3());
      o.Int(f.code, static_cast<int64_t>(points.size()));
      for (const auto& p : points) o.P3(10, p);
      break;
    }
    case Hook::kLtypeDashes: {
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
      break;
    }
    case Hook::kLtypeDashRefs: {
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
      break;
    }
    case Hook::kBlockEntry: {
      int flags = TableRecordStart(o, f.text);
      if (in.B()) flags |= 1;
      if (in.B()) flags |= 2;
      if (in.B()) flags |= 4;
      if (in.B()) flags |= 8;
      // Flags and base point travel with the BLOCK record; kept here for the builder.
      o.d().block_flags = flags;
      break;
    }
    case Hook::kBlockCount:
      o.count = in.BL();
      break;
    case Hook::kBlockBase:
      o.d().base = in.BD3();
      o.d().xref_path = o.TV();
      break;
    case Hook::kBlockInserts:
      while (in.ok() && in.RC() != 0) {
      }
      break;
    case Hook::kPreview: {
      int64_t size = in.BL();
      if (size < 0 || static_cast<uint64_t>(size) > in.bits_left() / 8)
        in.Fail("preview size out of range");
      else
        in.Skip(static_cast<uint64_t>(size) * 8);
      break;
    }
    case Hook::kBlockEntities: {
      DecodedObject& d = o.d();
      const int64_t owned = o.AtLeast(R::kR2004) ? o.count : 0;
      if (owned < 0 || owned > 10000000) in.Fail("owned count out of range");
      o.r().Handle();  // null
      d.block_begin = o.r().Handle();
      if (!o.AtLeast(R::kR2004)) {
        if (!(d.block_flags & 12)) {  // not an xref
          d.first_entity = o.r().Handle();
          d.last_entity = o.r().Handle();
        }
      } else {
        for (int64_t i = 0; i < owned && o.r().ok(); ++i) d.owned.push_back(o.r().Handle());
      }
      d.block_end = o.r().Handle();
      break;
    }
    case Hook::kClipBoundary: {
      int boundary = in.BS();
      std::vector<Point2> clip;
      if (boundary == 1) {
        clip.push_back(in.RD2());
        clip.push_back(in.RD2());
      } else {
        int n = Count(in, in.BL(), 128);
        for (int i = 0; i < n && in.ok(); ++i) clip.push_back(in.RD2());
      }
      o.Int(f.code, boundary);
      o.Int(91, static_cast<int64_t>(clip.size()));
      for (const auto& p : clip) o.P2(14, p);
      break;
    }
    case Hook::kEntryCount:
      o.count = in.BL();
      break;
    case Hook::kDictEntries: {
      if (o.count < 0 || static_cast<uint64_t>(o.count) > in.bits_left()) {
        in.Fail("entry count out of range");
        break;
      }
      std::vector<std::string> names;
      for (int64_t i = 0; i < o.count && in.ok(); ++i) names.push_back(o.TV());
      const int code = o.d().object.Int(280) ? 360 : 350;
      for (const auto& name : names) {
        o.Str(f.code, name);
        o.Handle(code, o.r().Handle());
      }
      break;
    }
    case Hook::kInsertScale: {
      Point3 s{1, 1, 1};
      if (o.AtLeast(R::kR2000)) {
        switch (in.BB()) {
          case 3:
            break;
          case 1:
            s.y = in.DD(1.0);
            s.z = in.DD(1.0);
            break;
          case 2:
            s.x = s.y = s.z = in.RD();
            break;
          default:
            s.x = in.RD();
            s.y = in.DD(s.x);
            s.z = in.DD(s.x);
        }
      } else {
        s = in.BD3();
      }
      if (s.x != 1.0) o.Real(f.code, s.x);
      if (s.y != 1.0) o.Real(f.code + 1, s.y);
      if (s.z != 1.0) o.Real(f.code + 2, s.z);
      break;
    }
    case Hook::kHasAttribs:
      o.attribs = in.B();
      o.count = o.attribs && o.AtLeast(R::kR2004) ? in.BL() : 0;
      if (o.attribs) o.Int(f.code, 1);
      break;
    case Hook::kOwnedAttribs:
      if (!o.attribs) break;
      if (o.AtLeast(R::kR2004)) {
        if (o.count < 0 || o.count > 1000000) in.Fail("attribute count out of range");
        for (int64_t i = 0; i < o.count && o.r().ok(); ++i) o.d().owned.push_back(o.r().Handle());
      } else {
        o.d().first_entity = o.r().Handle();
        o.d().last_entity = o.r().Handle();
      }
      o.r().Handle();  // SEQEND
      break;
    case Hook::kOwnedVertices:
      OwnedVertices(o, o.AtLeast(R::kR2004) ? in.BL() : 0);
      break;
    case Hook::kNone:
      break;
  }
}

// Puts the tags the fields of a kind produced (from `first`, one run of tags per field) into
// the kind's DXF order, keeping the name references on their tags.
void ToDxfOrder(Out& o, const DwgKindFields& kind, const std::vector<size_t>& starts) {
  struct Run {
    size_t rank, begin, end;
  };
  auto& tags = o.d().object.tags;
  std::vector<Run> runs;
  // Per entry, the fields that took it: fields of releases apart share one.
  std::vector<std::vector<const DwgField*>> takers(kind.dxf_order.size());
  auto free_for = [&](size_t k, const DwgField& f) {
    for (const DwgField* t : takers[k])
      if (AtLeast(t->last, f.first) && AtLeast(f.last, t->first)) return false;
    return true;
  };
  size_t rank = 0;
  for (size_t i = 0; i < starts.size(); ++i) {
    const DwgField& f = kind.fields[i];
    for (size_t k = 0; k < kind.dxf_order.size() && f.code; ++k)
      if (f.code == kind.dxf_order[k] && free_for(k, f)) {
        takers[k].push_back(&f);
        rank = k + 1;
        break;
      }
    size_t end = i + 1 < starts.size() ? starts[i + 1] : tags.size();
    if (end > starts[i]) runs.push_back({rank, starts[i], end});
  }
  const size_t first = starts.empty() ? tags.size() : starts.front();
  std::stable_sort(runs.begin(), runs.end(),
                   [](const Run& a, const Run& b) { return a.rank < b.rank; });
  std::vector<Tag> ordered(tags.begin(), tags.begin() + static_cast<ptrdiff_t>(first));
  std::vector<size_t> moved(tags.size());
  for (const Run& run : runs)
    for (size_t t = run.begin; t < run.end; ++t) {
      moved[t] = ordered.size();
      ordered.push_back(std::move(tags[t]));
    }
  tags = std::move(ordered);
  for (auto& ref : o.d().name_refs)
    if (ref.first >= first) ref.first = moved[ref.first];
}

// Reads the fields of a described kind in order, each into the tag of its group code.
void WalkFields(Out& o, const DwgKindFields& kind) {
  BitReader& in = o.in();
  constexpr double kDeg = 180.0 / 3.14159265358979323846;
  std::vector<size_t> starts;  // per field, where its tags begin (for a DXF order)
  for (const DwgField& f : kind.fields) {
    if (!kind.dxf_order.empty()) starts.push_back(o.d().object.tags.size());
    if (!Holds(f, o.r().release()) || !o.r().ok() || o.d().unsupported) continue;
    switch (f.bits) {
      case Bits::kRCNonZero: {
        int v = in.RC();
        if (f.code && v) o.Int(f.code, v);
        break;
      }
      case Bits::kRCZeroAs: {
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
        if (f.code) o.Int(f.code, v);
        break;
      }
      case Bits::kNotB: {
        int v = in.B();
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
        o.Int(f.code, f.mask);
        break;
      case Bits::kOrigin:
        o.P3(f.code, {0, 0, 0});
        break;
      case Bits::kElevation: {
        double z = in.BD();
        if (f.code) o.P3(f.code, {0, 0, z});
        break;
      }
      case Bits::kAngleNonZero:
      case Bits::kRotation: {
        double v = in.BD();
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
        uint32_t rgb = static_cast<uint32_t>(in.BL());
        int names = in.RC();
        if (names & 1) o.TV();
        if (names & 2) o.TV();
        if ((rgb >> 24) == 0xC3) index = static_cast<int>(rgb & 0xFF);
        if (f.code && index) o.Int(f.code, index);
        // A true colour goes with the index code's true colour code (63 -> 421).
        if (f.code && (rgb >> 24) == 0xC2) o.Int(f.code + 358, rgb & 0xFFFFFF);
        break;
      }
      case Bits::kFlagBit:
      case Bits::kFlagSet:
      case Bits::kFlagRC: {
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
        RunHook(o, f);
        break;
    }
  }
  if (!kind.dxf_order.empty()) ToDxfOrder(o, kind, starts);
}

// ---- objects with a variable part -------------------------------------------------------

// The data of an XRECORD as tags: per item an RS group code, then its value as DXF types it.
bool XrecordItems(const std::vector<uint8_t>& bytes, bool unicode, int code_page,
                  std::vector<Tag>& out) {
  detail::LeCursor in{bytes};
  while (in.ok && in.pos < bytes.size()) {
    int code = static_cast<int16_t>(in.Uint(2));
    switch (model::ValueTypeOf(code)) {
      case model::ValueType::String: {
        std::string text;
        if (unicode) {
          size_t n = in.Uint(2);
          std::vector<uint16_t> units;
          for (size_t i = 0; i < n && in.ok; ++i) units.push_back(static_cast<uint16_t>(in.Uint(2)));
          text = Utf16ToUtf8(units);
        } else {
          size_t n = in.Uint(2);
          in.Uint(1);  // code page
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
  return in.ok && in.pos == bytes.size();
}

void Xrecord(Out& o) {
  BitReader& in = o.in();
  Groups(o);
  o.Marker("AcDbXrecord");
  int64_t n = in.BL();
  if (n < 0 || static_cast<uint64_t>(n) > in.bits_left() / 8) {
    in.Fail("data size out of range");
    return;
  }
  std::vector<uint8_t> bytes = in.RawBytes(static_cast<uint64_t>(n));
  int cloning = o.AtLeast(R::kR2000) ? in.BS() : 1;
  std::vector<Tag> items;
  if (in.ok() && !XrecordItems(bytes, o.AtLeast(R::kR2007), o.r().code_page(), items)) {
    in.Fail("XRECORD data items do not fill their size");
    return;
  }
  o.Int(280, cloning);
  for (Tag& t : items) o.d().object.tags.push_back(std::move(t));
}

void Group(Out& o) {
  BitReader& in = o.in();
  Groups(o);
  o.Marker("AcDbGroup");
  o.Str(300, o.TV());
  o.Int(70, in.BS());
  o.Int(71, in.BS());
  int n = Count(in, in.BL(), 0);
  if (static_cast<uint64_t>(n) > 10000000) in.Fail("entry count out of range");
  for (int i = 0; i < n && o.r().ok() && in.ok(); ++i) o.Handle(340, o.r().Handle());
}

// CMC colour: the ACI index (from the RGB value when it gives one); names skipped.
int ReadCmcIndex(Out& o) {
  BitReader& in = o.in();
  int index = in.BS();
  if (o.AtLeast(R::kR2004)) {
    uint32_t rgb = static_cast<uint32_t>(in.BL());
    int names = in.RC();
    if (names & 1) o.TV();
    if (names & 2) o.TV();
    if ((rgb >> 24) == 0xC3) index = static_cast<int>(rgb & 0xFF);
  }
  return index;
}

void MLineStyle(Out& o) {
  BitReader& in = o.in();
  Groups(o);
  o.Marker("AcDbMlineStyle");
  std::string name = o.TV(), description = o.TV();
  int bits = in.BS();
  // The file's flag bits differ from DXF's: 1 <-> 2, 32 <-> 64, 512 <-> 1024.
  static constexpr int kSwap[][2] = {{1, 2}, {2, 1}, {16, 16}, {32, 64},
                                     {64, 32}, {256, 256}, {512, 1024}, {1024, 512}};
  int flags = 0;
  for (const auto& [from, to] : kSwap)
    if (bits & from) flags |= to;
  int fill = ReadCmcIndex(o);
  double start = in.BD(), end = in.BD();
  int lines = in.RC();
  o.Str(2, name);
  o.Int(70, flags);
  o.Str(3, description);
  o.Int(62, fill);
  constexpr double kDeg = 180.0 / 3.14159265358979323846;
  o.Real(51, start * kDeg);
  o.Real(52, end * kDeg);
  o.Int(71, lines);
  for (int i = 0; i < lines && in.ok(); ++i) {
    o.Real(49, in.BD());
    o.Int(62, ReadCmcIndex(o));
    if (o.AtLeast(R::kR2018)) {
      o.NameOf(6, o.r().Handle());
    } else {
      // A linetype index: 32767 by layer, 32766 by block, else the linetype's place in
      // its table (not resolved here).
      int index = in.BS();
      o.Str(6, index == 32766 ? "BYBLOCK" : "BYLAYER");
    }
  }
}

void DictionaryWithDefault(Out& o) {
  // R13 and R14 hold more than a dictionary and its default here (not known yet).
  if (!o.AtLeast(R::kR2000)) {
    o.d().unsupported = true;
    return;
  }
  WalkFields(o, *FindDwgFields("DICTIONARY", o.r().release()));
  o.Marker("AcDbDictionaryWithDefault");
  uint64_t fallback = o.r().Handle();
  if (fallback) o.Handle(340, fallback);
}

// Draw order: per entity (handle stream) the handle it sorts by (data stream).
void SortentsTable(Out& o) {
  BitReader& in = o.in();
  Groups(o);
  o.Marker("AcDbSortentsTable");
  int64_t n = in.BL();
  if (n < 0 || static_cast<uint64_t>(n) > in.bits_left() / 8) {
    in.Fail("entry count out of range");
    return;
  }
  std::vector<uint64_t> sort(static_cast<size_t>(n));
  for (auto& h : sort) h = AbsoluteHandle(in.H(), o.r().handle());
  o.Handle(330, o.r().Handle());  // the block the order is for
  for (uint64_t h : sort) {
    if (!o.r().ok()) break;
    o.Handle(331, o.r().Handle());
    o.Handle(5, h);
  }
}

using Decoder = std::function<void(Out&)>;

struct KindDecoder {
  bool entity;
  Decoder decode;
};

const std::unordered_map<std::string, KindDecoder>& Decoders() {
  static const auto* table = new std::unordered_map<std::string, KindDecoder>{
      {"LWPOLYLINE", {true, LwPolyline}},
      {"BLOCK", {true, Block}},
      {"DIMENSION", {true, [](Out&) {}}},  // described per type number (DescribedKind)
      {"SPLINE", {true, Spline}},
      {"MLINE", {true, MLine}},
      {"REGION", {true, ModelerGeometry}},
      {"3DSOLID", {true, ModelerGeometry}},
      {"BODY", {true, ModelerGeometry}},
      {"HATCH", {true, Hatch}},
      {"ENDBLK", {true, [](Out& o) { o.Marker("AcDbBlockEnd"); }}},
      {"SEQEND", {true, [](Out&) {}}},
      {"POLYLINE", {true, [](Out&) {}}},  // described per type number (DescribedKind)
      {"VERTEX", {true, [](Out&) {}}},  // described per type number (DescribedKind)
      // Dimension styles by name and flags where no field description holds.
      {"DIMSTYLE", {false, [](Out& o) { NameOnly(o, "AcDbDimStyleTableRecord"); }}},
      {"XRECORD", {false, Xrecord}},
      {"GROUP", {false, Group}},
      {"SORTENTSTABLE", {false, SortentsTable}},
      {"MLINESTYLE", {false, MLineStyle}},
      {"ACDBDICTIONARYWDFLT", {false, DictionaryWithDefault}},
  };
  return *table;
}

}  // namespace

std::string TypeName(const DwgContainer& container, uint16_t type) {
  switch (type) {
    case 0x01:
      return "TEXT";
    case 0x02:
      return "ATTRIB";
    case 0x03:
      return "ATTDEF";
    case 0x04:
      return "BLOCK";
    case 0x05:
      return "ENDBLK";
    case 0x06:
      return "SEQEND";
    case 0x07:
      return "INSERT";
    case 0x08:
      return "MINSERT";
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x0E:
      return "VERTEX";
    case 0x0F:
    case 0x10:
    case 0x1D:
    case 0x1E:
      return "POLYLINE";
    case 0x11:
      return "ARC";
    case 0x12:
      return "CIRCLE";
    case 0x13:
      return "LINE";
    case 0x14:
    case 0x15:
    case 0x16:
    case 0x17:
    case 0x18:
    case 0x19:
    case 0x1A:
      return "DIMENSION";
    case 0x1B:
      return "POINT";
    case 0x1C:
      return "3DFACE";
    case 0x1F:
      return "SOLID";
    case 0x20:
      return "TRACE";
    case 0x21:
      return "SHAPE";
    case 0x22:
      return "VIEWPORT";
    case 0x23:
      return "ELLIPSE";
    case 0x24:
      return "SPLINE";
    case 0x25:
      return "REGION";
    case 0x26:
      return "3DSOLID";
    case 0x27:
      return "BODY";
    case 0x28:
      return "RAY";
    case 0x29:
      return "XLINE";
    case 0x2A:
      return "DICTIONARY";
    case 0x2B:
      return "OLEFRAME";
    case 0x2C:
      return "MTEXT";
    case 0x2D:
      return "LEADER";
    case 0x2E:
      return "TOLERANCE";
    case 0x2F:
      return "MLINE";
    case 0x31:
      return "BLOCK_RECORD";
    case 0x33:
      return "LAYER";
    case 0x35:
      return "STYLE";
    case 0x39:
      return "LTYPE";
    case 0x3D:
      return "VIEW";
    case 0x3F:
      return "UCS";
    case 0x41:
      return "VPORT";
    case 0x43:
      return "APPID";
    case 0x45:
      return "DIMSTYLE";
    case 0x46:
      return "VX_CONTROL";
    case 0x47:
      return "VX_TABLE_RECORD";
    case 0x48:
      return "GROUP";
    case 0x49:
      return "MLINESTYLE";
    case 0x4A:
      return "OLE2FRAME";
    case 0x4C:
      return "LONG_TRANSACTION";
    case 0x4D:
      return "LWPOLYLINE";
    case 0x4E:
      return "HATCH";
    case 0x4F:
      return "XRECORD";
    case 0x50:
      return "ACDBPLACEHOLDER";
    case 0x51:
      return "VBA_PROJECT";
    case 0x52:
      return "LAYOUT";
    case 0x1F2:
      return "ACAD_PROXY_ENTITY";
    case 0x1F3:
      return "ACAD_PROXY_OBJECT";
    default:
      break;
  }
  if (const DwgClass* c = container.FindClass(type)) return c->dxf_name;
  return {};
}

bool IsDecodedKind(const std::string& type_name) {
  return Decoders().count(type_name) != 0 || FindDwgFields(type_name, R::kR13) != nullptr;
}

bool KeepAsData(const DwgContainer& container, const ObjectRecord& record,
                const std::string& type_name, DecodedObject& out, std::string* error) {
  ObjectReader reader(container, record);
  out = DecodedObject();
  out.entity = detail::IsEntityType(container, record.type);
  out.object.type = type_name;
  if (out.entity)
    reader.ReadCommonEntity(out.common);
  else
    reader.ReadCommonObject(out.common);
  if (!reader.ok()) {
    *error = reader.Error();
    return false;
  }
  if (out.common.handle != record.handle) {
    *error = "object handle differs from the object map's";
    return false;
  }
  out.object.handle = out.common.handle;
  out.object.owner = out.common.owner;
  Out o(reader, out);
  if (out.entity)
    EntityTags(o);
  else
    Groups(o);
  auto kept = std::make_shared<model::KeptRecord>();
  kept->release = container.version;
  kept->type = record.type;
  std::span<const uint8_t> bytes = container.Bytes(record);
  kept->data.assign(bytes.begin(), bytes.end());
  kept->main_bits = record.main_bits;
  out.object.kept = std::move(kept);
  return true;
}

bool DecodeObject(const DwgContainer& container, const ObjectRecord& record,
                  const std::string& type_name, DecodedObject& out, std::string* error) {
  auto it = Decoders().find(type_name);
  const DwgKindFields* fields =
      FindDwgFields(DescribedKind(type_name, record.type), container.release);
  if (it == Decoders().end() && !fields) {
    *error = "kind not decoded";
    return false;
  }
  ObjectReader reader(container, record);
  out = DecodedObject();
  out.entity = fields ? detail::IsEntityType(container, record.type) : it->second.entity;
  out.object.type = type_name;
  if (out.entity)
    reader.ReadCommonEntity(out.common);
  else
    reader.ReadCommonObject(out.common);
  if (!reader.ok()) {
    *error = reader.Error();
    return false;
  }
  out.object.handle = out.common.handle;
  out.object.owner = out.common.owner;
  Out o(reader, out);
  if (out.entity) EntityTags(o);
  if (fields)
    WalkFields(o, *fields);
  else
    it->second.decode(o);
  if (out.unsupported) {
    *error = "a form of " + type_name + " that is not decoded yet";
    return false;
  }
  if (!reader.ok()) {
    *error = reader.Error();
    return false;
  }
  if (out.common.handle != record.handle) {
    *error = "object handle differs from the object map's";
    return false;
  }
  out.data_bits_left = reader.DataBitsLeft();
  auto& tags = out.object.tags;
  for (const Tag& t : out.common.xdata) {
    if (t.code == 1001) out.name_refs.emplace_back(tags.size(), model::ParseHandle(t.text));
    tags.push_back(t);
  }
  return true;
}

}  // namespace vz::engine::dwg
