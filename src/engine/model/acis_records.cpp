/*
 * Parses the modeler's saved data, in its text or binary form, into records of typed values;
 * RevealText first turns the text form's shifted characters back. Both readers stop with success
 * at the first record whose type starts with End-of-, and otherwise set the error string and
 * return the records read so far.
 */
#include "engine/model/acis_records.h"

#include <cctype>
#include <charconv>
#include <cstring>

namespace vz::engine::model::acis {
namespace {

bool Space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Accepts only a token that is wholly a number; a leading '+' is dropped because from_chars
// rejects it, while '-' is kept, so "-12" and "+3.5" parse and "3x" or an empty token fail.
bool ParseNumber(std::string_view s, double& out) {
  if (s.empty()) return false;
  const char* first = s.data();
  if (*first == '+') ++first;
  auto [end, ec] = std::from_chars(first, s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

// Whitespace-separated tokens of the text form; "@N text" is a string of N characters.
class TextTokens {
 public:
  explicit TextTokens(std::string_view text) : s_(text) {}
  size_t offset() const { return at_; }
  bool Done() {
    SkipSpace();
    return at_ >= s_.size();
  }
  std::string_view Next() {
    SkipSpace();
    size_t start = at_;
    while (at_ < s_.size() && !Space(s_[at_])) ++at_;
    return s_.substr(start, at_ - start);
  }
  // The N characters after the single space that follows "@N"; false past the end.
  bool String(size_t n, std::string& out) {
    if (at_ < s_.size()) ++at_;
    // Compared with the bytes left, which cannot underflow since the cursor is at most the size,
    // so a huge N fails rather than wrapping.
    if (n > s_.size() - at_) return false;
    out.assign(s_.substr(at_, n));
    at_ += n;
    return true;
  }
  void SkipLine() {
    while (at_ < s_.size() && s_[at_] != '\n') ++at_;
  }

 private:
  void SkipSpace() {
    while (at_ < s_.size() && Space(s_[at_])) ++at_;
  }
  std::string_view s_;
  size_t at_ = 0;
};

bool EndMarker(std::string_view type) { return type.rfind("End-of-", 0) == 0; }

}  // namespace

// Text whose first non-space character is in 'f'..'o' is taken as shifted; each printable
// character u (33..126) becomes 159 - u, e.g. 'o' (111) becomes '0' (48). The map is its own
// inverse and leaves spaces and control characters, so line structure survives.
std::string RevealText(std::string_view stored) {
  size_t first = 0;
  while (first < stored.size() && Space(stored[first])) ++first;
  // Digits '0'..'9' are stored as 'o'..'f'.
  if (first == stored.size() || !(stored[first] >= 'f' && stored[first] <= 'o'))
    return std::string(stored);
  std::string out(stored);
  for (char& c : out) {
    auto u = static_cast<unsigned char>(c);
    if (u > 32 && u < 127) c = static_cast<char>(159 - u);
  }
  return out;
}

Records ReadText(std::string_view text) {
  Records r;
  TextTokens in(text);
  double version = 0;
  if (!ParseNumber(in.Next(), version)) {
    r.error = "no version number at the start of the modeler text";
    return r;
  }
  r.version = static_cast<int>(version);
  in.SkipLine();
  // From version 200 on, two more lines follow the first; each is skipped by taking one token and
  // then the rest of its line.
  if (r.version >= 200) {  // product line, then units and tolerances
    in.Next();
    in.SkipLine();
    in.Next();
    in.SkipLine();
  }
  while (!in.Done()) {
    size_t start = in.offset();
    std::string_view type = in.Next();
    double index = 0;
    // Files saved with sequence numbers put "-N" before each record.
    if (type.size() > 1 && type[0] == '-' && ParseNumber(type, index)) type = in.Next();
    if (EndMarker(type)) return r;
    // Caps the record count at kMaxRecords so a long text cannot grow the list without bound.
    if (r.records.size() >= kMaxRecords) {
      r.error = "more than " + std::to_string(kMaxRecords) + " modeler records";
      return r;
    }
    Record rec;
    rec.type = std::string(type);
    bool closed = false;
    while (!in.Done()) {
      std::string_view tok = in.Next();
      if (tok == "#") {
        closed = true;
        break;
      }
      Value v;
      double n = 0;
      // tok is never empty: Done() just skipped the whitespace and found a character. "$-1"
      // becomes a pointer of -1.
      if (tok[0] == '$' && ParseNumber(tok.substr(1), n)) {
        v.kind = Value::Kind::Pointer;
        v.number = n;
      } else if (tok == "{") {
        v.kind = Value::Kind::SubBegin;
      } else if (tok == "}") {
        v.kind = Value::Kind::SubEnd;
      } else if (tok[0] == '@' && ParseNumber(tok.substr(1), n) && n >= 0) {
        v.kind = Value::Kind::Word;
        if (!in.String(static_cast<size_t>(n), v.word)) break;
      } else if (ParseNumber(tok, n)) {
        v.number = n;
      } else {
        v.kind = Value::Kind::Word;
        v.word = std::string(tok);
      }
      rec.values.push_back(std::move(v));
    }
    if (!closed) {
      r.error = "modeler record " + std::to_string(r.records.size()) + " (" + rec.type +
                ") at offset " + std::to_string(start) + " has no end";
      return r;
    }
    r.records.push_back(std::move(rec));
  }
  // Running out of text without an End-of- record is an error, though the parsed records stay in
  // the result.
  r.error = "modeler text ends without its end marker";
  return r;
}

namespace {

// Tags of the binary form.
enum Tag : uint8_t {
  kChar = 2, kShort = 3, kInt = 4, kFloat = 5, kDouble = 6, kString8 = 7, kString16 = 8,
  kString32 = 9, kTrue = 10, kFalse = 11, kPointer = 12, kIdent = 13, kSubIdent = 14,
  kSubBegin = 15, kSubEnd = 16, kRecordEnd = 17, kLongString = 18, kPosition = 19,
  kVector = 20, kEnum = 21, kPair = 22
};

// A bounds-checked cursor: Take and Get advance only when enough bytes remain, so a failed read
// leaves the offset unchanged.
class Bytes {
 public:
  explicit Bytes(std::span<const uint8_t> d) : d_(d) {}
  size_t offset() const { return at_; }
  size_t left() const { return d_.size() - at_; }
  bool Take(size_t n, const uint8_t*& p) {
    if (n > left()) return false;
    p = d_.data() + at_;
    at_ += n;
    return true;
  }
  template <typename T>
  bool Get(T& out) {
    const uint8_t* p = nullptr;
    if (!Take(sizeof(T), p)) return false;
    std::memcpy(&out, p, sizeof(T));  // little-endian data on a little-endian host
    return true;
  }

 private:
  std::span<const uint8_t> d_;
  size_t at_ = 0;
};

// One tag: appended to `values`; `ident` receives identifiers. False on truncated data or
// an unknown tag.
bool ReadTag(Bytes& in, uint8_t tag, std::vector<Value>& values, std::string* ident) {
  auto number = [&](double n) {
    Value v;
    v.number = n;
    values.push_back(v);
  };
  auto text = [&](uint32_t n) {
    const uint8_t* p = nullptr;
    if (!in.Take(n, p)) return false;
    std::string s(reinterpret_cast<const char*>(p), n);
    if (ident) {
      *ident = std::move(s);
      return true;
    }
    Value v;
    v.kind = Value::Kind::Word;
    v.word = std::move(s);
    values.push_back(std::move(v));
    return true;
  };
  switch (tag) {
    case kChar: {
      int8_t x;
      if (!in.Get(x)) return false;
      number(x);
      return true;
    }
    case kShort: {
      int16_t x;
      if (!in.Get(x)) return false;
      number(x);
      return true;
    }
    case kInt:
    case kEnum: {
      int32_t x;
      if (!in.Get(x)) return false;
      number(x);
      return true;
    }
    case kFloat: {
      float x;
      if (!in.Get(x)) return false;
      number(x);
      return true;
    }
    case kDouble: {
      double x;
      if (!in.Get(x)) return false;
      number(x);
      return true;
    }
    case kPosition:
    case kVector:
    case kPair: {
      for (int k = 0; k < (tag == kPair ? 2 : 3); ++k) {
        double x;
        if (!in.Get(x)) return false;
        number(x);
      }
      return true;
    }
    case kString8:
    case kIdent:
    case kSubIdent: {
      uint8_t n;
      // The length prefix is one byte for these tags, two for kString16 and four for the long
      // forms below.
      return in.Get(n) && text(n);
    }
    case kString16: {
      uint16_t n;
      return in.Get(n) && text(n);
    }
    case kString32:
    case kLongString: {
      uint32_t n;
      return in.Get(n) && text(n);
    }
    case kTrue:
    case kFalse: {
      Value v;
      v.kind = Value::Kind::Flag;
      v.number = tag == kTrue ? 1 : 0;
      values.push_back(v);
      return true;
    }
    case kPointer: {
      int32_t x;
      if (!in.Get(x)) return false;
      Value v;
      v.kind = Value::Kind::Pointer;
      v.number = x;
      values.push_back(v);
      return true;
    }
    case kSubBegin:
    case kSubEnd: {
      Value v;
      v.kind = tag == kSubBegin ? Value::Kind::SubBegin : Value::Kind::SubEnd;
      values.push_back(v);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

Records ReadBinary(std::span<const uint8_t> data) {
  Records r;
  // Both signatures are checked against at most the first 15 bytes, the longer signature's length;
  // anything else is rejected before any header is read.
  static constexpr std::string_view kAcis = "ACIS BinaryFile", kAsm = "ASM BinaryFile";
  std::string_view head(reinterpret_cast<const char*>(data.data()),
                        std::min<size_t>(data.size(), kAcis.size()));
  size_t skip = 0;
  if (head.rfind(kAcis, 0) == 0) {
    skip = kAcis.size();
  } else if (head.rfind(kAsm, 0) == 0) {
    skip = kAsm.size() + 1;  // followed by the size of its numbers ('4')
  } else {
    r.error = "modeler data starts with neither the text nor the binary signature";
    return r;
  }
  Bytes in(data);
  const uint8_t* p = nullptr;
  int32_t version = 0, unused = 0;
  // After the signature come the version and three more 32-bit words, read and ignored.
  if (!in.Take(skip, p) || !in.Get(version) || !in.Get(unused) || !in.Get(unused) ||
      !in.Get(unused)) {
    r.error = "binary modeler data ends inside its header";
    return r;
  }
  r.version = version;
  // Product, release, date, units and tolerances come before the first record's type.
  std::vector<Value> header;
  uint8_t tag = 0;
  // Header values are collected and dropped until the first identifier tag, which starts the first
  // record's type and stays in `tag`.
  for (;;) {
    size_t at = in.offset();
    if (!in.Get(tag)) {
      r.error = "binary modeler data ends inside its header";
      return r;
    }
    if (tag == kIdent || tag == kSubIdent) break;
    if (!ReadTag(in, tag, header, nullptr)) {
      r.error = "unknown tag " + std::to_string(tag) + " at offset " + std::to_string(at) +
                " of the binary modeler header";
      return r;
    }
  }
  // `tag` holds the first tag of a record's type.
  for (;;) {
    // Minus one because the record's first tag byte has already been read.
    size_t start = in.offset() - 1;
    Record rec;
    std::string part;
    for (;;) {
      std::vector<Value> none;
      if (!ReadTag(in, tag, none, &part)) {
        r.error = "binary modeler record " + std::to_string(r.records.size()) +
                  " at offset " + std::to_string(start) + " ends inside its type";
        return r;
      }
      // A type is a chain of sub-identifiers ending in one identifier, joined with '-'; parts "x"
      // then "y" give "x-y".
      rec.type += (rec.type.empty() ? "" : "-") + part;
      if (tag == kIdent) break;
      if (!in.Get(tag) || (tag != kIdent && tag != kSubIdent)) {
        r.error = "binary modeler record " + std::to_string(r.records.size()) +
                  " at offset " + std::to_string(start) + " has a broken type";
        return r;
      }
    }
    // Bytes after the end marker are not read.
    if (EndMarker(rec.type)) return r;
    if (r.records.size() >= kMaxRecords) {
      r.error = "more than " + std::to_string(kMaxRecords) + " modeler records";
      return r;
    }
    for (;;) {
      size_t at = in.offset();
      if (!in.Get(tag)) {
        r.error = "binary modeler record " + std::to_string(r.records.size()) + " (" +
                  rec.type + ") at offset " + std::to_string(start) + " has no end";
        return r;
      }
      if (tag == kRecordEnd) break;
      if (!ReadTag(in, tag, rec.values, nullptr)) {
        r.error = "bad tag " + std::to_string(tag) + " at offset " + std::to_string(at) +
                  " in binary modeler record " + std::to_string(r.records.size()) + " (" +
                  rec.type + ")";
        return r;
      }
    }
    r.records.push_back(std::move(rec));
    // Data ending cleanly after a record, with no end marker, falls through to the error below.
    if (!in.Get(tag)) break;
    if (tag != kIdent && tag != kSubIdent) {
      r.error = "binary modeler record " + std::to_string(r.records.size()) +
                " does not start with its type (offset " + std::to_string(in.offset() - 1) + ")";
      return r;
    }
  }
  r.error = "binary modeler data ends without its end marker";
  return r;
}

}  // namespace vz::engine::model::acis
