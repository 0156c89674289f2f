/*
 * Parses a W2D byte stream opcode by opcode into W2dRecord values appended to the caller's
 * W2dStream. ReadW2d checks the twelve-byte "(DWF Vxx.xx)" or "(W2D Vxx.xx)" header, derives the
 * version and hands the rest to a Reader, whose Run loop dispatches each opcode: single bytes
 * through the byte table, "(" to extended ASCII by name and "{" to extended binary by code. Binary
 * coordinates are steps from the current point last_, which readable points also set, so records
 * depend on the order of everything before them. Compressed blocks are decoded and fed back into
 * Run, while point and decompressed-byte totals add up across all nesting against W2dLimits.
 */
#include "engine/dwf/w2d_reader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "engine/dwf/dwf_error.h"
#include "engine/dwf/w2d_compress.h"
#include "engine/dwf/w2d_opcodes.h"
#include "engine/dwf/w2d_strings.h"

namespace vz::engine::dwf {
namespace {

constexpr int kMaxNesting = 64;        // nested extended ASCII opcodes
// Top-level data runs at depth 0, so a compressed block may hold one more compressed block (depth
// 1 to 2), and a block found at depth 2 is refused.
constexpr int kMaxCompressedDepth = 2;  // compressed data inside compressed data

// Only these four bytes count as space, both between operands and as the end of an opcode name.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

class Reader {
 public:
  // Keeps references to the file and part names, the limits and the output, so all four must
  // outlive the Reader; ReadW2d keeps them alive for the whole call.
  Reader(const std::string& file, const std::string& part, const W2dLimits& limits, W2dStream& out)
      : file_(file), part_(part), limits_(limits), out_(out) {}

  // Reads opcodes from `buf` until its end or "(EndOfDWF)". `base` is the offset of `buf` in
  // the file (for messages); inside decompressed data it is the offset of the compressed block.
  void Run(std::string_view buf, uint64_t base, int depth, bool compressed) {
    // Saving and restoring the buffer state lets Run re-enter itself for decompressed data and
    // resume the outer buffer afterwards; depth_ is not restored here, so ExtendedBinary restores
    // it after the call.
    std::string_view saved_buf = buf_;
    size_t saved_pos = pos_;
    uint64_t saved_base = base_;
    bool saved_compressed = in_compressed_;
    buf_ = buf;
    pos_ = 0;
    base_ = base;
    in_compressed_ = compressed;
    depth_ = depth;
    // out_.ended stays set once "(EndOfDWF)" is read, so reaching it inside compressed data also
    // stops every outer loop.
    while (!out_.ended) {
      SkipSpace();
      if (pos_ >= buf_.size()) break;
      // Compressed data ends at its closing brace; the stream goes on after the block.
      if (compressed && buf_[pos_] == '}') break;
      Opcode();
    }
    buf_ = saved_buf;
    pos_ = saved_pos;
    base_ = saved_base;
    in_compressed_ = saved_compressed;
  }

  [[noreturn]] void Fail(const std::string& what) const {
    // Decompressed positions have no file offset, so inside a block the error names the block's
    // own offset and gives the position in words: a failure 40 bytes into a block at file byte 500
    // reports offset 500 and "at byte 40 of it".
    throw DwfError(file_, part_, in_compressed_ ? base_ : base_ + pos_,
                   in_compressed_ ? what + " (in compressed data, at byte " +
                                        std::to_string(pos_) + " of it)"
                                  : what);
  }

 private:
  // ---- bytes ----
  void Need(size_t n) const {
    // Comparing the bytes left with n, rather than adding n to pos_, keeps a huge n from
    // overflowing.
    if (buf_.size() - pos_ < n) Fail("the stream ends inside an opcode");
  }
  uint8_t U8() {
    Need(1);
    return static_cast<uint8_t>(buf_[pos_++]);
  }
  uint16_t U16() {
    Need(2);
    uint16_t v = static_cast<uint16_t>(static_cast<uint8_t>(buf_[pos_]) |
                                       static_cast<uint8_t>(buf_[pos_ + 1]) << 8);
    pos_ += 2;
    return v;
  }
  uint32_t U32() {
    Need(4);
    uint32_t v = 0;
    // Little-endian, built from the highest byte down: bytes 01 02 03 04 give 0x04030201.
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(buf_[pos_ + static_cast<size_t>(i)]);
    pos_ += 4;
    return v;
  }
  int32_t S32() { return static_cast<int32_t>(U32()); }
  int16_t S16() { return static_cast<int16_t>(U16()); }
  // A count byte, 0 meaning a two-byte extended count of 256 and more follows.
  uint32_t Count() {
    uint32_t c = U8();
    // A byte of 5 gives 5; a byte of 0 followed by 0x0010 gives 272, so counts run from 1 to 65791
    // and are never 0.
    return c ? c : 256u + U16();
  }
  void SkipSpace() {
    while (pos_ < buf_.size() && IsSpace(buf_[pos_])) ++pos_;
  }
  bool Peek(char c) const { return pos_ < buf_.size() && buf_[pos_] == c; }
  void Expect(char c) {
    SkipSpace();
    if (!Peek(c)) Fail(std::string("expected '") + c + "'");
    ++pos_;
  }

  // ---- readable operands ----
  int64_t Int() {
    SkipSpace();
    size_t start = pos_;
    // A lone sign with no digits restores pos_ to the sign, so the error points at it.
    if (Peek('-') || Peek('+')) ++pos_;
    int64_t v = 0;
    size_t digits = 0;
    while (pos_ < buf_.size() && std::isdigit(static_cast<unsigned char>(buf_[pos_]))) {
      // Digits past 2^40 are still read but no longer added, so very long numbers stay near 2^40
      // and are rejected by the range checks of Int32 and UInt without overflowing.
      if (v < (int64_t{1} << 40)) v = v * 10 + (buf_[pos_] - '0');
      ++pos_;
      ++digits;
    }
    if (!digits) {
      pos_ = start;
      Fail("expected a number");
    }
    return buf_[start] == '-' ? -v : v;
  }
  int32_t Int32() {
    int64_t v = Int();
    if (v < INT32_MIN || v > INT32_MAX) Fail("a number is out of range");
    return static_cast<int32_t>(v);
  }
  uint32_t UInt(uint32_t max) {
    int64_t v = Int();
    if (v < 0 || v > max) Fail("a number is out of range");
    return static_cast<uint32_t>(v);
  }
  double Real() {
    SkipSpace();
    size_t end = pos_;
    // Takes at most 64 bytes of digits, signs, dots and exponent letters; strtod must use every
    // one of them, so "25.4)" reads 25.4 while "1.5e" fails.
    while (end < buf_.size() && end - pos_ < 64 &&
           (std::isdigit(static_cast<unsigned char>(buf_[end])) || std::strchr("+-.eE", buf_[end])))
      ++end;
    std::string text(buf_.substr(pos_, end - pos_));
    char* stop = nullptr;
    double v = std::strtod(text.c_str(), &stop);
    if (text.empty() || stop != text.c_str() + text.size() || !std::isfinite(v))
      Fail("expected a real number");
    pos_ = end;
    return v;
  }
  // A point is "x,y", with space allowed on either side of the comma; it becomes the current
  // point, so binary steps that follow go on from it.
  LogicalPoint AsciiPoint() {
    LogicalPoint p;
    p.x = Int();
    SkipSpace();
    if (!Peek(',')) Fail("expected ',' inside a point");
    ++pos_;
    p.y = Int();
    last_ = p;
    return p;
  }
  std::string String() {
    SkipSpace();
    std::string text;
    size_t used = 0;
    // ParseW2dString accepts a quoted, a hex-coded or a bare-word string and reports how many
    // bytes it took.
    if (!ParseW2dString(buf_.substr(pos_), text, used)) Fail("damaged text string");
    pos_ += used;
    return text;
  }

  // ---- binary operands ----
  // Steps add up modulo 2^32 onto unsigned coordinates: real files place paper layouts just
  // past 2^31, reached by steps that wrap around.
  LogicalPoint Step(int64_t dx, int64_t dy) {
    // Keeps the low 32 bits as an unsigned value, so results lie in [0, 2^32): 0x7FFFFFF0 plus
    // 0x20 gives 2147483664, and 5 minus 10 gives 4294967291.
    auto wrap = [](int64_t v) {
      return static_cast<int64_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
    };
    last_ = {wrap(last_.x + dx), wrap(last_.y + dy)};
    return last_;
  }
  LogicalPoint Relative32() {
    // x is read into a variable first because the order in which function arguments are evaluated
    // is unspecified; x must come from the earlier bytes.
    int64_t dx = S32();
    return Step(dx, S32());
  }
  LogicalPoint Relative16() {
    int64_t dx = S16();
    return Step(dx, S16());
  }
  void Points(W2dRecord& r, uint32_t count, bool wide) {
    // The point budget and the byte check both come before reserve, so a damaged count cannot make
    // the vector allocate beyond what the stream holds: 300 wide points need 2400 bytes.
    Reserve(count);
    Need(static_cast<size_t>(count) * (wide ? 8 : 4));
    r.points.reserve(count);
    for (uint32_t i = 0; i < count; ++i) r.points.push_back(wide ? Relative32() : Relative16());
  }
  void Reserve(uint64_t points) {
    // points_ adds up over the whole stream, compressed blocks included.
    points_ += points;
    if (points_ > limits_.max_points) Fail("the stream holds more points than the reader allows");
  }

  // ---- opcodes ----
  void Emit(W2dRecord&& r) { out_.records.push_back(std::move(r)); }

  void Opcode() {
    // start is kept so errors point at the opcode byte, not its operands.
    size_t start = pos_;
    uint8_t byte = U8();
    if (byte == '(') return Extended(start, 0);
    if (byte == '{') return ExtendedBinary(start);
    const OpcodeInfo* row = FindByte(byte);
    if (!row) {
      pos_ = start;
      Fail("unknown opcode 0x" + Hex(byte));
    }
    W2dRecord r;
    // Rows without an operation are read for their operands only to stay in step and are not
    // emitted, so the kFillOff placeholder never leaves this method.
    r.op = row->op.value_or(W2dOp::kFillOff);
    switch (row->operands) {
      case Operands::kNone: break;
      case Operands::kAInt: r.value = Int32(); break;
      case Operands::kAPoints: {
        int64_t count = Int();
        // A readable point takes at least three bytes.
        if (count < 1 || static_cast<uint64_t>(count) > (buf_.size() - pos_) / 3 + 1)
          Fail("a point count does not fit the stream");
        Reserve(static_cast<uint64_t>(count));
        for (int64_t i = 0; i < count; ++i) r.points.push_back(AsciiPoint());
        break;
      }
      case Operands::kALine: r.points = {AsciiPoint(), AsciiPoint()}; break;
      case Operands::kACircle:
        r.points = {AsciiPoint()};
        r.radius = UInt(INT32_MAX);
        break;
      case Operands::kAEllipse:
        r.points = {AsciiPoint()};
        r.radius = UInt(INT32_MAX);
        Expect(',');
        r.radius2 = UInt(INT32_MAX);
        break;
      case Operands::kBByte: r.value = U8(); break;
      case Operands::kBUShort: r.value = U16(); break;
      case Operands::kBLong: r.value = S32(); break;
      case Operands::kBTwoLongs: {
        // An absolute point that only moves the current point; the record gets no points.
        int64_t x = S32();
        last_ = {x, S32()};
        break;
      }
      case Operands::kBRgba:
        // Stored in blue, green, red, alpha order.
        r.color.b = U8();
        r.color.g = U8();
        r.color.r = U8();
        r.color.a = U8();
        break;
      case Operands::kBPoints32: Points(r, Count(), true); break;
      case Operands::kBPoints16: Points(r, Count(), false); break;
      case Operands::kBLine32: Points(r, 2, true); break;
      case Operands::kBLine16: Points(r, 2, false); break;
      case Operands::kBLines16: {
        // A plain byte, so 0 means no lines; each line becomes its own kLine record, and the early
        // return keeps an empty record for the opcode itself from being emitted.
        uint32_t count = U8();
        for (uint32_t i = 0; i < count; ++i) {
          W2dRecord line;
          line.op = W2dOp::kLine;
          Points(line, 2, false);
          Emit(std::move(line));
        }
        return;
      }
      case Operands::kBCircle32:
        Points(r, 1, true);
        r.radius = U32();
        break;
      case Operands::kBCircle16:
        Points(r, 1, false);
        r.radius = U16();
        break;
      case Operands::kBArc32:
        Points(r, 1, true);
        r.radius = U32();
        r.start = U16();
        r.end = U16();
        break;
      case Operands::kBEllipse32:
        Points(r, 1, true);
        r.radius = U32();
        r.radius2 = U32();
        r.start = U16();
        r.end = U16();
        r.tilt = U16();
        break;
      case Operands::kBText32:
        Points(r, 1, true);
        r.text = String();
        break;
      case Operands::kBTextAdvanced:
        Points(r, 1, true);
        r.text = String();
        // Real files store the overscore and underscore index lists, then the bounds (four
        // steps around the text from the insertion point), then the reserved list. The steps
        // move the current point like any relative coordinates: later records go on from the
        // last corner.
        IndexList();
        IndexList();
        // Four corners of two four-byte steps each.
        Need(32);
        for (int corner = 0; corner < 4; ++corner) Relative32();
        IndexList();
        break;
      case Operands::kBFont: BinaryFont(r.font); break;
      case Operands::kBLayer: r.value = static_cast<int32_t>(Count()); break;
      case Operands::kBContour32:
      case Operands::kBContour16: {
        uint32_t loops = Count();
        // The loop count is charged to the point budget too, so many empty loops still count
        // against the limit.
        Reserve(loops);
        uint64_t total = 0;
        for (uint32_t i = 0; i < loops; ++i) {
          r.counts.push_back(Count());
          total += r.counts.back();
        }
        if (total > 0xffffffffu) Fail("a contour set is too large");
        // All loops are read as one run of points: counts {4, 3} read seven points.
        Points(r, static_cast<uint32_t>(total), row->operands == Operands::kBContour32);
        break;
      }
      case Operands::kBGouraud32:
      case Operands::kBGouraud16: {
        // The points and their four-byte colours are read only to keep the position and the
        // current point right; the record keeps none of them.
        uint32_t n = Count();
        bool wide = row->operands == Operands::kBGouraud32;
        Need(static_cast<size_t>(n) * (wide ? 12 : 8));
        for (uint32_t i = 0; i < n; ++i) {
          if (wide) Relative32(); else Relative16();
          U32();
        }
        break;
      }
      case Operands::kBBezier32: {
        uint32_t n = Count();
        // A start point plus three points per segment: two segments take seven points, 56 bytes.
        Need(8 + static_cast<size_t>(n) * 24);
        for (uint32_t i = 0; i < 1 + 3 * n; ++i) Relative32();
        break;
      }
      default:
        // Rows found in the byte table whose operands belong to the extended forms land here.
        pos_ = start;
        Fail("opcode 0x" + Hex(byte) + " has no single-byte form");
    }
    if (row->op) Emit(std::move(r));
  }

  // One plus the number of indices, then the indices (zero: a two-byte index follows).
  void IndexList() {
    // Count never returns 0, so n of 1 means an empty list, and n of 3 means two indices.
    uint32_t n = Count();
    for (uint32_t i = 1; i < n; ++i)
      if (U8() == 0) U16();
  }

  void BinaryFont(FontSpec& f) {
    // Each bit marks a field present, read in this fixed order; fields the record has no place for
    // are still read to keep the position.
    uint16_t fields = U16();
    if (fields & 0x0001) f.name = String();
    if (fields & 0x0002) U8();  // character set
    if (fields & 0x0004) U8();  // pitch
    if (fields & 0x0008) U8();  // family
    if (fields & 0x0010) U8();  // style
    if (fields & 0x0020) f.height = U32();
    if (fields & 0x0040) f.rotation = U16();
    if (fields & 0x0080) f.width_scale = U16();
    if (fields & 0x0100) U16();  // spacing
    if (fields & 0x0200) f.oblique = U16();
    if (fields & 0x0400) f.flags = U32();
  }

  void ExtendedBinary(size_t start) {
    // Layout: "{", a four-byte length counted from the two-byte code, the code, then the body;
    // body marks the code's position for skipping and for images.
    uint32_t length = U32();
    size_t body = pos_;
    uint16_t code = U16();
    const OpcodeInfo* row = FindCode(code);
    if (row && row->operands == Operands::kECompressed) {
      if (depth_ >= kMaxCompressedDepth) Fail("compressed data nests too deep");
      Decoded d;
      try {
        // The budget left for this block, clamped at zero so the subtraction cannot wrap.
        size_t room = limits_.max_expanded_bytes - std::min(expanded_, limits_.max_expanded_bytes);
        d = code == kZlibCompressedCode ? InflateW2d(buf_.substr(pos_), room)
                                        : DecodeW2dLz(buf_.substr(pos_), room);
      } catch (const std::runtime_error& e) {
        Fail(e.what());
      }
      expanded_ += d.bytes.size();
      // A block inside a block keeps the outermost block's file offset, the only one with a place
      // in the file.
      uint64_t block_offset = in_compressed_ ? base_ : base_ + start;
      // The decoder reports how many compressed bytes it used; parsing of this buffer resumes just
      // after them.
      size_t after = pos_ + d.consumed;
      int saved_depth = depth_;
      Reader& self = *this;
      self.Run(d.bytes, block_offset, saved_depth + 1, true);
      // Run sets depth_ but does not restore it, so the outer depth is put back here.
      depth_ = saved_depth;
      pos_ = after;
      // The closing brace may sit at the end of the decompressed data or after the block.
      SkipSpace();
      if (Peek('}')) ++pos_;
      return;
    }
    if (row && row->operands == Operands::kEColorMap) {
      W2dRecord r;
      r.op = W2dOp::kColorMap;
      uint32_t n = U8();
      // A count of 0 means 256; this map is stored blue, green, red, alpha, unlike the red-first
      // maps inside images.
      if (n == 0) n = 256;
      Need(static_cast<size_t>(n) * 4);
      for (uint32_t i = 0; i < n; ++i) {
        Rgba c;
        c.b = U8();
        c.g = U8();
        c.r = U8();
        c.a = U8();
        r.colors.push_back(c);
      }
      Expect('}');
      Emit(std::move(r));
      return;
    }
    if (row && row->operands == Operands::kEImage) {
      Image(code, body, length);
      return;
    }
    // The length counts from the code, so one under 2 cannot even cover the code and gives no
    // place to skip to.
    if (length < 2) {
      pos_ = start;
      Fail("extended binary opcode 0x" + Hex(code >> 8) + Hex(code & 0xff) +
           " gives no length and cannot be skipped");
    }
    // Unknown or unused codes are skipped whole by jumping length bytes from the code.
    if (buf_.size() - body < length) Fail("an extended binary opcode runs past the stream");
    pos_ = body + length;
  }

  // An image opcode: size, place, its own colour map for the mapped formats, then the data.
  void Image(uint16_t code, size_t body, uint32_t length) {
    W2dRecord r;
    r.op = W2dOp::kImage;
    r.value = code;
    uint16_t columns = U16(), rows = U16();
    r.numbers = {static_cast<double>(columns), static_cast<double>(rows)};
    // The corners are steps like other binary points: the lower left from the current point,
    // the upper right from the lower left.
    r.points.push_back(Relative32());
    r.points.push_back(Relative32());
    U32();  // identifier
    // Image colour maps are stored red, green, blue, alpha.
    auto color_map = [&](uint32_t n) {
      Need(static_cast<size_t>(n) * 4);
      for (uint32_t i = 0; i < n; ++i) {
        Rgba c;
        c.r = U8();
        c.g = U8();
        c.b = U8();
        c.a = U8();
        r.colors.push_back(c);
      }
    };
    // The mapped formats carry their own colour map (a count byte, 0 for 256); PNG and Group 4
    // data carry theirs inside.
    if (code == kImageBitonalCode || code == kImageGroup3xCode || code == kImageMappedCode ||
        code == kImageGroup4MappedCode) {
      uint32_t n = U8();
      color_map(n == 0 ? 256 : n);
    }
    uint32_t size = U32();
    if (buf_.size() - pos_ < size) Fail("an image's data runs past the stream");
    // The data is copied into r.text, so its size is held to the same cap as all decompressed
    // data.
    if (size > limits_.max_expanded_bytes) Fail("an image's data is too large");
    r.text.assign(buf_.substr(pos_, size));
    pos_ += size;
    // Writers differ on whether the length counts the closing brace.
    if (!Peek('}') && length >= 2 && buf_.size() - body >= length) pos_ = body + length;
    Expect('}');
    Emit(std::move(r));
  }

  // Skips to the parenthesis closing an extended ASCII opcode whose name was read.
  void SkipToClose(int nesting) {
    // Counts parentheses so nested opcodes are passed over whole; quoted strings and binary blocks
    // are jumped so parentheses inside them do not count. With nesting 0, up to 64 may be open at
    // once.
    int open = 1;
    while (open > 0) {
      if (pos_ >= buf_.size()) Fail("an extended ASCII opcode is not closed");
      char c = buf_[pos_++];
      if (c == '(') {
        if (++open + nesting > kMaxNesting) Fail("extended ASCII opcodes nest too deep");
      } else if (c == ')') {
        --open;
      } else if (c == '\'') {
        while (true) {
          if (pos_ >= buf_.size()) Fail("a quoted string is not closed");
          char q = buf_[pos_++];
          if (q == '\\') ++pos_;
          else if (q == '\'') break;
        }
      } else if (c == '{') {
        // A binary block is passed over by its four-byte length alone.
        uint32_t length = U32();
        if (length == 0 || buf_.size() - pos_ < length) Fail("nested binary data cannot be skipped");
        pos_ += length;
      }
    }
  }

  std::string Name() {
    // Up to 64 bytes, ending at space, a parenthesis or a quote; an empty name is possible.
    size_t s = pos_;
    while (pos_ < buf_.size() && !IsSpace(buf_[pos_]) && buf_[pos_] != '(' && buf_[pos_] != ')' &&
           buf_[pos_] != '\'' && pos_ - s < 64)
      ++pos_;
    return std::string(buf_.substr(s, pos_ - s));
  }

  void Extended(size_t start, int nesting) {
    std::string name = Name();
    if (name == "EndOfDWF") {
      Expect(')');
      out_.ended = true;
      return;
    }
    const OpcodeInfo* row = FindName(name);
    // Unknown names and rows without an operation are skipped to their closing parenthesis without
    // a record.
    if (!row || !row->op) return SkipToClose(nesting);
    W2dRecord r;
    r.op = *row->op;
    switch (row->operands) {
      case Operands::kXColor: r.color = AsciiColor(); break;
      case Operands::kXColorMap: {
        // At most 256 colours, each "r,g,b,a".
        uint32_t n = UInt(256);
        for (uint32_t i = 0; i < n; ++i) r.colors.push_back(AsciiColor());
        break;
      }
      case Operands::kXInt: r.value = Int32(); break;
      case Operands::kXLayer:
        r.value = Int32();
        SkipSpace();
        if (!Peek(')')) r.text = String();
        break;
      case Operands::kXFont: AsciiFont(r.font, nesting); break;
      case Operands::kXText:
        r.points = {AsciiPoint()};
        r.text = String();
        break;
      case Operands::kXCircle:
        r.points = {AsciiPoint()};
        r.radius = UInt(INT32_MAX);
        r.start = static_cast<uint16_t>(UInt(65535));
        Expect(',');
        r.end = static_cast<uint16_t>(UInt(65535));
        break;
      case Operands::kXEllipse:
        r.points = {AsciiPoint()};
        r.radius = UInt(INT32_MAX);
        Expect(',');
        r.radius2 = UInt(INT32_MAX);
        r.start = static_cast<uint16_t>(UInt(65535));
        Expect(',');
        r.end = static_cast<uint16_t>(UInt(65535));
        r.tilt = static_cast<uint16_t>(UInt(65535));
        break;
      case Operands::kXContour: {
        uint32_t loops = static_cast<uint32_t>(Int());
        // Each count takes at least two bytes, so a loop count above half the bytes left cannot be
        // real.
        if (loops > (buf_.size() - pos_) / 2) Fail("a contour count does not fit the stream");
        Reserve(loops);
        uint64_t total = 0;
        for (uint32_t i = 0; i < loops; ++i) {
          r.counts.push_back(UInt(INT32_MAX));
          total += r.counts.back();
        }
        // As for single points, at least three bytes per point.
        if (total > (buf_.size() - pos_) / 3 + 1) Fail("a contour point count does not fit the stream");
        Reserve(total);
        for (uint64_t i = 0; i < total; ++i) r.points.push_back(AsciiPoint());
        break;
      }
      case Operands::kXBackground: {
        // Four comma-separated numbers give a colour, with value -1 marking that form; a single
        // number is a colour index clamped to 0..255, so 300 gives 255.
        int64_t first = Int();
        SkipSpace();
        if (Peek(',')) {
          ++pos_;
          r.color.r = static_cast<uint8_t>(first);
          r.color.g = static_cast<uint8_t>(UInt(255));
          Expect(',');
          r.color.b = static_cast<uint8_t>(UInt(255));
          Expect(',');
          r.color.a = static_cast<uint8_t>(UInt(255));
          r.value = -1;
        } else {
          r.value = static_cast<int32_t>(std::clamp<int64_t>(first, 0, 255));
        }
        break;
      }
      case Operands::kXString:
        r.name = name;
        SkipSpace();
        if (!Peek(')')) r.text = String();
        break;
      case Operands::kXPlotInfo: {
        String();  // show or hide the paper
        r.numbers.push_back(Int());  // rotation
        std::string units = String();
        // Units other than "in" are taken as millimetres; with "in", a width of 8.5 becomes 215.9
        // mm.
        double to_mm = units == "in" ? 25.4 : 1.0;
        for (int i = 0; i < 6; ++i) r.numbers.push_back(Real() * to_mm);
        Expect('(');
        for (int row_i = 0; row_i < 3; ++row_i) {
          Expect('(');
          // Only the first two columns of each matrix row are lengths to convert; the third is
          // left as read.
          for (int c = 0; c < 3; ++c) r.numbers.push_back(Real() * (c < 2 ? to_mm : 1.0));
          Expect(')');
        }
        Expect(')');
        break;
      }
      case Operands::kXView: {
        // The view describes the sheet; relative coordinates do not go on from its corners.
        LogicalPoint saved = last_;
        r.points = {AsciiPoint(), AsciiPoint()};
        last_ = saved;
        break;
      }
      default: Fail("opcode \"" + name + "\" has no extended ASCII form");
    }
    // Passes any operands not read above and consumes the closing parenthesis.
    SkipToClose(nesting);
    (void)start;
    Emit(std::move(r));
  }

  Rgba AsciiColor() {
    Rgba c;
    c.r = static_cast<uint8_t>(UInt(255));
    Expect(',');
    c.g = static_cast<uint8_t>(UInt(255));
    Expect(',');
    c.b = static_cast<uint8_t>(UInt(255));
    Expect(',');
    c.a = static_cast<uint8_t>(UInt(255));
    return c;
  }

  void AsciiFont(FontSpec& f, int nesting) {
    // Reads "(Field value)" groups until the font opcode's closing parenthesis; fields with no
    // place in FontSpec are only skipped.
    while (true) {
      SkipSpace();
      if (Peek(')') || pos_ >= buf_.size()) return;
      Expect('(');
      std::string field = Name();
      if (field == "Name") f.name = String();
      else if (field == "Height") f.height = UInt(INT32_MAX);
      else if (field == "Rotation") f.rotation = static_cast<uint16_t>(UInt(65535));
      else if (field == "Widthscale") f.width_scale = static_cast<uint16_t>(UInt(65535));
      else if (field == "Oblique") f.oblique = static_cast<uint16_t>(UInt(65535));
      else if (field == "Flags") f.flags = static_cast<uint32_t>(UInt(UINT32_MAX));
      // nesting + 1 because the field sits inside the font opcode's own parentheses.
      SkipToClose(nesting + 1);
    }
  }

  static std::string Hex(unsigned v) {
    // Two uppercase digits of the low byte: 0x7B gives "7B".
    static const char* digits = "0123456789ABCDEF";
    return {digits[(v >> 4) & 15], digits[v & 15]};
  }

  const std::string& file_;
  const std::string& part_;
  const W2dLimits& limits_;
  W2dStream& out_;
  std::string_view buf_;
  size_t pos_ = 0;
  uint64_t base_ = 0;
  bool in_compressed_ = false;
  int depth_ = 0;
  LogicalPoint last_;
  uint64_t points_ = 0;
  // Decompressed bytes of all blocks so far, checked against max_expanded_bytes.
  size_t expanded_ = 0;
};

}  // namespace

bool LooksLikeW2d(std::string_view bytes) {
  // Checks only the length and the prefix; ReadW2d checks the digits, dot and parenthesis.
  return bytes.size() >= 12 && (bytes.substr(0, 6) == "(DWF V" || bytes.substr(0, 6) == "(W2D V");
}

W2dStream ReadW2d(std::string_view bytes, const std::string& file, const std::string& part,
                  const W2dLimits& limits) {
  W2dStream out;
  if (!LooksLikeW2d(bytes) || bytes[8] != '.' || bytes[11] != ')' ||
      !std::isdigit(static_cast<unsigned char>(bytes[6])) ||
      !std::isdigit(static_cast<unsigned char>(bytes[7])) ||
      !std::isdigit(static_cast<unsigned char>(bytes[9])) ||
      !std::isdigit(static_cast<unsigned char>(bytes[10])))
    throw DwfError(file, part, 0, "not a DWF or W2D stream: no \"(DWF Vxx.xx)\" header");
  out.classic = bytes[1] == 'D';
  // Two digits before the dot count as hundreds: "00.55" gives 55 and "06.01" gives 601.
  out.version = ((bytes[6] - '0') * 10 + (bytes[7] - '0')) * 100 + (bytes[9] - '0') * 10 +
                (bytes[10] - '0');
  if (out.version >= 700)
    throw DwfError(file, part, 6, "stream version " + std::string(bytes.substr(6, 5)) +
                                      " is newer than this reader knows");
  Reader reader(file, part, limits, out);
  // Parsing starts after the twelve header bytes, at file offset 12 and depth 0.
  reader.Run(bytes.substr(12), 12, 0, false);
  return out;
}

}  // namespace vz::engine::dwf
