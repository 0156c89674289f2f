/*
 * Parses compiled shape font files into an ShxFont and turns one shape's byte codes into
 * polylines. ReadShxFont finds the text header ended by "\r\n" and 0x1A, then picks the layout by
 * the tag before it. It hands the body to one of three readers, which record the font information
 * and each shape's code offset and length inside the font's own data. Bytes makes every index read
 * bounds-checked and turns failures into ShxError naming file and offset. Interpreter walks the
 * codes; a shape and all its subshapes share one pen position, pen state, scale and position
 * stack, bounded by the kMax limits.
 */
#include "engine/render/shx_font.h"

#include <cmath>
#include <string_view>

#include "engine/io/regular_file.h"
#include "engine/render/shx_format.h"

namespace vz::engine::render {
namespace {

constexpr double kOctant = kPi / 4;

// Bounds-checked little-endian reads over the file, with errors that name file and offset.
class Bytes {
 public:
  // Holds references only, so the vector and string must outlive the reader. For that reason
  // ReadShxFont builds it from the font's own members after moving the inputs in.
  Bytes(const std::vector<uint8_t>& data, const std::string& path) : d_(data), path_(path) {}

  [[noreturn]] void Fail(size_t offset, const std::string& what) const {
    throw ShxError(path_ + ": offset " + std::to_string(offset) + ": " + what);
  }
  void Need(size_t offset, size_t n, const char* what) const {
    // Written as a subtraction so that offset + n cannot wrap. For example, with 10 bytes, offset
    // 8 and n 4 fail because 4 > 10 - 8.
    if (offset > d_.size() || n > d_.size() - offset)
      Fail(offset, std::string(what) + " runs past the end of the file (" +
                       std::to_string(d_.size()) + " bytes)");
  }
  uint16_t U16(size_t offset, const char* what) const {
    Need(offset, 2, what);
    // Low byte first: bytes 0x34, 0x12 give 0x1234.
    return static_cast<uint16_t>(d_[offset] | d_[offset + 1] << 8);
  }
  uint32_t U32(size_t offset, const char* what) const {
    Need(offset, 4, what);
    return static_cast<uint32_t>(d_[offset]) | static_cast<uint32_t>(d_[offset + 1]) << 8 |
           static_cast<uint32_t>(d_[offset + 2]) << 16 |
           static_cast<uint32_t>(d_[offset + 3]) << 24;
  }
  size_t size() const { return d_.size(); }
  // Unchecked; callers first cover the range with Need.
  uint8_t operator[](size_t i) const { return d_[i]; }

 private:
  const std::vector<uint8_t>& d_;
  const std::string& path_;
};

// The length of the NUL-terminated name at the start of a definition, with its NUL.
size_t NameLength(const Bytes& b, size_t offset, size_t length) {
  // A zero length fails at once. The count includes the NUL, so "A" followed by NUL gives 2.
  for (size_t i = 0; i < length; ++i)
    if (b[offset + i] == 0) return i + 1;
  b.Fail(offset, "shape name without its terminating NUL within " + std::to_string(length) +
                     " bytes");
}

// Adds a definition (name + shape bytes) at [offset, offset + length).
void AddShape(ShxFont& f, const Bytes& b, uint32_t number, size_t offset, size_t length) {
  // Checking the whole definition first lets NameLength index it without further checks.
  b.Need(offset, length, ("definition of shape " + std::to_string(number)).c_str());
  size_t name = NameLength(b, offset, length);
  // For example, a 5-byte definition of "A", NUL and 3 code bytes records offset + 2 and length 3.
  // A repeated number replaces the earlier entry.
  f.shapes[number] = {offset + name, length - name};
}

// Font information: name, above, below, modes (and for unifonts encoding, embedding).
void ReadInfo(ShxFont& f, const Bytes& b, size_t offset, size_t length) {
  b.Need(offset, length, "font information");
  size_t name = NameLength(b, offset, length);
  // name - 1 leaves out the NUL.
  f.name.assign(reinterpret_cast<const char*>(f.data.data() + offset), name - 1);
  size_t p = offset + name, end = offset + length;
  if (end - p < 2) b.Fail(p, "font information without the above and below heights");
  f.above = b[p];
  f.below = b[p + 1];
  // The modes byte is optional and defaults to 0; any bytes after it are not read.
  f.modes = end - p > 2 ? b[p + 2] : 0;
  f.has_info = true;
}

void ReadShapesFile(ShxFont& f, const Bytes& b, size_t p) {
  // p and p + 2 hold the first and last numbers, which reading the index does not need.
  uint16_t count = b.U16(p + 4, "shape count");
  size_t index = p + 6;
  b.Need(index, size_t{count} * shx::kShapesIndexEntry, "shape index");
  // Definitions follow the index back to back, so each starts where the previous one's length
  // ends. For example, a count of 2 puts the first definition at p + 14.
  size_t def = index + size_t{count} * shx::kShapesIndexEntry;
  for (size_t i = 0; i < count; ++i) {
    size_t entry = index + i * shx::kShapesIndexEntry;
    uint16_t number = b.U16(entry, "shape number");
    uint16_t length = b.U16(entry + 2, "shape length");
    // Number 0 is the font information, not a drawable shape.
    if (number == 0) ReadInfo(f, b, def, length);
    else AddShape(f, b, number, def, length);
    def += length;
  }
}

void ReadBigFontFile(ShxFont& f, const Bytes& b, size_t p) {
  // The index entry size at p is not read; entries are taken as kBigFontIndexEntry bytes each.
  uint16_t count = b.U16(p + 2, "shape count");
  uint16_t ranges = b.U16(p + 4, "escape range count");
  size_t at = p + 6;
  b.Need(at, size_t{ranges} * shx::kBigFontRange, "escape ranges");
  for (size_t i = 0; i < ranges; ++i, at += shx::kBigFontRange) {
    uint16_t first = b.U16(at, "escape range"), last = b.U16(at + 2, "escape range");
    // Ranges are stored as u16 but name single lead bytes, so a value above 0xFF or a reversed
    // pair is rejected.
    if (first > 0xFF || last > 0xFF || first > last)
      b.Fail(at, "escape range " + std::to_string(first) + ".." + std::to_string(last) +
                     " is not a range of lead bytes");
    f.escape_ranges.emplace_back(static_cast<uint8_t>(first), static_cast<uint8_t>(last));
  }
  b.Need(at, size_t{count} * shx::kBigFontIndexEntry, "shape index");
  for (size_t i = 0; i < count; ++i, at += shx::kBigFontIndexEntry) {
    uint16_t number = b.U16(at, "shape number");
    uint16_t length = b.U16(at + 2, "shape length");
    // Big font offsets are absolute file offsets, so definitions can sit anywhere in the file.
    uint32_t offset = b.U32(at + 4, "shape offset");
    if (length == 0) continue;  // unused slot
    if (number == 0) ReadInfo(f, b, offset, length);
    else AddShape(f, b, number, offset, length);
  }
}

void ReadUnifontFile(ShxFont& f, const Bytes& b, size_t p) {
  // The count includes the font information, which is why the loop below starts at 1 and reads
  // count - 1 shapes.
  uint32_t count = b.U32(p, "shape count");
  uint16_t info = b.U16(p + 4, "font information length");
  ReadInfo(f, b, p + 6, info);
  // In the check below, std::min keeps the remaining size from wrapping when the information runs
  // to the end of the file, and count > 0 keeps count - 1 from wrapping. For example, 20 bytes
  // left allow at most 4 more entries, so a count of 6 fails.
  size_t at = p + 6 + info;
  // Each entry takes at least 5 bytes: a count past what the file can hold is broken.
  if (count > 0 && count - 1 > (b.size() - std::min(at, b.size())) / 5)
    b.Fail(p, "shape count " + std::to_string(count) + " does not fit in the file");
  for (uint32_t i = 1; i < count; ++i) {
    uint16_t number = b.U16(at, "shape number");
    uint16_t length = b.U16(at + 2, "shape length");
    // Unifont shape numbers are the full 16-bit value read from the entry.
    AddShape(f, b, number, at + 4, length);
    at += 4 + size_t{length};
  }
}

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

bool ShxFont::IsLeadByte(uint8_t lead) const {
  // Ranges are inclusive at both ends.
  for (auto [first, last] : escape_ranges)
    if (lead >= first && lead <= last) return true;
  return false;
}

ShxFont ReadShxFont(std::vector<uint8_t> data, std::string path) {
  ShxFont f;
  f.path = std::move(path);
  f.data = std::move(data);
  Bytes b(f.data, f.path);
  // A file shorter than kMaxHeaderText is searched only up to its end.
  size_t limit = std::min(f.data.size(), shx::kMaxHeaderText);
  size_t eof = 0;
  while (eof < limit && f.data[eof] != 0x1A) ++eof;
  if (eof == limit) b.Fail(0, "not a shape font: no header line");
  // The view includes the 0x1A so the check below can match the whole "\r\n\x1A" ending.
  std::string_view header(reinterpret_cast<const char*>(f.data.data()), eof + 1);
  if (!EndsWith(header, shx::kHeaderEnd)) b.Fail(eof, "not a shape font: header line not ended");
  header.remove_suffix(shx::kHeaderEnd.size());
  // The layout's numbers start right after the 0x1A.
  size_t body = eof + 1;
  // Only the end of the header line is compared, so any text before the tag is accepted.
  if (EndsWith(header, shx::kShapesTag) || EndsWith(header, shx::kShapesTagNewer)) {
    f.kind = ShxFont::Kind::kShapes;
    ReadShapesFile(f, b, body);
  } else if (EndsWith(header, shx::kBigFontTag)) {
    f.kind = ShxFont::Kind::kBigFont;
    ReadBigFontFile(f, b, body);
  } else if (EndsWith(header, shx::kUnifontTag)) {
    f.kind = ShxFont::Kind::kUnifont;
    ReadUnifontFile(f, b, body);
  } else {
    b.Fail(0, "not a shape font: header \"" + std::string(header) + "\" names no known layout");
  }
  return f;
}

ShxFont LoadShxFont(const std::string& path) {
  // A support folder may hold anything under a font's name: only a regular file is read, and
  // no shape font comes near 64 MiB.
  std::string bytes;
  try {
    bytes = io::ReadRegularFile(path, uint64_t{64} << 20);
  } catch (const io::InputFileError& e) {
    // Read errors are rethrown as ShxError, so callers handle one exception type for both reading
    // and parsing.
    throw ShxError(std::string(e.what()) + " (a font file)");
  }
  // The bytes are kept in the ShxFont because shapes are stored as offsets into them.
  return ReadShxFont(std::vector<uint8_t>(bytes.begin(), bytes.end()), path);
}

namespace {

class Interpreter {
 public:
  explicit Interpreter(const ShxFont& f) : f_(f) {}

  // Single use: out_ is moved out, so each InterpretShape call builds a new Interpreter.
  ShapeStrokes Run(uint32_t number) {
    root_ = number;
    Shape(number, 0, 0);
    // The last polyline is still open when the codes end without a pen-up.
    Flush();
    out_.end = pos_;
    return std::move(out_);
  }

 private:
  [[noreturn]] void Fail(size_t offset, const std::string& what) const {
    std::string where = "shape " + std::to_string(root_);
    // shape_ differs from root_ only while a subshape's codes are being read, so the message then
    // names both.
    if (shape_ != root_) where += ", in its subshape " + std::to_string(shape_);
    throw ShxError(f_.path + ": offset " + std::to_string(offset) + ": " + where + ": " + what);
  }

  void Shape(uint32_t number, int depth, size_t caller) {
    // An unknown number, whether the root or a subshape, draws nothing and leaves the pen where it
    // is.
    auto it = f_.shapes.find(number);
    if (it == f_.shapes.end()) return;
    if (depth > kMaxSubshapeDepth)
      Fail(caller, "subshapes nested deeper than " + std::to_string(kMaxSubshapeDepth));
    uint32_t outer = shape_;
    shape_ = number;
    size_t p = it->second.offset, end = it->second.offset + it->second.length;
    bool skip = false;
    while (p < end) {
      // codes_ counts across the shape and all its subshapes, so the limit covers the whole call.
      if (++codes_ > kMaxCodesPerShape)
        Fail(p, "more than " + std::to_string(kMaxCodesPerShape) + " codes");
      size_t at = p;
      at_ = at;
      uint8_t code = f_.data[p++];
      // kVerticalOnly affects only the one code after it: apply is taken from skip, and skip is
      // cleared right away. The skipped code's argument bytes are still consumed, so the stream
      // stays aligned.
      bool apply = !skip;
      skip = false;
      // Arguments come only from the shape's own range, so a code cut off by the shape's end fails
      // instead of reading into the next definition.
      auto arg = [&]() -> uint8_t {
        if (p >= end) Fail(at, "code " + std::to_string(code) + " is cut off by the shape's end");
        return f_.data[p++];
      };
      auto sarg = [&]() { return static_cast<int8_t>(arg()); };
      // A vector byte. For example, 0x34 is length 3 in direction 4, (0, 1), so the pen moves up 3
      // × scale. Directions are points on a square, not unit vectors, so 0x31 moves by (3, 1.5).
      if (code >> 4) {
        const shx::Direction& d = shx::kDirections[code & 0xF];
        double len = (code >> 4) * scale_;
        if (apply) MoveBy(d.x * len, d.y * len);
        continue;
      }
      switch (code) {
        case shx::kEnd:
          // Ends only this shape; a caller's loop carries on after its subshape code.
          shape_ = outer;
          return;
        case shx::kPenDown:
          if (apply) pen_ = true;
          break;
        case shx::kPenUp:
          if (apply) {
            pen_ = false;
            // Ending the polyline here keeps the next pen-down stroke from joining it.
            Flush();
          }
          break;
        case shx::kDivide:
        case shx::kMultiply: {
          // The factor byte is read even when the code is skipped. Factors compound: a divide by 2
          // then a multiply by 3 gives a scale of 1.5.
          uint8_t k = arg();
          if (!apply) break;
          if (k == 0) Fail(at, "scale factor 0");
          scale_ = code == shx::kDivide ? scale_ / k : scale_ * k;
          if (scale_ > 1e6 || scale_ < 1e-6) Fail(at, "scale factor out of range");
          break;
        }
        case shx::kPush:
          if (!apply) break;
          if (stack_.size() >= kMaxPositionStack)
            Fail(at, "position stack deeper than " + std::to_string(kMaxPositionStack));
          // Only the position is saved; a pop does not restore pen state or scale.
          stack_.push_back(pos_);
          break;
        case shx::kPop:
          if (!apply) break;
          if (stack_.empty()) Fail(at, "position restored from an empty stack");
          // The polyline is flushed first, so jumping back does not join the old polyline to what
          // follows.
          Flush();
          pos_ = stack_.back();
          stack_.pop_back();
          break;
        case shx::kSubshape: {
          // For example, a big font's 7, 0, 0x81, 0x40 calls shape 0x8140, and a unifont's 7,
          // 0x00, 0x41 calls 0x41.
          uint32_t sub = arg();
          if (f_.kind == ShxFont::Kind::kUnifont) {
            sub = sub << 8 | arg();
          } else if (f_.kind == ShxFont::Kind::kBigFont && sub == 0) {
            sub = arg();
            sub = sub << 8 | arg();
          }
          // The subshape runs with this shape's position, pen, scale and stack, so a scale change
          // inside it stays in force after it returns.
          if (apply) Shape(sub, depth + 1, at);
          shape_ = number;
          break;
        }
        case shx::kDisplacement: {
          int8_t dx = sarg(), dy = sarg();
          if (apply) MoveBy(dx * scale_, dy * scale_);
          break;
        }
        case shx::kDisplacements:
          for (;;) {
            int8_t dx = sarg(), dy = sarg();
            // (0, 0) ends the list. A list with no terminator fails when it reaches the shape's
            // end.
            if (dx == 0 && dy == 0) break;
            if (apply) MoveBy(dx * scale_, dy * scale_);
          }
          break;
        case shx::kOctantArc: {
          uint8_t r = arg();
          int8_t sc = sarg();
          if (apply) OctantArc(0, 0, r, sc);
          break;
        }
        case shx::kFractionalArc: {
          uint8_t start = arg(), stop = arg(), high = arg(), low = arg();
          int8_t sc = sarg();
          // The 16-bit radius is high byte first.
          if (apply) OctantArc(start, stop, high << 8 | low, sc);
          break;
        }
        case shx::kBulgeArc: {
          int8_t dx = sarg(), dy = sarg(), bulge = sarg();
          if (apply) BulgeTo(dx, dy, bulge);
          break;
        }
        case shx::kBulgeArcs:
          for (;;) {
            int8_t dx = sarg(), dy = sarg();
            // Unlike the single bulge code, the terminator is only the two zero bytes; no bulge
            // byte follows it.
            if (dx == 0 && dy == 0) break;
            int8_t bulge = sarg();
            if (apply) BulgeTo(dx, dy, bulge);
          }
          break;
        case shx::kVerticalOnly:
          // Text is drawn horizontally: the next command is read but not applied.
          skip = true;
          break;
        default:
          // Codes 15 and the other values without a meaning draw nothing.
          break;
      }
    }
    shape_ = outer;
  }

  void AddPoint(Pt p) {
    // Counted across the whole call, subshapes included. The error names the offset of the code
    // being applied.
    if (++points_ > kMaxPointsPerShape)
      Fail(at_, "more than " + std::to_string(kMaxPointsPerShape) + " points");
    current_.push_back(p);
  }

  void LineTo(Pt p) {
    // With the pen down, a new polyline starts at the current position. With the pen up, only the
    // position moves.
    if (pen_) {
      if (current_.empty()) AddPoint(pos_);
      AddPoint(p);
    }
    pos_ = p;
  }

  void MoveBy(double dx, double dy) { LineTo({pos_.x + dx, pos_.y + dy}); }

  void Flush() {
    // A polyline of fewer than two points draws nothing and is dropped.
    if (current_.size() >= 2) out_.strokes.push_back(std::move(current_));
    current_.clear();
  }

  // Arc about a centre from angle a0 by `sweep` (radians, negative clockwise).
  void Arc(Pt c, double r, double a0, double sweep) {
    // Segments span at most π/16: a quarter circle gives 8, and even a zero sweep gives 1. Points
    // are added after the start, which is already the pen position. Going through LineTo means an
    // arc with the pen up only moves.
    int n = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (kPi / 16))));
    for (int i = 1; i <= n; ++i) {
      double a = a0 + sweep * i / n;
      LineTo({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
  }

  // Octant arcs (offsets 0) and fractional arcs: the pen is on the circle at the start angle.
  // Offsets count from the lower boundary of the octant that holds the start or the end.
  void OctantArc(uint8_t start_offset, uint8_t end_offset, int radius, int8_t sc) {
    // The 0SC byte is signed: its sign gives the direction and its magnitude the digits. For
    // example, -0x23 is clockwise from octant 2 (90°) over 3 octants.
    bool cw = sc < 0;
    int v = cw ? -static_cast<int>(sc) : sc;
    int first = (v >> 4) & 7, count = v & 7;
    // A count of 0 means all 8 octants, a full circle.
    if (count == 0) count = 8;
    double r = radius * scale_;
    // The division is done in double, so offsets are fractions of an octant. For example, a start
    // offset of 128 adds half an octant, 22.5°.
    double a0 = (first + start_offset / shx::kOffsetsPerOctant) * kOctant;
    double sweep;
    if (start_offset == 0 && end_offset == 0) {
      sweep = count * kOctant;
    } else {
      // The end octant is counted from the first one, in the direction the arc turns.
      int last = cw ? first - (count - 1) : first + (count - 1);
      double a1 = (last + end_offset / shx::kOffsetsPerOctant) * kOctant;
      sweep = cw ? a0 - a1 : a1 - a0;
      // The sweep is wrapped into (0, 2π], so an end equal to the start gives a full circle rather
      // than nothing.
      sweep = std::fmod(sweep, 2 * kPi);
      if (sweep <= 0) sweep += 2 * kPi;
    }
    if (cw) sweep = -sweep;
    // The pen lies on the circle at a0, so the centre is one radius back. For example, pen (0, 0),
    // radius 1 and a0 = 90° put the centre at (0, -1).
    Pt c{pos_.x - r * std::cos(a0), pos_.y - r * std::sin(a0)};
    Arc(c, r, a0, sweep);
  }

  void BulgeTo(int8_t dx, int8_t dy, int8_t bulge) {
    Pt a = pos_, b{pos_.x + dx * scale_, pos_.y + dy * scale_};
    if (bulge == 0 || (dx == 0 && dy == 0)) {
      LineTo(b);
      return;
    }
    // Bulge 127 is a half circle: the polyline bulge (tan of a quarter of the angle) is
    // bulge / 127.
    double t = bulge / 127.0;
    // For example, bulge 127 gives t = 1 and a sweep of π; -127 gives -π, which is clockwise.
    double sweep = 4 * std::atan(t);
    double chord = std::hypot(b.x - a.x, b.y - a.y);
    // For example, a chord of 2 with a half circle gives r = 1.
    double r = chord / (2 * std::sin(std::abs(sweep) / 2));
    double mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
    // Centre on the chord's normal, left of a->b for counter-clockwise arcs.
    double h = r * std::cos(sweep / 2) * (sweep > 0 ? 1 : -1);
    // nx, ny is the unit left normal of a→b. For a half circle h is 0, so the centre is the
    // chord's midpoint.
    double nx = -(b.y - a.y) / chord, ny = (b.x - a.x) / chord;
    Pt c{mx + nx * h, my + ny * h};
    double a0 = std::atan2(a.y - c.y, a.x - c.x);
    Arc(c, r, a0, sweep);
    // Snapping to b keeps rounding in cos and sin from drifting the pen across later codes. The
    // polyline's last point is snapped the same way.
    pos_ = b;  // exact end
    if (pen_ && !current_.empty()) current_.back() = b;
  }

  const ShxFont& f_;
  ShapeStrokes out_;
  std::vector<Pt> current_;
  std::vector<Pt> stack_;
  Pt pos_{0, 0};
  // The pen starts down, so a shape that begins with vectors draws them.
  bool pen_ = true;
  double scale_ = 1;
  size_t points_ = 0;
  // codes_ and points_ are counted per call, across subshapes.
  size_t codes_ = 0;
  size_t at_ = 0;  // offset of the code being applied
  uint32_t shape_ = 0;  // shape whose codes are read
  uint32_t root_ = 0;   // shape asked for
};

}  // namespace

ShapeStrokes InterpretShape(const ShxFont& font, uint32_t number) {
  return Interpreter(font).Run(number);
}

}  // namespace vz::engine::render
