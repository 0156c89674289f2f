/*
 * Turns W2D records into opcode bytes appended to one output string, which Body and Stream later
 * wrap. Write splits over-long binary point runs and hands each piece to WriteOne. WriteOne picks
 * an opcode row from the operation, the encoding and whether every coordinate step fits 16 bits,
 * then writes that row's prefix and its operands. Binary coordinates are steps from last_, the
 * last point written by an earlier record, so records must be written in stream order. Body
 * deflates the whole output into one block for the compressed encoding, and Stream adds the header
 * and the closing opcode.
 */
#include "engine/dwf/w2d_writer.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "engine/dwf/w2d_compress.h"
#include "engine/dwf/w2d_opcodes.h"
#include "engine/dwf/w2d_strings.h"

namespace vz::engine::dwf {
namespace {

std::string Num(int64_t v) { return std::to_string(v); }

// Ten significant digits in %g form: 0.5 prints as "0.5" and 1e20 as "1e+20".
std::string Real(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

std::string AsciiColor(Rgba c) {
  return Num(c.r) + "," + Num(c.g) + "," + Num(c.b) + "," + Num(c.a);
}

}  // namespace

// Little-endian, so 0x1234 is written as 0x34 and then 0x12; U32 uses the same order.
void W2dWriter::U16(uint16_t v) {
  Byte(static_cast<uint8_t>(v));
  Byte(static_cast<uint8_t>(v >> 8));
}

void W2dWriter::U32(uint32_t v) {
  for (int i = 0; i < 4; ++i) Byte(static_cast<uint8_t>(v >> (8 * i)));
}

// Values 1 to 255 take one byte; larger counts write a zero byte and then n - 256 in 16 bits, so
// 300 gives 0x00 and then 44. The largest count that fits is 65535 + 256 = 65791, which is
// kMaxBinaryCount. Zero has no encoding because a zero byte announces the long form.
void W2dWriter::Count(size_t n) {
  if (n == 0 || n > kMaxBinaryCount) throw std::logic_error("W2D count out of range");
  if (n < 256) {
    Byte(static_cast<uint8_t>(n));
  } else {
    Byte(0);
    U16(static_cast<uint16_t>(n - 256));
  }
}

// Although the text is absolute, last_ still moves, so a binary step written after an extended
// ASCII record starts from this point.
void W2dWriter::AsciiPoint(LogicalPoint p) {
  Text(Num(p.x) + "," + Num(p.y));
  last_ = p;
}

// Writes the step from last_ rather than the point itself. The subtraction wraps in 32 bits, so a
// negative step is stored in two's complement: from (100,50) to (90,60) the 16-bit form writes
// 0xFFF6 and then 0x000A. The short form truncates, so it is only chosen after StepsFit16 has
// agreed.
void W2dWriter::Relative(LogicalPoint p, bool short_form) {
  auto dx = static_cast<uint32_t>(p.x - last_.x);
  auto dy = static_cast<uint32_t>(p.y - last_.y);
  if (short_form) {
    U16(static_cast<uint16_t>(dx));
    U16(static_cast<uint16_t>(dy));
  } else {
    U32(dx);
    U32(dy);
  }
  last_ = p;
}

// Walks the points from last_ the way Relative will write them, but without moving last_. An empty
// list answers true.
bool W2dWriter::StepsFit16(const std::vector<LogicalPoint>& pts) const {
  LogicalPoint prev = last_;
  for (LogicalPoint p : pts) {
    int64_t dx = p.x - prev.x, dy = p.y - prev.y;
    if (dx < INT16_MIN || dx > INT16_MAX || dy < INT16_MIN || dy > INT16_MAX) return false;
    prev = p;
  }
  return true;
}

void W2dWriter::Write(const W2dRecord& r) {
  bool chained = r.op == W2dOp::kPolyline || r.op == W2dOp::kPolytriangle ||
                 r.op == W2dOp::kPolymarker;
  if (!binary() || !chained || r.points.size() <= kMaxBinaryCount) return WriteOne(r);
  // Pieces overlap by the points the next piece needs to go on where this one stopped.
  size_t overlap = r.op == W2dOp::kPolyline ? 1 : r.op == W2dOp::kPolytriangle ? 2 : 0;
  W2dRecord piece = r;
  // A piece keeps 1 earlier point for a polyline, 2 for a polytriangle and none for a polymarker.
  // For example, a 70000-point polyline becomes points 0..65790 and then 65790..69999, and the
  // repeated point is written as a zero step. The loop condition stops before a piece that would
  // hold only overlap points.
  for (size_t from = 0; from + overlap < r.points.size(); from += kMaxBinaryCount - overlap) {
    size_t to = std::min(r.points.size(), from + kMaxBinaryCount);
    piece.points.assign(r.points.begin() + static_cast<ptrdiff_t>(from),
                        r.points.begin() + static_cast<ptrdiff_t>(to));
    WriteOne(piece);
    if (to == r.points.size()) break;
  }
}

void W2dWriter::WriteOne(const W2dRecord& r) {
  // For a circle, the radius must also fit 16 bits. StepsFit16 is only consulted for binary
  // streams.
  bool short_form = binary() && StepsFit16(r.points) &&
                    (r.op != W2dOp::kCircle || r.radius <= 0xFFFF);
  // Count throws on a count outside 1..kMaxBinaryCount and on an empty contour list. A contour set
  // that fails this test is passed false below, so it does not ask for the binary opcode.
  bool counts_fit = std::all_of(r.counts.begin(), r.counts.end(),
                                [](uint32_t c) { return c >= 1 && c <= kMaxBinaryCount; }) &&
                    r.counts.size() <= kMaxBinaryCount && !r.counts.empty();
  const OpcodeInfo* row = ChooseOpcode(r.op, binary() && (r.op != W2dOp::kContourSet || counts_fit),
                                       short_form);
  // A layer name and a colour outside the map have no binary single-byte form.
  if (binary() && r.op == W2dOp::kLayer && !r.text.empty()) row = FindName("Layer");
  // The single-byte operand holds only 0..255, so any other value is refused here rather than
  // truncated later.
  if (binary() && r.op == W2dOp::kColorIndex && (r.value < 0 || r.value > 255))
    throw std::logic_error("W2D colour index out of range");
  // Images have extended binary opcodes only, which ASCII streams may hold as well.
  if (r.op == W2dOp::kImage) row = FindCode(static_cast<uint16_t>(r.value));
  if (!row) throw std::logic_error("W2D operation without an opcode");

  // Writes the opcode. An ASCII byte is followed by a blank when operands follow, and an extended
  // ASCII opcode writes "(" and its name, a metadata record supplying its own name. Extended
  // binary opcodes write their brace, length and code in their operand case, because the length
  // depends on the operands.
  switch (row->form) {
    case OpcodeForm::kAsciiByte: Byte(row->byte); if (row->operands != Operands::kNone) Byte(' '); break;
    case OpcodeForm::kBinaryByte: Byte(row->byte); break;
    case OpcodeForm::kExtendedAscii:
      Text("(");
      Text(r.op == W2dOp::kMetadata ? std::string_view(r.name) : row->name);
      break;
    case OpcodeForm::kExtendedBinary: break;
  }
  switch (row->operands) {
    case Operands::kNone: break;
    case Operands::kAInt: Text(Num(r.value)); break;
    case Operands::kAPoints:
      Text(Num(static_cast<int64_t>(r.points.size())));
      for (LogicalPoint p : r.points) {
        Text(" ");
        AsciiPoint(p);
      }
      break;
    case Operands::kALine:
      AsciiPoint(r.points.at(0));
      Text(" ");
      AsciiPoint(r.points.at(1));
      break;
    case Operands::kACircle:
      AsciiPoint(r.points.at(0));
      Text(" " + Num(r.radius));
      break;
    // Only the low byte of the value is kept.
    case Operands::kBByte: Byte(static_cast<uint8_t>(r.value)); break;
    case Operands::kBLong: U32(static_cast<uint32_t>(r.value)); break;
    // Binary colours are written blue, green, red, alpha.
    case Operands::kBRgba:
      Byte(r.color.b);
      Byte(r.color.g);
      Byte(r.color.r);
      Byte(r.color.a);
      break;
    case Operands::kBPoints32:
    case Operands::kBPoints16:
      // The first step starts from wherever the previous record left last_.
      Count(r.points.size());
      for (LogicalPoint p : r.points) Relative(p, row->operands == Operands::kBPoints16);
      break;
    case Operands::kBLine32:
    case Operands::kBLine16:
      Relative(r.points.at(0), row->operands == Operands::kBLine16);
      Relative(r.points.at(1), row->operands == Operands::kBLine16);
      break;
    case Operands::kBCircle32:
      Relative(r.points.at(0), false);
      U32(r.radius);
      break;
    case Operands::kBCircle16:
      Relative(r.points.at(0), true);
      U16(static_cast<uint16_t>(r.radius));
      break;
    case Operands::kBArc32:
      Relative(r.points.at(0), false);
      U32(r.radius);
      U16(r.start);
      U16(r.end);
      break;
    case Operands::kBEllipse32:
      Relative(r.points.at(0), false);
      U32(r.radius);
      U32(r.radius2);
      U16(r.start);
      U16(r.end);
      U16(r.tilt);
      break;
    case Operands::kBText32:
      Relative(r.points.at(0), false);
      Text(FormatW2dString(r.text));
      break;
    case Operands::kBFont: {
      const FontSpec& f = r.font;
      U16(0x0001 | 0x0020 | 0x0040 | 0x0080 | 0x0200 | 0x0400);
      Text(FormatW2dString(f.name));
      U32(f.height);
      U16(f.rotation);
      U16(f.width_scale);
      U16(f.oblique);
      U32(f.flags);
      break;
    }
    // The layer number is written like a point count, so a value of 0 or above kMaxBinaryCount
    // throws.
    case Operands::kBLayer: Count(static_cast<size_t>(r.value)); break;
    case Operands::kBContour32:
    case Operands::kBContour16:
      // Writes the number of contours, then each contour's point count, then every point of all
      // contours as one run of steps.
      Count(r.counts.size());
      for (uint32_t c : r.counts) Count(c);
      for (LogicalPoint p : r.points) Relative(p, row->operands == Operands::kBContour16);
      break;
    case Operands::kXColor: Text(" " + AsciiColor(r.color)); break;
    case Operands::kXColorMap:
      Text(" " + Num(static_cast<int64_t>(r.colors.size())));
      for (Rgba c : r.colors) Text(" " + AsciiColor(c));
      break;
    case Operands::kXInt: Text(" " + Num(r.value)); break;
    case Operands::kXLayer:
      Text(" " + Num(r.value));
      if (!r.text.empty()) Text(" " + FormatW2dString(r.text));
      break;
    case Operands::kXFont: {
      const FontSpec& f = r.font;
      Text(" (Name " + FormatW2dString(f.name) + ") (Height " + Num(f.height) + ") (Rotation " +
           Num(f.rotation) + ") (Widthscale " + Num(f.width_scale) + ") (Oblique " +
           Num(f.oblique) + ") (Flags " + Num(f.flags) + ")");
      break;
    }
    case Operands::kXText:
      Text(" ");
      AsciiPoint(r.points.at(0));
      Text(" " + FormatW2dString(r.text));
      break;
    case Operands::kXCircle:
      Text(" ");
      AsciiPoint(r.points.at(0));
      Text(" " + Num(r.radius) + " " + Num(r.start) + "," + Num(r.end));
      break;
    case Operands::kXEllipse:
      Text(" ");
      AsciiPoint(r.points.at(0));
      Text(" " + Num(r.radius) + "," + Num(r.radius2) + " " + Num(r.start) + "," + Num(r.end) +
           " " + Num(r.tilt));
      break;
    case Operands::kXContour:
      Text(" " + Num(static_cast<int64_t>(r.counts.size())));
      for (uint32_t c : r.counts) Text(" " + Num(c));
      for (LogicalPoint p : r.points) {
        Text(" ");
        AsciiPoint(p);
      }
      break;
    case Operands::kXBackground: Text(" " + AsciiColor(r.color)); break;
    case Operands::kXString: Text(" " + FormatW2dString(r.text)); break;
    case Operands::kXPlotInfo: {
      // numbers: rotation, paper width, height, left, bottom, right, top (mm), 3x3 matrix.
      if (r.numbers.size() != 16) throw std::logic_error("W2D plot info needs 16 numbers");
      // Truncated toward zero, so 90.7 prints as 90.
      Text(" show " + Num(static_cast<int64_t>(r.numbers[0])) + " mm");
      for (size_t i = 1; i < 7; ++i) Text(" " + Real(r.numbers[i]));
      Text(" (");
      // Three rows of three: row 0 takes numbers 7, 8 and 9, and row 2 takes 13, 14 and 15.
      for (size_t row_i = 0; row_i < 3; ++row_i)
        Text("(" + Real(r.numbers[7 + 3 * row_i]) + " " + Real(r.numbers[8 + 3 * row_i]) + " " +
             Real(r.numbers[9 + 3 * row_i]) + ")");
      Text(")");
      break;
    }
    case Operands::kXView: {
      LogicalPoint saved = last_;  // readers do not go on from the view's corners
      Text(" ");
      AsciiPoint(r.points.at(0));
      Text(" ");
      AsciiPoint(r.points.at(1));
      last_ = saved;
      break;
    }
    case Operands::kEColorMap: {
      size_t n = r.colors.size();
      // A single count byte carries the size, so 256 is stored as 0 (256 & 0xFF).
      if (n == 0 || n > 256) throw std::logic_error("W2D colour map size out of range");
      Byte('{');
      // The length counts every byte after itself: the 2-byte code, the count byte, four bytes per
      // colour and the closing brace. For 256 colours that is 1028.
      U32(static_cast<uint32_t>(2 + 1 + 4 * n + 1));
      U16(row->code);
      Byte(static_cast<uint8_t>(n & 0xFF));
      for (Rgba c : r.colors) {
        Byte(c.b);
        Byte(c.g);
        Byte(c.r);
        Byte(c.a);
      }
      Byte('}');
      break;
    }
    case Operands::kEImage: {
      const auto code = static_cast<uint16_t>(r.value);
      // Only these image kinds carry their own colour map; for the others n stays 0 and r.colors
      // is not written.
      bool local_map = code == kImageBitonalCode || code == kImageGroup3xCode ||
                       code == kImageMappedCode || code == kImageGroup4MappedCode;
      size_t n = local_map ? r.colors.size() : 0;
      if (local_map && (n == 0 || n > 256)) throw std::logic_error("W2D image colour map size out of range");
      if (r.numbers.size() != 2 || r.points.size() != 2 || r.numbers[0] < 1 || r.numbers[1] < 1 ||
          r.numbers[0] > 0xFFFF || r.numbers[1] > 0xFFFF || r.text.size() > 0xFFFFFF00u)
        throw std::logic_error("W2D image without its size, corners or within the limits");
      // The length counts the code (2), columns and rows (4), two 32-bit corner steps (16), the
      // identifier (4), the optional count byte, 4 bytes per colour, the data size (4), the data
      // and the closing brace. A bitonal image with two colours and 100 data bytes gives 140.
      size_t length = 2 + 4 + 16 + 4 + (local_map ? 1 : 0) + 4 * n + 4 +
                      r.text.size() + 1;
      Byte('{');
      U32(static_cast<uint32_t>(length));
      U16(code);
      U16(static_cast<uint16_t>(r.numbers[0]));
      U16(static_cast<uint16_t>(r.numbers[1]));
      // Like any other point, each corner is a step from the previous one and moves last_.
      for (LogicalPoint p : r.points) Relative(p, false);
      U32(0);  // identifier: not referred to
      if (local_map) Byte(static_cast<uint8_t>(n & 0xFF));
      // Unlike the blue-first colour map above, image map entries are written red first.
      for (Rgba c : local_map ? r.colors : std::vector<Rgba>{}) {
        Byte(c.r);
        Byte(c.g);
        Byte(c.b);
        Byte(c.a);
      }
      U32(static_cast<uint32_t>(r.text.size()));
      Text(r.text);
      Byte('}');
      break;
    }
    default: throw std::logic_error("W2D operand layout not written");
  }
  if (row->form == OpcodeForm::kExtendedAscii) Text(")");
  // In ASCII streams each record ends its own line; binary streams have no separators.
  if (!binary()) Text("\n");
}

// For kCompressed, every call deflates the whole output again. The result is framed as '{', a
// 4-byte little-endian length covering the 2-byte code, the packed data and '}', then the code,
// the data and '}'. Other encodings return the output unchanged.
std::string W2dWriter::Body() const {
  if (encoding_ != W2dEncoding::kCompressed) return out_;
  std::string packed = DeflateW2d(out_);
  std::string block = "{";
  auto length = static_cast<uint32_t>(2 + packed.size() + 1);
  for (int i = 0; i < 4; ++i) block += static_cast<char>(length >> (8 * i));
  block += static_cast<char>(kZlibCompressedCode & 0xFF);
  block += static_cast<char>(kZlibCompressedCode >> 8);
  block += packed;
  block += '}';
  return block;
}

// Only ASCII streams get line breaks around the body; a compressed stream counts as binary here.
std::string W2dWriter::Stream(std::string_view header) const {
  std::string s(header);
  s += binary() ? "" : "\n";
  s += Body();
  s += binary() ? "" : "\n";
  s += "(EndOfDWF)";
  return s;
}

}  // namespace vz::engine::dwf
