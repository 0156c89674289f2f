/*
 * Turns the bytes of a DXF file into group-code/value tags, one per call to Next, until it returns
 * false. MakeTagReader picks the binary reader when the data begin with the binary sentinel and
 * the ASCII reader otherwise. Both readers hold a string_view of the caller's data plus a byte
 * position, so the data must outlive the reader. On damage both throw DxfError naming the file and
 * a place: a line number for ASCII, a byte offset for binary. Mark and WhereAt let a caller note
 * where a tag began and name that place later, and the ASCII reader's Resync lets a recovering
 * read skip ahead to the next line pair that looks like the start of a record.
 */
#include "engine/dxf/tag_reader.h"

#include <charconv>
#include <cstring>

#include "engine/dxf/dxf_error.h"

namespace vz::engine::dxf {
namespace {

using model::Tag;
using model::ValueType;

// The length is given explicitly so that the trailing zero byte is part of the view; built from
// the literal alone, the view would stop at that zero.
constexpr std::string_view kBinarySentinel("AutoCAD Binary DXF\r\n\x1a\0", 22);

// Strips spaces and tabs at both ends, but a carriage return only at the end.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Used only in error messages: it keeps the first 40 bytes, shows each byte outside 32..126 as
// '?', and adds "..." when the input was longer.
std::string Printable(std::string_view s) {
  std::string out;
  for (char c : s.substr(0, 40)) out += (c >= 32 && c < 127) ? c : '?';
  if (s.size() > 40) out += "...";
  return out;
}

class AsciiTagReader final : public TagReader {
 public:
  AsciiTagReader(std::string_view data, std::string name) : data_(data), name_(std::move(name)) {
    // A UTF-8 byte order mark may precede the first group code.
    if (data_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
  }

  bool Next(Tag& tag) override {
    if (pos_ >= data_.size()) return false;
    tag_line_ = line_ + 1;
    size_t before = pos_;
    std::string_view code_line = ReadLine();
    if (Trim(code_line).empty()) {
      // Trailing blank lines (or an end-of-file byte) after the last tag are harmless.
      if (data_.find_first_not_of(" \t\r\n\x1a", before) == std::string_view::npos) {
        pos_ = data_.size();
        return false;
      }
      Fail("expected a group code, found an empty line");
    }
    std::string_view code_text = Trim(code_line);
    int code = 0;
    auto [p, ec] = std::from_chars(code_text.data(), code_text.data() + code_text.size(), code);
    // from_chars accepts no leading '+', so "+5" fails here, while " 10" is trimmed to 10 and
    // passes; codes outside 0..1071 are damage.
    if (ec != std::errc() || p != code_text.data() + code_text.size() || code < 0 ||
        code > 1071) {
      Fail("expected a group code, found \"" + Printable(code_line) + "\"");
    }
    if (pos_ >= data_.size()) Fail("expected a value after group code " + std::to_string(code));
    std::string_view value = ReadLine();
    // ReadLine has already dropped one carriage return, so this removes a second one, as in a line
    // ending "\r\r\n".
    if (!value.empty() && value.back() == '\r') value.remove_suffix(1);
    // No writer puts a zero byte in a text line: it is damage (a zeroed block), and taken as
    // text it would swallow every line up to the next line break.
    if (value.find('\0') != std::string_view::npos)
      Fail("zero byte in the value of group code " + std::to_string(code));
    tag.code = code;
    ValueType type = model::ValueTypeOf(code);
    // Text values are not trimmed, because leading and trailing spaces belong to the string.
    if (model::IsTextType(type)) {
      if (type == ValueType::String && value.find('^') != std::string_view::npos) {
        tag.text = DecodeCarets(value);
      } else {
        tag.text.assign(value.data(), value.size());
      }
      return true;
    }
    std::string_view v = Trim(value);
    if (type == ValueType::Real) {
      double d = 0;
      auto [q, e] = std::from_chars(v.data(), v.data() + v.size(), d);
      // When the strict parse fails, the loose parse is tried, which also accepts a leading '+'.
      if (e != std::errc() || q != v.data() + v.size() || v.empty()) {
        if (!ParseLooseReal(v, d))
          Fail("expected a number for group code " + std::to_string(code) + ", found \"" +
               Printable(value) + "\"");
      }
      tag.real = d;
    } else {
      int64_t i = 0;
      auto [q, e] = std::from_chars(v.data(), v.data() + v.size(), i);
      if (e != std::errc() || q != v.data() + v.size() || v.empty()) {
        double d = 0;
        // Some writers put "1.0" or "+1" where an integer belongs.
        if (!ParseLooseReal(v, d) || d != d || d > 9.2e18 || d < -9.2e18)
          Fail("expected an integer for group code " + std::to_string(code) + ", found \"" +
               Printable(value) + "\"");
        i = static_cast<int64_t>(d);
      }
      tag.integer = i;
    }
    return true;
  }

  std::string Where() const override { return WhereAt(tag_line_); }
  size_t Mark() const override { return tag_line_; }
  // An ASCII mark is a 1-based line number, so Mark and WhereAt round-trip.
  std::string WhereAt(size_t mark) const override { return "line " + std::to_string(mark); }

 private:
  // "^J" stands for a control character (here a line break) and "^ " for a caret; any other
  // caret is kept as it is.
  static std::string DecodeCarets(std::string_view v) {
    std::string out;
    out.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
      // A caret at the very end of the value has no following character and is kept as it is.
      if (v[i] == '^' && i + 1 < v.size()) {
        char n = v[i + 1];
        if (n == ' ') {
          out += '^';
          ++i;
          continue;
        }
        // '@'..'_' maps to the bytes 0..31; for example, 'J' (74) minus 64 gives 10, a line feed.
        if (n >= '@' && n <= '_') {
          out += static_cast<char>(n - 64);
          ++i;
          continue;
        }
      }
      out += v[i];
    }
    return out;
  }

  static bool ParseLooseReal(std::string_view v, double& d) {
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    if (v.empty()) return false;
    auto [q, e] = std::from_chars(v.data(), v.data() + v.size(), d);
    return e == std::errc() && q == v.data() + v.size();
  }

  bool AtEnd() const override { return pos_ >= data_.size(); }
  size_t Position() const override { return pos_; }

  // Scans line pairs for a "0" line followed by a record-like name. On success it rewinds pos_ and
  // line_ to that "0" line, so the next call to Next reads it as a tag. It returns false when the
  // data run out.
  bool Resync() override {
    while (pos_ < data_.size()) {
      size_t at = pos_;
      size_t line = line_;
      std::string_view code, name;
      size_t value_at = 0;
      try {
        code = Trim(ReadLine());
        if (code != "0" || pos_ >= data_.size()) continue;
        value_at = pos_;
        name = ReadLine();
      } catch (const DxfError&) {
        continue;  // a line too long to be a tag: read past
      }
      if (LooksLikeRecordName(name)) {
        pos_ = at;
        line_ = line;
        return true;
      }
      // For the lines "0", "0", "LINE", the first pair fails the name check; stepping back to the
      // second "0" then finds the pair "0"/"LINE".
      pos_ = value_at;  // the name line may itself be the "0" of the next record
      --line_;
    }
    return false;
  }

  // A name passes if it has 1 to 64 characters drawn from capital letters, digits, '_', '$' and
  // '*', and starts with a letter. "SECTION" and "EOF" pass; "$ACADVER" fails because of its first
  // character.
  static bool LooksLikeRecordName(std::string_view v) {
    if (v.empty() || v.size() > 64) return false;
    for (char c : v)
      if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' || c == '*'))
        return false;
    return v[0] >= 'A' && v[0] <= 'Z';
  }

  std::string_view ReadLine() {
    size_t start = pos_;
    const void* nl = std::memchr(data_.data() + pos_, '\n', data_.size() - pos_);
    size_t end = nl ? static_cast<size_t>(static_cast<const char*>(nl) - data_.data())
                    : data_.size();
    // Before throwing, it moves past the overlong line, so Resync's catch can carry on from the
    // following line.
    if (end - start > kMaxValueLength) {
      tag_line_ = line_ + 1;
      pos_ = nl ? end + 1 : end;
      ++line_;
      Fail("line longer than " + std::to_string(kMaxValueLength) + " bytes");
    }
    pos_ = nl ? end + 1 : end;
    ++line_;
    std::string_view line = data_.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }

  [[noreturn]] void Fail(const std::string& what) const {
    throw DxfError(name_ + ": " + Where() + ": " + what);
  }

  std::string_view data_;
  std::string name_;
  size_t pos_ = 0;
  size_t line_ = 0;
  size_t tag_line_ = 0;
};

class BinaryTagReader final : public TagReader {
 public:
  bool AtEnd() const override { return pos_ >= data_.size(); }
  size_t Position() const override { return pos_; }
  // Reading starts right after the sentinel. The codes are two bytes wide when the second byte is
  // zero: a first code of 0 written wide is 00 00, while a one-byte 0 is followed by the 'S' of
  // "SECTION".
  BinaryTagReader(std::string_view data, std::string name)
      : data_(data), name_(std::move(name)), pos_(kBinarySentinel.size()) {
    // Releases before R13 write one-byte group codes: "0" is then followed by "SECTION".
    wide_codes_ = data_.size() > pos_ + 1 && data_[pos_ + 1] == '\0';
  }

  bool Next(Tag& tag) override {
    if (pos_ >= data_.size()) return false;
    tag_pos_ = pos_;
    int code;
    if (wide_codes_) {
      code = static_cast<int>(U16());
    } else {
      code = static_cast<uint8_t>(Byte());
      // In the one-byte form, 255 escapes to a following 16-bit little-endian code.
      if (code == 255) code = static_cast<int>(U16());
    }
    if (code > 1071) Fail("expected a group code, found " + std::to_string(code));
    tag.code = code;
    switch (model::ValueTypeOf(code)) {
      case ValueType::String:
      case ValueType::Handle:
        tag.text = CString();
        break;
      // A single length byte (0..255) is followed by that many bytes, each written as two
      // uppercase hex digits; for example, the bytes 0x1F 0xA0 become "1FA0".
      case ValueType::Binary: {
        size_t n = static_cast<uint8_t>(Byte());
        Need(n);
        static const char* kHex = "0123456789ABCDEF";
        tag.text.resize(n * 2);
        for (size_t i = 0; i < n; ++i) {
          auto b = static_cast<uint8_t>(data_[pos_ + i]);
          tag.text[2 * i] = kHex[b >> 4];
          tag.text[2 * i + 1] = kHex[b & 15];
        }
        pos_ += n;
        break;
      }
      case ValueType::Real: {
        Need(8);
        // Reals and wide integers are copied in the host's byte order, whereas U16 assembles its
        // bytes little-endian explicitly.
        double d;
        std::memcpy(&d, data_.data() + pos_, 8);
        pos_ += 8;
        tag.real = d;
        break;
      }
      case ValueType::Int16:
        tag.integer = static_cast<int16_t>(U16());
        break;
      case ValueType::Int32: {
        Need(4);
        int32_t v;
        std::memcpy(&v, data_.data() + pos_, 4);
        pos_ += 4;
        tag.integer = v;
        break;
      }
      case ValueType::Int64: {
        Need(8);
        int64_t v;
        std::memcpy(&v, data_.data() + pos_, 8);
        pos_ += 8;
        tag.integer = v;
        break;
      }
      case ValueType::Bool:
        tag.integer = static_cast<uint8_t>(Byte());
        break;
    }
    return true;
  }

  std::string Where() const override { return WhereAt(tag_pos_); }
  size_t Mark() const override { return tag_pos_; }
  std::string WhereAt(size_t mark) const override {
    return "byte offset " + std::to_string(mark);
  }

 private:
  // Comparing against the remaining byte count instead of computing pos_ + n cannot overflow.
  void Need(size_t n) {
    if (data_.size() - pos_ < n) Fail("unexpected end of file inside a value");
  }
  char Byte() {
    Need(1);
    return data_[pos_++];
  }
  uint16_t U16() {
    Need(2);
    auto v = static_cast<uint16_t>(static_cast<uint8_t>(data_[pos_]) |
                                   (static_cast<uint8_t>(data_[pos_ + 1]) << 8));
    pos_ += 2;
    return v;
  }
  std::string CString() {
    // The search for the terminating zero stops at kMaxValueLength or the end of the data,
    // whichever comes first; position then moves past the zero.
    size_t limit = std::min(data_.size() - pos_, kMaxValueLength);
    const void* z = std::memchr(data_.data() + pos_, '\0', limit);
    if (!z) Fail("unterminated string");
    size_t n = static_cast<size_t>(static_cast<const char*>(z) - (data_.data() + pos_));
    std::string s(data_.data() + pos_, n);
    pos_ += n + 1;
    return s;
  }
  [[noreturn]] void Fail(const std::string& what) const {
    throw DxfError(name_ + ": " + Where() + ": " + what);
  }

  std::string_view data_;
  std::string name_;
  size_t pos_;
  size_t tag_pos_ = 0;
  bool wide_codes_ = true;
};

}  // namespace

// Data shorter than 22 bytes never match, because substr returns the shorter view.
bool IsBinaryDxf(std::string_view data) { return data.substr(0, 22) == kBinarySentinel; }

std::unique_ptr<TagReader> MakeTagReader(std::string_view data, std::string name) {
  if (IsBinaryDxf(data)) return std::make_unique<BinaryTagReader>(data, std::move(name));
  return std::make_unique<AsciiTagReader>(data, std::move(name));
}

}  // namespace vz::engine::dxf
