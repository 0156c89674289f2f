/*
 * Converts W2D text operands to and from UTF-8. ParseW2dString reads one of three forms: a
 * single-quoted string with backslash escapes, a double-quoted run of four-hex-digit UTF-16 units,
 * or a bare word ending at space or a parenthesis. FormatW2dString writes the quoted form when
 * every byte is printable ASCII and otherwise the hex form, going through UTF-16.
 */
#include "engine/dwf/w2d_strings.h"

#include <cstdint>

namespace vz::engine::dwf {
namespace {

void AppendUtf8(std::string& out, uint32_t cp) {
  // U+00E9 becomes C3 A9; four-byte sequences cover code points from U+10000.
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Decodes UTF-8, taking a byte that starts no valid sequence as U+FFFD.
std::u16string Utf16Of(std::string_view s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    auto b = static_cast<uint8_t>(s[i]);
    uint32_t cp = 0xFFFD;
    // The lead byte gives the sequence length; a stray continuation byte or a sequence cut off by
    // the end gets n of 0 and becomes U+FFFD.
    size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    bool ok = n > 0 && i + n <= s.size();
    if (ok) {
      cp = n == 1 ? b : b & (0x7F >> n);
      for (size_t k = 1; k < n; ++k) {
        auto c = static_cast<uint8_t>(s[i + k]);
        if ((c & 0xC0) != 0x80) ok = false;
        cp = cp << 6 | (c & 0x3F);
      }
    }
    if (!ok || cp > 0x10FFFF) {
      cp = 0xFFFD;
      // A bad sequence uses only its first byte, so the bytes after it are decoded again on their
      // own.
      n = 1;
    }
    // U+1F600 becomes the pair D83D DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += n;
  }
  return out;
}

}  // namespace

bool ParseW2dString(std::string_view in, std::string& text, size_t& used) {
  text.clear();
  if (in.empty()) return false;
  if (in[0] == '\'') {
    for (size_t i = 1; i < in.size(); ++i) {
      // A backslash takes the next byte as it is; an unclosed string returns false.
      if (in[i] == '\\' && i + 1 < in.size()) {
        text += in[++i];
      } else if (in[i] == '\'') {
        used = i + 1;
        return true;
      } else {
        text += in[i];
      }
    }
    return false;
  }
  if (in[0] == '"') {
    size_t close = in.find('"', 1);
    // The content must be whole four-digit units.
    if (close == std::string_view::npos || (close - 1) % 4 != 0) return false;
    uint32_t high = 0;
    for (size_t i = 1; i < close; i += 4) {
      uint32_t unit = 0;
      for (size_t k = 0; k < 4; ++k) {
        int d = HexDigit(in[i + k]);
        if (d < 0) return false;
        unit = unit << 4 | static_cast<uint32_t>(d);
      }
      // A high surrogate waits for a low one; "D83DDE00" becomes U+1F600, written F0 9F 98 80, and
      // a low surrogate without a high one becomes U+FFFD.
      if (unit >= 0xD800 && unit < 0xDC00) {
        high = unit;
        continue;
      }
      if (unit >= 0xDC00 && unit < 0xE000 && high) {
        AppendUtf8(text, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
      } else {
        AppendUtf8(text, unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit);
      }
      high = 0;
    }
    used = close + 1;
    return true;
  }
  size_t i = 0;
  while (i < in.size() && in[i] != ' ' && in[i] != '\t' && in[i] != '\r' && in[i] != '\n' &&
         in[i] != ')' && in[i] != '(')
    ++i;
  if (i == 0) return false;
  text.assign(in.substr(0, i));
  used = i;
  return true;
}

std::string FormatW2dString(std::string_view text) {
  bool plain = true;
  // char is signed on common platforms, so bytes of 0x80 and above fail this test and force the
  // hex form.
  for (char c : text) plain &= c >= 0x20 && c < 0x7F;
  if (plain) {
    std::string out = "'";
    for (char c : text) {
      if (c == '\'' || c == '\\') out += '\\';
      out += c;
    }
    return out + "'";
  }
  static const char* digits = "0123456789ABCDEF";
  std::string out = "\"";
  for (char16_t u : Utf16Of(text))
    for (int shift = 12; shift >= 0; shift -= 4) out += digits[(u >> shift) & 15];
  return out + "\"";
}

}  // namespace vz::engine::dwf
