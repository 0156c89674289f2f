/*
 * Converts DXF text between its stored bytes and UTF-8, both ways. Decoding goes through the
 * built-in Windows-1252 table, through iconv for other code pages, or through a lenient UTF-8
 * reader, and then turns \U+XXXX escapes into characters. Encoding keeps ASCII as is and looks up
 * every other code point in a per-codec cache, which is filled from the table or from iconv. A
 * code point the code page cannot hold is written as an escape. The iconv handles are opened in
 * the constructor and closed by Impl's destructor.
 */
#include "engine/dxf/text_codec.h"

#include <iconv.h>

#include <array>
#include <cstdio>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace vz::engine::dxf {
namespace {

// Upper half of Windows-1252, the code page of most drawings; other code pages go through
// iconv.
constexpr std::array<uint16_t, 32> kCp1252High = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Bytes below 0x80 and from 0xA0 up stand for the code point of the same number, so 0xE9 gives
// U+00E9. Only 0x80–0x9F are looked up in the table.
uint32_t Cp1252ToUnicode(uint8_t b) {
  if (b < 0x80 || b >= 0xA0) return b;
  return kCp1252High[b - 0x80];
}

// $DWGCODEPAGE name -> iconv name; empty for Windows-1252.
std::string IconvName(std::string_view cp) {
  std::string up;
  for (char c : cp) up += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  if (up.rfind("ANSI_", 0) == 0) {
    std::string n = up.substr(5);
    if (n == "1252") return "";
    return "CP" + n;
  }
  if (up.rfind("DOS", 0) == 0) return "CP" + up.substr(3);
  if (up.rfind("ISO8859-", 0) == 0) return "ISO-8859-" + up.substr(8);
  if (up == "MACINTOSH" || up == "MAC-ROMAN") return "MACINTOSH";
  if (up == "BIG5") return "BIG5";
  if (up == "GB2312") return "GB2312";
  if (up == "KSC5601") return "CP949";
  if (up == "JOHAB") return "JOHAB";
  return "";
}

bool AllAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}


// Decodes one UTF-8 sequence at i; false (i unchanged) when the bytes are not valid UTF-8.
bool DecodeUtf8(std::string_view s, size_t& i, uint32_t& cp) {
  auto b0 = static_cast<uint8_t>(s[i]);
  if (b0 < 0x80) {
    cp = b0;
    ++i;
    return true;
  }
  // n is the number of continuation bytes. Lead bytes 0xC0, 0xC1 and 0xF5 or higher give 0 because
  // they could only start overlong or out-of-range sequences.
  size_t n = (b0 >= 0xC2 && b0 < 0xE0) ? 1 : (b0 >= 0xE0 && b0 < 0xF0) ? 2
             : (b0 >= 0xF0 && b0 < 0xF5) ? 3 : 0;
  if (n == 0 || i + n >= s.size())
    return false;
  // The mask keeps the payload bits of the lead byte: 5 bits when n is 1, 4 when n is 2 and 3 when
  // n is 3.
  uint32_t v = b0 & (0x3Fu >> n);
  for (size_t k = 1; k <= n; ++k) {
    auto b = static_cast<uint8_t>(s[i + k]);
    if ((b & 0xC0) != 0x80) return false;
    v = (v << 6) | (b & 0x3Fu);
  }
  // Rejects surrogates, values above U+10FFFF and overlong 3- and 4-byte forms, so each accepted
  // code point has exactly one encoding.
  if ((v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF || (n == 2 && v < 0x800) ||
      (n == 3 && v < 0x10000))
    return false;
  cp = v;
  i += n + 1;
  return true;
}

// Next code point of UTF-8 text; invalid bytes are taken as Windows-1252.
uint32_t NextCodePoint(std::string_view s, size_t& i) {
  uint32_t cp;
  if (DecodeUtf8(s, i, cp)) return cp;
  // A byte that does not start valid UTF-8 is consumed on its own as Windows-1252, so i always
  // advances by at least one.
  return Cp1252ToUnicode(static_cast<uint8_t>(s[i++]));
}

}  // namespace

std::optional<uint32_t> UnicodeEscapeAt(std::string_view s, size_t i) {
  if (i + 7 > s.size() || s[i] != '\\' || (s[i + 1] != 'U' && s[i + 1] != 'u') || s[i + 2] != '+')
    return std::nullopt;
  uint32_t cp = 0;
  for (size_t k = 3; k < 7; ++k) {
    const int h = HexValue(s[i + k]);
    if (h < 0) return std::nullopt;
    cp = cp * 16 + static_cast<uint32_t>(h);
  }
  return cp;
}

std::string DecodeUnicodeEscapes(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (auto cp = UnicodeEscapeAt(s, i)) {
      AppendUtf8(out, *cp);
      // Together with the loop's ++i this skips the seven bytes of the escape.
      i += 6;
      continue;
    }
    out += s[i];
  }
  return out;
}

void AppendUtf8(std::string& out, uint32_t cp) {
  // Surrogates and values above U+10FFFF cannot be written, so they become U+FFFD. For example,
  // 0xE9 is written as 0xC3 0xA9.
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  uint32_t cp;
  while (i < s.size())
    if (!DecodeUtf8(s, i, cp)) return false;
  return true;
}

std::string ToValidUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  uint32_t cp;
  while (i < s.size()) {
    const size_t start = i;
    if (DecodeUtf8(s, i, cp)) {
      // Valid sequences are copied byte for byte. Only a byte that starts no valid sequence is
      // replaced, one U+FFFD per byte.
      out.append(s.substr(start, i - start));
    } else {
      AppendUtf8(out, 0xFFFD);
      ++i;
    }
  }
  return out;
}

struct TextCodec::Impl {
  bool utf8 = false;
  std::string iconv_name;  // empty: Windows-1252
  // -1 is iconv's failure value and means the handle is not open. The destructor and every
  // conversion test for it.
  iconv_t to_utf8 = reinterpret_cast<iconv_t>(-1);
  iconv_t from_utf8 = reinterpret_cast<iconv_t>(-1);
  // A miss is cached as "", so a code point the code page lacks is looked up only once.
  std::unordered_map<uint32_t, std::string> encoded;  // code point -> bytes ("" = none)

  ~Impl() {
    if (to_utf8 != reinterpret_cast<iconv_t>(-1)) iconv_close(to_utf8);
    if (from_utf8 != reinterpret_cast<iconv_t>(-1)) iconv_close(from_utf8);
  }

  std::string DecodeBytes(std::string_view raw) {
    std::string out;
    if (!iconv_name.empty() && to_utf8 != reinterpret_cast<iconv_t>(-1)) {
      // The null call resets the shift state, so a stateful encoding starts each string clean.
      iconv(to_utf8, nullptr, nullptr, nullptr, nullptr);
      // Output room is four bytes per input byte plus a little spare. A replacement takes three
      // bytes and the loop stops once fewer than four are left.
      out.resize(raw.size() * 4 + 8);
      char* in = const_cast<char*>(raw.data());
      size_t in_left = raw.size();
      char* o = out.data();
      size_t out_left = out.size();
      while (in_left > 0) {
        size_t r = iconv(to_utf8, &in, &in_left, &o, &out_left);
        if (r != static_cast<size_t>(-1)) break;
        if (out_left < 4) break;
        // Undecodable byte: keep it as U+FFFD and go on.
        *o++ = static_cast<char>(0xEF);
        *o++ = static_cast<char>(0xBF);
        *o++ = static_cast<char>(0xBD);
        out_left -= 3;
        // The byte iconv stopped at is skipped, and the state is reset before converting the rest.
        ++in;
        --in_left;
        iconv(to_utf8, nullptr, nullptr, nullptr, nullptr);
      }
      // Cuts the buffer down to the bytes actually written.
      out.resize(out.size() - out_left);
      return out;
    }
    out.reserve(raw.size() + 8);
    for (char c : raw) AppendUtf8(out, Cp1252ToUnicode(static_cast<uint8_t>(c)));
    return out;
  }

  const std::string& EncodeCodePoint(uint32_t cp) {
    auto it = encoded.find(cp);
    if (it != encoded.end()) return it->second;
    std::string bytes;
    if (iconv_name.empty()) {
      // For Windows-1252, U+00A0–U+00FF map to the byte of the same value. Other code points are
      // searched for among 0x80–0x9F, but 0xFFFD is skipped so that table holes never match.
      if (cp >= 0xA0 && cp <= 0xFF) bytes = std::string(1, static_cast<char>(cp));
      for (int b = 0x80; b < 0xA0 && bytes.empty(); ++b)
        if (kCp1252High[b - 0x80] == cp && cp != 0xFFFD) bytes = std::string(1, static_cast<char>(b));
    } else if (from_utf8 != reinterpret_cast<iconv_t>(-1)) {
      std::string in;
      AppendUtf8(in, cp);
      char buf[16];
      char* ip = in.data();
      size_t il = in.size();
      char* op = buf;
      size_t ol = sizeof buf;
      iconv(from_utf8, nullptr, nullptr, nullptr, nullptr);
      // The bytes are kept only when iconv converted the whole character, so nothing partial is
      // cached.
      if (iconv(from_utf8, &ip, &il, &op, &ol) != static_cast<size_t>(-1) && il == 0)
        bytes.assign(buf, static_cast<size_t>(op - buf));
    }
    return encoded.emplace(cp, std::move(bytes)).first->second;
  }
};

TextCodec::TextCodec(std::string_view codepage, bool utf8) : impl_(std::make_unique<Impl>()) {
  impl_->utf8 = utf8;
  impl_->iconv_name = IconvName(codepage);
  if (!impl_->iconv_name.empty()) {
    impl_->to_utf8 = iconv_open("UTF-8", impl_->iconv_name.c_str());
    impl_->from_utf8 = iconv_open(impl_->iconv_name.c_str(), "UTF-8");
    // Only a failure to open the decoding direction clears the name. Decode and Encode then both
    // fall back to Windows-1252.
    if (impl_->to_utf8 == reinterpret_cast<iconv_t>(-1)) impl_->iconv_name.clear();
  }
}

TextCodec::~TextCodec() = default;

std::string TextCodec::Decode(std::string_view raw) {
  // Escapes are looked for in the raw bytes but replaced only after conversion. This way their
  // UTF-8 output never passes through the code page decoder.
  bool escapes = raw.find("\\U+") != std::string_view::npos ||
                 raw.find("\\u+") != std::string_view::npos;
  if (AllAscii(raw)) return escapes ? DecodeUnicodeEscapes(raw) : std::string(raw);
  // In UTF-8 mode stray bytes are read as Windows-1252 instead of being rejected, so the result is
  // always valid UTF-8.
  if (impl_->utf8) {
    std::string out;
    out.reserve(raw.size());
    size_t i = 0;
    while (i < raw.size()) AppendUtf8(out, NextCodePoint(raw, i));
    return escapes ? DecodeUnicodeEscapes(out) : out;
  }
  std::string decoded = impl_->DecodeBytes(raw);
  return escapes ? DecodeUnicodeEscapes(decoded) : decoded;
}

std::string TextCodec::Encode(std::string_view utf8) {
  if (impl_->utf8 || AllAscii(utf8)) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size() + 8);
  size_t i = 0;
  while (i < utf8.size()) {
    uint32_t cp = NextCodePoint(utf8, i);
    if (cp < 0x80) {
      out += static_cast<char>(cp);
      continue;
    }
    const std::string& bytes = impl_->EncodeCodePoint(cp);
    if (!bytes.empty()) {
      out += bytes;
    } else {
      char buf[12];
      // The escape has room for four hex digits, so code points above U+FFFF are written as
      // \U+FFFD. For example, U+4E2D in a Windows-1252 drawing becomes "\U+4E2D".
      std::snprintf(buf, sizeof buf, "\\U+%04X", cp > 0xFFFF ? 0xFFFD : cp);
      out += buf;
    }
  }
  return out;
}

}  // namespace vz::engine::dxf
