#include "convert/json_line.h"

#include <charconv>

namespace vz::convert {

namespace {

// The length of the valid UTF-8 sequence at `at`, or 0 when the byte there starts none.
size_t Utf8Length(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  size_t length = 0;
  uint32_t low = 0;
  uint32_t code = 0;
  // ASCII bytes need no further check; only leads of 0x80 and up can fail.
  if (lead < 0x80) return 1;
  // Leads 0x80..0xC1 and 0xF5..0xFF fall through to the final branch and start no valid sequence.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, low = 0x80, code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, low = 0x800, code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, low = 0x10000, code = lead & 0x07u;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as invalid, so no byte past the end is read.
  if (at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0u) != 0x80) return 0;
    // For E2 82 AC, code starts at 0x2, becomes 0x82, then 0x20AC, which is at least 0x800, so the
    // length is 3.
    code = (code << 6) | (byte(at + i) & 0x3Fu);
  }
  // Overlong forms, surrogates and code points past U+10FFFF are not valid UTF-8.
  if (code < low || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
  return length;
}

void AppendHex4(std::string& out, uint32_t value) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xFu];
}

void AppendString(std::string& out, std::string_view text) {
  out += '"';
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    const size_t length = Utf8Length(text, i);
    if (length == 0) {
      AppendHex4(out, 0xDC00u | static_cast<unsigned char>(c));
      ++i;
      continue;
    }
    if (length > 1) {
      out.append(text.substr(i, length));
    } else if (c == '"' || c == '\\') {
      out += '\\', out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      AppendHex4(out, static_cast<unsigned char>(c));
    } else {
      out += c;
    }
    i += length;
  }
  out += '"';
}

// Callers pass at most 0x10FFFF: either four hex digits or a surrogate pair already combined.
void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  // Values starting with a quote are strings; anything else must parse as a whole number. An empty
  // "{}" is accepted, and fields[*name] lets a repeated name replace the earlier value.
  std::optional<std::map<std::string, JsonValue>> Object() {
    std::map<std::string, JsonValue> fields;
    SkipSpace();
    if (!Take('{')) return std::nullopt;
    SkipSpace();
    if (!Take('}')) {
      do {
        SkipSpace();
        auto name = String();
        SkipSpace();
        if (!name || !Take(':')) return std::nullopt;
        SkipSpace();
        std::optional<JsonValue> value;
        if (Peek() == '"') {
          if (auto text = String()) value = std::move(*text);
        } else {
          value = Number();
        }
        if (!value) return std::nullopt;
        fields[*name] = std::move(*value);
        SkipSpace();
      } while (Take(','));
      if (!Take('}')) return std::nullopt;
    }
    SkipSpace();
    // Anything but spaces, tabs and CR after the closing brace fails the whole line, so "{}x" is
    // rejected.
    if (at_ != text_.size()) return std::nullopt;
    return fields;
  }

 private:
  char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  bool Take(char c) {
    // Peek returns '\0' at the end, so the bounds check keeps Take('\0') from succeeding there.
    if (Peek() != c || at_ >= text_.size()) return false;
    ++at_;
    return true;
  }
  void SkipSpace() {
    // '\n' is not skipped as space, so a line holding a newline outside a string fails.
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r')) {
      ++at_;
    }
  }

  std::optional<uint32_t> Hex4() {
    if (at_ + 4 > text_.size()) return std::nullopt;
    uint32_t value = 0;
    // Base-16 from_chars takes upper- and lowercase digits; the end check requires exactly four of
    // them.
    const auto [end, error] = std::from_chars(text_.data() + at_, text_.data() + at_ + 4, value, 16);
    if (error != std::errc() || end != text_.data() + at_ + 4) return std::nullopt;
    at_ += 4;
    return value;
  }

  std::optional<std::string> String() {
    if (!Take('"')) return std::nullopt;
    std::string out;
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') return out;
      // Raw control bytes inside a string fail; bytes 0x80 and up are copied unchanged.
      if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= text_.size()) return std::nullopt;
      const char escape = text_[at_++];
      switch (escape) {
        case '"': case '\\': case '/': out += escape; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          auto code = Hex4();
          if (!code) return std::nullopt;
          if (*code >= 0xD800 && *code <= 0xDBFF && text_.substr(at_, 2) == "\\u") {
            const size_t mark = at_;
            at_ += 2;
            auto low = Hex4();
            if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
              AppendUtf8(out, 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00));
              break;
            }
            // When the next escape is not a low surrogate, the position goes back so it is read as
            // its own escape, and the lone high surrogate fails below.
            at_ = mark;
          }
          // 0xDC80..0xDCFF are exactly the escapes AppendString writes for stray bytes.
          if (*code >= 0xDC80 && *code <= 0xDCFF) {
            out += static_cast<char>(*code & 0xFF);  // a byte that was not UTF-8
          } else if (*code >= 0xD800 && *code <= 0xDFFF) {
            return std::nullopt;
          } else {
            AppendUtf8(out, *code);
          }
          break;
        }
        default: return std::nullopt;
      }
    }
    return std::nullopt;
  }

  std::optional<JsonValue> Number() {
    int64_t value = 0;
    // A leading '-' is accepted, but a '+' or a value outside int64 fails. Words such as true or
    // null also end here as failures.
    const auto [end, error] = std::from_chars(text_.data() + at_, text_.data() + text_.size(), value);
    if (error != std::errc() || end == text_.data() + at_) return std::nullopt;
    at_ = static_cast<size_t>(end - text_.data());
    // Fractions and exponents are not whole numbers.
    if (Peek() == '.' || Peek() == 'e' || Peek() == 'E') return std::nullopt;
    return value;
  }

  std::string_view text_;
  size_t at_ = 0;
};

}  // namespace

std::string EncodeJsonLine(const JsonFields& fields) {
  std::string out = "{";
  for (const auto& [name, value] : fields) {
    // A size above 1 means a field already follows the brace, so commas go only between fields.
    if (out.size() > 1) out += ',';
    AppendString(out, name);
    out += ':';
    if (const auto* text = std::get_if<std::string>(&value)) {
      AppendString(out, *text);
    } else {
      // The variant holds either a string or an int64, so this branch always holds a number.
      out += std::to_string(std::get<int64_t>(value));
    }
  }
  out += '}';
  return out;
}

std::optional<std::map<std::string, JsonValue>> ParseJsonLine(std::string_view line) {
  return Parser(line).Object();
}

}  // namespace vz::convert
