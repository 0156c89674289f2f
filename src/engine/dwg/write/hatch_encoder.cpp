// Writers of the entities with long variable parts: HATCH, MLINE, and REGION, 3DSOLID and
// BODY (their modeler data as the text lines DXF holds).
#include <cmath>

#include "dwg/write/field_encoder.h"
#include "dwg/write/hand_encoders.h"

namespace vz::engine::dwg::write {

using model::Tag;
using R = DwgRelease;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The tags of a record in order, each taken only when it has the expected code: the
// sub-formats repeat codes (10, 20, 72, 73 ...) whose meaning depends on where they stand.
class Sequence {
 public:
  explicit Sequence(const TagSource& t) : tags_(t.tags()) {}
  bool At(int code) const { return pos_ < tags_.size() && tags_[pos_]->code == code; }
  double Real(int code, double fallback = 0) { return At(code) ? tags_[pos_++]->AsReal() : fallback; }
  int64_t Int(int code, int64_t fallback = 0) { return At(code) ? tags_[pos_++]->AsInt() : fallback; }
  std::string Text(int code) { return At(code) ? tags_[pos_++]->text : std::string(); }
  Point2 P2(int code) {
    Point2 p;
    p.x = Real(code);
    p.y = Real(code + 10);
    return p;
  }
  Point3 P3(int code, Point3 fallback = {}) {
    Point3 p;
    p.x = Real(code, fallback.x);
    p.y = Real(code + 10, fallback.y);
    p.z = Real(code + 20, fallback.z);
    return p;
  }
  // Moves to the next tag with `code` (from here on); false when there is none.
  bool SeekTo(int code) {
    for (size_t i = pos_; i < tags_.size(); ++i)
      if (tags_[i]->code == code) {
        pos_ = i;
        return true;
      }
    return false;
  }
  void Skip() { ++pos_; }
  bool Done() const { return pos_ >= tags_.size(); }

 private:
  const std::vector<const Tag*>& tags_;
  size_t pos_ = 0;
};

// The inverses of the reader's conversions: it multiplies radians by the factor 180/pi for
// most angles, and by 180 then divides by pi for rotations; dividing by the same factor (or
// the reverse steps) gives back the radians the file held.
double Radians(double degrees) { return degrees / (180.0 / kPi); }

void HatchPath(RecordWriter& w, Sequence& s, bool& pixel) {
  BitWriter& d = w.data();
  const int64_t flag = s.Int(92);
  if (flag & 4) pixel = true;
  d.BL(static_cast<int32_t>(flag));
  if (!(flag & 2)) {
    const int64_t edges = s.Int(93);
    d.BL(static_cast<int32_t>(edges));
    for (int64_t e = 0; e < edges; ++e) {
      const int64_t type = s.Int(72, 1);
      d.RC(static_cast<uint8_t>(type));
      if (type == 1) {
        d.RD2(s.P2(10));
        d.RD2(s.P2(11));
      } else if (type == 2 || type == 3) {
        d.RD2(s.P2(10));
        if (type == 3) d.RD2(s.P2(11));
        d.BD(s.Real(40));
        d.BD(Radians(s.Real(50)));
        d.BD(Radians(s.Real(51)));
        d.B(s.Int(73, 1) != 0);
      } else {  // spline
        const int64_t degree = s.Int(94, 3);
        const bool rational = s.Int(73) != 0, periodic = s.Int(74) != 0;
        const int64_t knots = s.Int(95), ctrls = s.Int(96);
        d.BL(static_cast<int32_t>(degree));
        d.B(rational);
        d.B(periodic);
        d.BL(static_cast<int32_t>(knots));
        d.BL(static_cast<int32_t>(ctrls));
        for (int64_t k = 0; k < knots; ++k) d.BD(s.Real(40));
        for (int64_t k = 0; k < ctrls; ++k) {
          d.RD2(s.P2(10));
          if (rational) d.BD(s.Real(42, 1));
        }
        // Fit data (R2010 on) are not written to older releases.
        if (s.At(97) && !w.AtLeast(R::kR2010)) {
          // A 97 here is either the fit point count or the path's source count: fit points
          // are followed by 11.
          size_t fits = 0;
          Sequence peek = s;
          peek.Skip();
          if (peek.At(11)) {
            fits = static_cast<size_t>(s.Int(97));
            for (size_t k = 0; k < fits; ++k) s.P2(11);
            s.P2(12);
            s.P2(13);
          }
        }
      }
    }
  } else {
    const bool bulges = s.Int(72) != 0, closed = s.Int(73) != 0;
    const int64_t n = s.Int(93);
    d.B(bulges);
    d.B(closed);
    d.BL(static_cast<int32_t>(n));
    for (int64_t k = 0; k < n; ++k) {
      d.RD2(s.P2(10));
      if (bulges) d.BD(s.Real(42));
    }
  }
  std::vector<uint64_t> sources;
  const int64_t count = s.Int(97);
  for (int64_t k = 0; k < count && s.At(330); ++k) {
    const uint64_t h = model::ParseHandle(s.Text(330));
    if (w.ctx().Writes(h)) sources.push_back(h);
  }
  d.BL(static_cast<int32_t>(sources.size()));
  for (uint64_t h : sources) w.Ref(kSoftPointer, h);
}

}  // namespace

void EncodeHatch(RecordWriter& w) {
  BitWriter& d = w.data();
  Sequence s(w.tags());
  if (w.AtLeast(R::kR2004)) {
    // Gradient fill data (450 ...) come after the hatch in DXF: no gradient is written.
    d.BL(0);
    d.BL(0);
    d.BD(0);
    d.BD(0);
    d.BL(0);
    d.BD(0);
    d.BL(0);
    w.Text("");
  }
  s.SeekTo(10);
  const Point3 elevation = s.P3(10);
  const Point3 extrusion = s.P3(210, {0, 0, 1});
  const std::string name = s.Text(2);
  const bool solid = s.Int(70) != 0;
  const bool associative = s.Int(71) != 0;
  const int64_t paths = s.Int(91);
  d.BD(elevation.z);
  d.BD3(extrusion);
  w.Text(name);
  d.B(solid);
  d.B(associative);
  d.BL(static_cast<int32_t>(paths));
  bool pixel = false;
  for (int64_t p = 0; p < paths; ++p) {
    if (!s.SeekTo(92)) {
      d.BL(2);  // an empty polyline path keeps the count true
      d.B(false);
      d.B(false);
      d.BL(0);
      d.BL(0);
      continue;
    }
    HatchPath(w, s, pixel);
  }
  s.SeekTo(75);
  d.BS(static_cast<int16_t>(s.Int(75, 1)));
  d.BS(static_cast<int16_t>(s.Int(76, 1)));
  if (!solid) {
    d.BD(Radians(s.Real(52)));
    d.BD(s.Real(41, 1));
    d.B(s.Int(77) != 0);
    const int64_t lines = s.Int(78);
    d.BS(static_cast<int16_t>(lines));
    for (int64_t l = 0; l < lines; ++l) {
      d.BD(Radians(s.Real(53)));
      d.BD(s.Real(43));
      d.BD(s.Real(44));
      d.BD(s.Real(45));
      d.BD(s.Real(46));
      const int64_t dashes = s.Int(79);
      d.BS(static_cast<int16_t>(dashes));
      for (int64_t k = 0; k < dashes; ++k) d.BD(s.Real(49));
    }
  }
  if (pixel) d.BD(s.SeekTo(47) ? s.Real(47) : 0.0);
  std::vector<Point2> seeds;
  if (s.SeekTo(98)) {
    const int64_t n = s.Int(98);
    for (int64_t k = 0; k < n && s.At(10); ++k) seeds.push_back(s.P2(10));
  }
  d.BL(static_cast<int32_t>(seeds.size()));
  for (const Point2& p : seeds) d.RD2(p);
}

void EncodeMLine(RecordWriter& w) {
  BitWriter& d = w.data();
  TagSource& t = w.tags();
  const std::string style_name = t.Text(2, "Standard");
  uint64_t style = model::ParseHandle(t.Text(340));
  if (!w.ctx().Writes(style)) {
    auto it = w.ctx().mline_styles.find(style_name);
    style = it == w.ctx().mline_styles.end() ? 0 : it->second;
  }
  d.BD(t.Real(40, 1));
  d.RC(static_cast<uint8_t>(t.Int(70, 0)));
  const int64_t flags = t.Int(71, 1);
  const int64_t vertices = t.Int(72, 0);
  const int64_t lines = t.Int(73, 0);
  d.BD3(t.P3(10));
  d.BD3(t.P3(210, {0, 0, 1}));
  d.BS((flags & 2) ? 3 : 1);
  d.RC(static_cast<uint8_t>(lines));
  d.BS(static_cast<int16_t>(vertices));
  w.Ref(kHardPointer, style);
  Sequence s(t);
  for (int64_t v = 0; v < vertices; ++v) {
    if (!s.SeekTo(11)) break;
    d.BD3(s.P3(11));
    d.BD3(s.P3(12));
    d.BD3(s.P3(13));
    for (int64_t l = 0; l < lines; ++l) {
      const int64_t n = s.Int(74);
      d.BS(static_cast<int16_t>(n));
      for (int64_t k = 0; k < n; ++k) d.BD(s.Real(41));
      const int64_t m = s.Int(75);
      d.BS(static_cast<int16_t>(m));
      for (int64_t k = 0; k < m; ++k) d.BD(s.Real(42));
    }
  }
}

void EncodeModelerGeometry(RecordWriter& w) {
  BitWriter& d = w.data();
  std::string sat;
  for (const Tag* x : w.tags().tags()) {
    if (x->code == 1) {
      if (!sat.empty()) sat += '\n';
      sat += x->text;
    } else if (x->code == 3) {
      sat += x->text;  // the continuation of a long line
    }
  }
  if (sat.empty()) {
    d.B(true);  // no modeler data
  } else {
    sat += '\n';
    d.B(false);
    d.B(true);
    d.BS(1);
    d.BL(static_cast<int32_t>(sat.size()));
    d.RawBytes({reinterpret_cast<const uint8_t*>(sat.data()), sat.size()});
    d.BL(0);
  }
  d.B(false);  // no wireframe
  d.BL(0);     // no silhouettes
  d.B(true);   // no further modeler data
}

void EncodeSortentsTable(RecordWriter& w) {
  Sequence s(w.tags());
  const uint64_t block = s.SeekTo(330) ? model::ParseHandle(s.Text(330)) : 0;
  std::vector<std::pair<uint64_t, uint64_t>> entries;
  while (s.SeekTo(331)) {
    const uint64_t entity = model::ParseHandle(s.Text(331));
    const uint64_t sort = s.At(5) ? model::ParseHandle(s.Text(5)) : entity;
    if (entity == 0 || w.ctx().Writes(entity)) entries.emplace_back(entity, sort);
  }
  w.data().BL(static_cast<int32_t>(entries.size()));
  for (const auto& [entity, sort] : entries) w.data().H(0, sort);
  w.Ref(kSoftPointer, w.ctx().Writes(block) ? block : 0);
  for (const auto& [entity, sort] : entries) w.Ref(kSoftPointer, entity);
}

}  // namespace vz::engine::dwg::write
