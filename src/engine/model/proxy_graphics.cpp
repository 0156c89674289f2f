#include "engine/model/proxy_graphics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "engine/model/hex_bytes.h"

namespace vz::engine::model {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Counts read from the data are bounded by what the chunk can hold; these bound the work
// one chunk may cause besides.
constexpr uint32_t kMaxMeshSide = 1u << 16;
constexpr size_t kMaxTransformDepth = 64;

using Matrix = std::array<double, 16>;  // row major, translation in the last column

constexpr Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix m{};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 4; ++k) m[r * 4 + c] += a[r * 4 + k] * b[k * 4 + c];
  return m;
}

Vec3 ApplyPoint(const Matrix& m, const Vec3& p) {
  return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3],
          m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
          m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
}

Vec3 ApplyVector(const Matrix& m, const Vec3& v) {
  return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[4] * v.x + m[5] * v.y + m[6] * v.z,
          m[8] * v.x + m[9] * v.y + m[10] * v.z};
}

Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Add(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 Scale(const Vec3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(const Vec3& a) { return std::sqrt(Dot(a, a)); }
Vec3 Unit(const Vec3& a) {
  double l = Length(a);
  return l > 0 ? Scale(a, 1 / l) : Vec3{0, 0, 1};
}

// The x axis of the plane with normal `n` (the arbitrary axis rule).
Vec3 PlaneXAxis(const Vec3& n) {
  Vec3 u = Unit(n);
  Vec3 ax = (std::fabs(u.x) < 1.0 / 64 && std::fabs(u.y) < 1.0 / 64) ? Cross({0, 1, 0}, u)
                                                                    : Cross({0, 0, 1}, u);
  return Unit(ax);
}

// Points of the arc from direction `start` (in the plane of `normal`) through `sweep` radians.
std::vector<Vec3> ArcPoints3(const Vec3& center, double radius, const Vec3& normal,
                             const Vec3& start, double sweep, int segments) {
  // More than a full turn draws the full circle; values out of range draw nothing.
  if (!std::isfinite(sweep) || !std::isfinite(radius)) return {};
  sweep = std::clamp(sweep, -2 * kPi, 2 * kPi);
  Vec3 n = Unit(normal);
  Vec3 u = Length(start) > 0 ? Unit(start) : PlaneXAxis(n);
  Vec3 w = Cross(n, u);
  int steps = static_cast<int>(std::ceil(std::fabs(sweep) / (2 * kPi) * segments));
  steps = std::max(2, std::min(steps, segments));
  std::vector<Vec3> pts;
  pts.reserve(static_cast<size_t>(steps) + 1);
  for (int i = 0; i <= steps; ++i) {
    double t = sweep * i / steps;
    pts.push_back(Add(center, Add(Scale(u, radius * std::cos(t)), Scale(w, radius * std::sin(t)))));
  }
  return pts;
}

// The circle through three points: false when they are on one line.
bool CircleThrough(const Vec3& a, const Vec3& b, const Vec3& c, Vec3* center, double* radius,
                   Vec3* normal) {
  Vec3 ab = Sub(b, a), ac = Sub(c, a);
  Vec3 n = Cross(ab, ac);
  double nn = Dot(n, n);
  if (nn <= 1e-24) return false;
  Vec3 to = Scale(Add(Scale(Cross(n, ab), Dot(ac, ac)), Scale(Cross(ac, n), Dot(ab, ab))),
                  1 / (2 * nn));
  *center = Add(a, to);
  *radius = Length(to);
  *normal = Unit(n);
  return true;
}

// Little-endian fields of one chunk.
class Cursor {
 public:
  explicit Cursor(std::span<const uint8_t> b) : b_(b) {}
  bool ok() const { return ok_; }
  size_t left() const { return b_.size() - at_; }
  uint32_t RL() {
    if (!Need(4)) return 0;
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | b_[at_ + static_cast<size_t>(i)];
    at_ += 4;
    return v;
  }
  int32_t SL() { return static_cast<int32_t>(RL()); }
  uint8_t Byte() { return Need(1) ? b_[at_++] : 0; }
  double RD() {
    if (!Need(8)) return 0;
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | b_[at_ + static_cast<size_t>(i)];
    at_ += 8;
    double d;
    std::memcpy(&d, &v, sizeof d);
    return std::isfinite(d) ? d : 0.0;
  }
  Vec3 P3() {
    double x = RD(), y = RD();
    return {x, y, RD()};
  }
  void Skip(size_t n) {
    if (Need(n)) at_ += n;
  }
  // A zero-terminated string padded to 4 bytes, in a single-byte code page (bytes above
  // 127 taken as Latin-1).
  std::string PS() {
    std::string out;
    size_t start = at_;
    while (at_ < b_.size() && b_[at_] != 0) {
      uint8_t c = b_[at_++];
      if (c < 0x80) {
        out += static_cast<char>(c);
      } else {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    if (at_ >= b_.size()) ok_ = false;
    Pad(start, at_ + 1);
    return out;
  }
  // A UTF-16 string terminated by a zero unit, padded to 4 bytes.
  std::string PUS() {
    std::string out;
    size_t start = at_;
    for (;;) {
      if (!Need(2)) return out;
      uint32_t u = b_[at_] | (b_[at_ + 1] << 8);
      at_ += 2;
      if (u == 0) break;
      if (u >= 0xD800 && u < 0xDC00 && left() >= 2) {
        uint32_t lo = b_[at_] | (b_[at_ + 1] << 8);
        if (lo >= 0xDC00 && lo < 0xE000) {
          at_ += 2;
          u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
        }
      }
      if (u < 0x80) {
        out += static_cast<char>(u);
      } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
      } else if (u < 0x10000) {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
      } else {
        out += static_cast<char>(0xF0 | (u >> 18));
        out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
      }
    }
    Pad(start, at_);
    return out;
  }

 private:
  bool Need(size_t n) {
    if (!ok_ || left() < n) {
      ok_ = false;
      return false;
    }
    return true;
  }
  void Pad(size_t start, size_t end) {
    size_t used = end - start;
    size_t padded = (used + 3) / 4 * 4;
    at_ = std::min(b_.size(), start + padded);
  }
  std::span<const uint8_t> b_;
  size_t at_ = 0;
  bool ok_ = true;
};

// Bit-coded fields, as the drawing file's own records hold them (most significant bit of
// each byte first); only those an LWPOLYLINE chunk uses.
class Bits {
 public:
  explicit Bits(std::span<const uint8_t> b) : b_(b) {}
  bool ok() const { return ok_; }
  uint64_t Take(unsigned n) {
    if (!ok_ || b_.size() * 8 - at_ < n) {
      ok_ = false;
      return 0;
    }
    uint64_t v = 0;
    for (unsigned i = 0; i < n; ++i, ++at_) v = (v << 1) | ((b_[at_ / 8] >> (7 - at_ % 8)) & 1);
    return v;
  }
  uint64_t Bytes(unsigned n) {  // n little-endian bytes
    uint64_t v = 0;
    for (unsigned i = 0; i < n; ++i) v |= Take(8) << (8 * i);
    return v;
  }
  int BS() {
    switch (Take(2)) {
      case 0: return static_cast<int16_t>(Bytes(2));
      case 1: return static_cast<int>(Bytes(1));
      case 2: return 0;
      default: return 256;
    }
  }
  int64_t BL() {
    switch (Take(2)) {
      case 0: return static_cast<int32_t>(Bytes(4));
      case 1: return static_cast<int64_t>(Bytes(1));
      case 2: return 0;
      default: ok_ = false; return 0;
    }
  }
  double RD() { return FromBits(Bytes(8)); }
  double BD() {
    switch (Take(2)) {
      case 0: return RD();
      case 1: return 1.0;
      case 2: return 0.0;
      default: ok_ = false; return 0.0;
    }
  }
  // A value stored as its difference from `def`: none, the low 4 bytes, bytes 5-6 and the
  // low 4, or all of it.
  double DD(double def) {
    uint64_t v;
    std::memcpy(&v, &def, sizeof v);
    switch (Take(2)) {
      case 0: return def;
      case 1: v = (v & ~uint64_t{0xFFFFFFFF}) | Bytes(4); break;
      case 2: {
        uint64_t mid = Bytes(2);
        uint64_t low = Bytes(4);
        v = (v & ~uint64_t{0xFFFFFFFFFFFF}) | (mid << 32) | low;
        break;
      }
      default: return RD();
    }
    return FromBits(v);
  }

 private:
  static double FromBits(uint64_t v) {
    double d;
    std::memcpy(&d, &v, sizeof d);
    return std::isfinite(d) ? d : 0.0;
  }
  std::span<const uint8_t> b_;
  size_t at_ = 0;
  bool ok_ = true;
};

// The points of an LWPOLYLINE record's own fields (from its flags on, in the form of 2000 and
// later files), with its arcs sampled; false when the bits do not hold them.
bool LwPolylinePoints(std::span<const uint8_t> data, int segments, std::vector<Vec3>* out,
                      bool* closed) {
  Bits in(data);
  const int flags = in.BS();
  if (flags & 4) in.BD();  // constant width
  double elevation = (flags & 8) ? in.BD() : 0.0;
  if (flags & 2) in.BD();  // thickness
  Vec3 normal{0, 0, 1};
  if (flags & 1) normal = {in.BD(), in.BD(), in.BD()};
  const int64_t points = in.BL();
  const int64_t bulges = (flags & 16) ? in.BL() : 0;
  const int64_t ids = (flags & 1024) ? in.BL() : 0;
  if (flags & 32) in.BL();  // widths: not drawn
  // Each point takes two bits at least.
  const int64_t room = static_cast<int64_t>(data.size()) * 4;
  if (!in.ok() || points < 0 || points > room || bulges < 0 || bulges > room || ids < 0 ||
      ids > room)
    return false;
  std::vector<std::array<double, 2>> xy;
  xy.reserve(static_cast<size_t>(points));
  for (int64_t i = 0; i < points && in.ok(); ++i) {
    if (i == 0) {
      double x = in.RD();
      xy.push_back({x, in.RD()});
    } else {
      double x = in.DD(xy.back()[0]);
      xy.push_back({x, in.DD(xy.back()[1])});
    }
  }
  std::vector<double> bulge(static_cast<size_t>(points), 0.0);
  for (int64_t i = 0; i < bulges && in.ok(); ++i) {
    double b = in.BD();
    if (i < points) bulge[static_cast<size_t>(i)] = b;
  }
  if (!in.ok()) return false;
  *closed = (flags & 512) != 0;
  // Object coordinates (arbitrary axis rule) to drawing coordinates.
  Vec3 n = Unit(normal), ax = PlaneXAxis(n), ay = Cross(n, ax);
  auto world = [&](double x, double y) {
    return Add(Add(Scale(ax, x), Scale(ay, y)), Scale(n, elevation));
  };
  const size_t count = xy.size();
  for (size_t i = 0; i < count; ++i) {
    out->push_back(world(xy[i][0], xy[i][1]));
    const bool last = i + 1 == count;
    if (last && !*closed) break;
    const auto& a = xy[i];
    const auto& b = xy[last ? 0 : i + 1];
    const double k = bulge[i];
    if (k == 0.0) continue;
    // An arc of sweep 4 atan(bulge) from a to b.
    const double sweep = 4 * std::atan(k);
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const double chord = std::hypot(dx, dy);
    if (chord <= 0) continue;
    const double r = chord / (2 * std::sin(std::fabs(sweep) / 2));
    const double mid = std::atan2(dy, dx) + (sweep > 0 ? 1 : -1) * (kPi / 2 - std::fabs(sweep) / 2);
    const double cx = a[0] + r * std::cos(mid), cy = a[1] + r * std::sin(mid);
    const double a0 = std::atan2(a[1] - cy, a[0] - cx);
    int steps = static_cast<int>(std::ceil(std::fabs(sweep) / (2 * kPi) * segments));
    steps = std::max(2, std::min(steps, segments));
    for (int s = 1; s < steps; ++s) {
      double t = a0 + sweep * s / steps;
      out->push_back(world(cx + r * std::cos(t), cy + r * std::sin(t)));
    }
  }
  return true;
}

class Reader {
 public:
  Reader(ProxyGraphics& out, int segments) : out_(out), segments_(std::max(8, segments)) {}

  void Chunk(uint32_t type, Cursor& in) {
    switch (type) {
      case 1:  // extents
        break;
      case 2: {  // circle
        Vec3 c = in.P3();
        double r = in.RD();
        Vec3 n = in.P3();
        if (in.ok()) Path(ArcPoints3(c, r, n, PlaneXAxis(n), 2 * kPi, segments_), true);
        break;
      }
      case 3: {  // circle through three points
        Vec3 a = in.P3(), b = in.P3(), c = in.P3();
        Vec3 center, n;
        double r;
        if (in.ok() && CircleThrough(a, b, c, &center, &r, &n))
          Path(ArcPoints3(center, r, n, Sub(a, center), 2 * kPi, segments_), true);
        break;
      }
      case 4: {  // arc: center, radius, normal, start direction, sweep
        Vec3 c = in.P3();
        double r = in.RD();
        Vec3 n = in.P3(), start = in.P3();
        double sweep = in.RD();
        in.RL();  // arc type: open, sector or chord
        if (in.ok()) Path(ArcPoints3(c, r, n, start, sweep, segments_), false);
        break;
      }
      case 5: {  // arc through three points
        Vec3 a = in.P3(), b = in.P3(), c = in.P3();
        in.RL();
        Vec3 center, n;
        double r;
        if (!in.ok()) break;
        if (!CircleThrough(a, b, c, &center, &r, &n)) {
          Path({a, c}, false);
          break;
        }
        Vec3 u = Unit(Sub(a, center)), w = Cross(n, u);
        Vec3 e = Sub(c, center);
        double sweep = std::atan2(Dot(e, w), Dot(e, u));
        if (sweep < 0) sweep += 2 * kPi;
        Path(ArcPoints3(center, r, n, u, sweep, segments_), false);
        break;
      }
      case 6:    // line string
      case 7:    // polygon
      case 32: {  // line string with a normal
        uint32_t n = in.RL();
        if (n > in.left() / 24) {
          in.Skip(in.left() + 1);
          break;
        }
        std::vector<Vec3> pts;
        pts.reserve(n);
        for (uint32_t i = 0; i < n; ++i) pts.push_back(in.P3());
        if (in.ok()) Path(std::move(pts), type == 7, type == 7 && fill_);
        break;
      }
      case 8: {  // mesh: rows x columns of vertices, drawn as its grid lines
        uint32_t rows = in.RL(), cols = in.RL();
        if (rows > kMaxMeshSide || cols > kMaxMeshSide ||
            static_cast<uint64_t>(rows) * cols > in.left() / 24) {
          in.Skip(in.left() + 1);
          break;
        }
        std::vector<Vec3> v;
        v.reserve(static_cast<size_t>(rows) * cols);
        for (uint64_t i = 0; i < static_cast<uint64_t>(rows) * cols; ++i) v.push_back(in.P3());
        if (!in.ok()) break;
        for (uint32_t r = 0; r < rows; ++r)
          Path({v.begin() + r * cols, v.begin() + (r + 1) * cols}, false);
        for (uint32_t c = 0; c < cols; ++c) {
          std::vector<Vec3> col;
          for (uint32_t r = 0; r < rows; ++r) col.push_back(v[r * cols + c]);
          Path(std::move(col), false);
        }
        break;  // the edge, face and vertex traits that follow change nothing drawn
      }
      case 9: {  // shell: vertices, then faces as a count and that many vertex indices
        uint32_t n = in.RL();
        if (n > in.left() / 24) {
          in.Skip(in.left() + 1);
          break;
        }
        std::vector<Vec3> v;
        v.reserve(n);
        for (uint32_t i = 0; i < n; ++i) v.push_back(in.P3());
        uint32_t entries = in.RL();
        if (entries > in.left() / 4) {
          in.Skip(in.left() + 1);
          break;
        }
        for (uint32_t k = 0; k < entries && in.ok();) {
          int32_t count = in.SL();
          ++k;
          // A negative count is a hole of that many vertices.
          uint32_t m = static_cast<uint32_t>(count < 0 ? -static_cast<int64_t>(count) : count);
          std::vector<Vec3> face;
          for (uint32_t j = 0; j < m && k < entries && in.ok(); ++j, ++k) {
            uint32_t at = in.RL();
            if (at < v.size()) face.push_back(v[at]);
          }
          if (face.size() >= 2) Path(std::move(face), true);
        }
        break;
      }
      case 10:    // text
      case 36: {  // text, UTF-16
        ProxyText t = TextStart(in);
        t.height = in.RD();
        t.width_factor = in.RD();
        t.oblique = in.RD();
        t.text = type == 10 ? in.PS() : in.PUS();
        if (in.ok()) Text(std::move(t));
        break;
      }
      case 11:    // text with its style
      case 38: {  // the same, UTF-16
        ProxyText t = TextStart(in);
        t.text = type == 11 ? in.PS() : in.PUS();
        in.SL();  // length, -1: up to the terminating zero
        in.RL();  // whether %% codes are kept as written
        t.height = in.RD();
        t.width_factor = in.RD();
        t.oblique = in.RD();
        if (in.ok()) Text(std::move(t));  // the style flags and fonts that follow are not used
        break;
      }
      case 12:    // construction line
      case 13: {  // ray
        Vec3 a = in.P3(), b = in.P3();
        if (in.ok()) Path({a, b}, false);
        break;
      }
      case 33: {  // an LWPOLYLINE's own data
        uint32_t n = in.RL();
        if (n > in.left()) {
          in.Skip(in.left() + 1);
          break;
        }
        std::vector<uint8_t> bytes(n);
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(in.Byte());
        std::vector<Vec3> pts;
        bool closed = false;
        if (LwPolylinePoints(bytes, segments_, &pts, &closed))
          Path(std::move(pts), closed);
        else
          ++out_.skipped;
        break;
      }
      case 14: {  // colour
        uint32_t v = in.RL();
        color_ = {static_cast<int>(v & 0xFFFF), -1};
        if (color_.aci > 256) color_.aci = ProxyColor::kEntityColor;
        break;
      }
      case 20:  // fill on / off
        fill_ = in.RL() != 0;
        break;
      case 22: {  // true colour
        uint32_t v = in.RL();
        switch (v >> 24) {
          case 0xC0: color_ = {256, -1}; break;
          case 0xC1: color_ = {0, -1}; break;
          case 0xC3: color_ = {static_cast<int>(v & 0xFF), -1}; break;
          case 0xC2: color_ = {ProxyColor::kEntityColor, v & 0xFFFFFF}; break;
          default:  // red, green and blue bytes in order
            color_ = {ProxyColor::kEntityColor,
                      static_cast<int64_t>(((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF))};
        }
        break;
      }
      case 18: {  // linetype: an index in the table; all ones by layer, less one by block
        const uint32_t v = in.RL();
        line_.linetype = v >= 0xFFFFFFFEu ? ProxyLine::kByEntity : static_cast<int64_t>(v);
        break;
      }
      case 23: {  // lineweight in hundredths of a millimetre; negative: by layer, block, default
        const int32_t v = in.SL();
        line_.lineweight = v >= 0 && v <= 211 ? v : -1;
        break;
      }
      case 24: {  // linetype scale
        const double v = in.RD();
        line_.linetype_scale = v > 0 ? v : 1;
        break;
      }
      case 27: {  // clip boundary pushed
        Vec3 normal = in.P3(), origin = in.P3();
        const uint32_t n = in.RL();
        if (n > in.left() / 16) {
          in.Skip(in.left() + 1);
          break;
        }
        std::vector<Vec3> boundary;
        boundary.reserve(n);
        // The points lie in the plane of the normal (its object coordinates), from the origin.
        const Vec3 nz = Unit(normal), ax = PlaneXAxis(nz), ay = Cross(nz, ax);
        for (uint32_t i = 0; i < n; ++i) {
          const double x = in.RD(), y = in.RD();
          boundary.push_back(ApplyPoint(xf_, Add(origin, Add(Scale(ax, x), Scale(ay, y)))));
        }
        // The two matrices, front and back clipping and whether the boundary is drawn follow;
        // a plan view has no use for them.
        if (!in.ok()) break;
        if (clip_stack_.size() >= kMaxTransformDepth) break;
        bool finite = boundary.size() >= 3;
        for (const Vec3& p : boundary) finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
        // A boundary of fewer than three points clips nothing away: the clip before stays.
        const int parent = clip_stack_.empty() ? -1 : clip_stack_.back();
        if (finite) {
          out_.clips.push_back({std::move(boundary), parent});
          clip_stack_.push_back(static_cast<int>(out_.clips.size()) - 1);
        } else {
          clip_stack_.push_back(parent);
        }
        break;
      }
      case 28:  // clip boundary popped
        if (!clip_stack_.empty()) clip_stack_.pop_back();
        break;
      case 29:    // transform pushed
      case 30: {  // the same with data that follow
        Matrix m;
        for (double& d : m) d = in.RD();
        if (!in.ok()) break;
        if (stack_.size() < kMaxTransformDepth) stack_.push_back(xf_);
        xf_ = Multiply(xf_, m);
        break;
      }
      case 31:  // transform popped
        if (!stack_.empty()) {
          xf_ = stack_.back();
          stack_.pop_back();
        }
        break;
      default:
        ++out_.skipped;
        break;
    }
  }

 private:
  ProxyText TextStart(Cursor& in) {
    ProxyText t;
    t.position = in.P3();
    t.normal = in.P3();
    t.direction = in.P3();
    return t;
  }
  void Path(std::vector<Vec3> pts, bool closed, bool filled = false) {
    if (pts.empty()) return;
    for (Vec3& p : pts) {
      p = ApplyPoint(xf_, p);
      // Sums of huge values overflow: such a path is left out, not drawn to infinity.
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
        ++out_.skipped;
        return;
      }
    }
    out_.paths.push_back({std::move(pts), closed, filled, color_, line_, Clip()});
  }
  void Text(ProxyText t) {
    if (!std::isfinite(Length(ApplyPoint(xf_, t.position)))) {
      ++out_.skipped;
      return;
    }
    // The text's size goes with the transform's scale along its direction.
    Vec3 dir = ApplyVector(xf_, t.direction);
    Vec3 up = ApplyVector(xf_, Cross(Unit(t.normal), Unit(t.direction)));
    t.position = ApplyPoint(xf_, t.position);
    t.height *= Length(up) > 0 ? Length(up) : 1;
    t.direction = dir;
    t.normal = ApplyVector(xf_, t.normal);
    t.color = color_;
    t.clip = Clip();
    out_.texts.push_back(std::move(t));
  }

  int Clip() const { return clip_stack_.empty() ? -1 : clip_stack_.back(); }

  ProxyGraphics& out_;
  int segments_;
  ProxyColor color_;
  ProxyLine line_;
  std::vector<int> clip_stack_;  // per clip pushed, the clip in force after it
  bool fill_ = false;
  Matrix xf_ = kIdentity;
  std::vector<Matrix> stack_;
};

}  // namespace

std::vector<uint8_t> ProxyGraphicsBytes(const Object& proxy) {
  std::vector<uint8_t> out;
  bool in_graphics = false;
  for (const Tag& t : proxy.tags) {
    if (t.code == 92 || t.code == 160) {
      in_graphics = true;
      out.reserve(static_cast<size_t>(std::max<int64_t>(0, std::min<int64_t>(t.integer, 1 << 26))));
      continue;
    }
    if (!in_graphics) continue;
    if (t.code != 310) break;
    if (!AppendHexBytes(t.text, out)) return out;
  }
  return out;
}

ProxyGraphics ParseProxyGraphics(std::span<const uint8_t> data, int segments) {
  ProxyGraphics out;
  Cursor head(data);
  // The data start with their size and the number of chunks.
  uint32_t size = head.RL();
  uint32_t count = head.RL();
  if (!head.ok()) {
    out.error = "graphics data shorter than their header";
    return out;
  }
  if (size < data.size()) data = data.first(size);
  Reader reader(out, segments);
  size_t at = 8;
  for (uint32_t i = 0; i < count; ++i) {
    Cursor c(data.subspan(std::min(at, data.size())));
    uint32_t chunk = c.RL();
    uint32_t type = c.RL();
    if (!c.ok() || chunk < 8 || chunk > data.size() - at) {
      out.error = "chunk " + std::to_string(i) + " at byte " + std::to_string(at) +
                  " does not fit in the data";
      return out;
    }
    Cursor fields(data.subspan(at + 8, chunk - 8));
    reader.Chunk(type, fields);
    if (!fields.ok()) {
      out.error = "chunk " + std::to_string(i) + " (type " + std::to_string(type) +
                  ") at byte " + std::to_string(at) + " is shorter than its fields";
      return out;
    }
    at += chunk;
  }
  return out;
}

}  // namespace vz::engine::model
