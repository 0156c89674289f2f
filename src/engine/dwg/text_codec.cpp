/*
 * Converts DWG text to UTF-8: 8-bit strings go through iconv, chosen by the DWG code page number,
 * and UTF-16 strings are decoded by hand. CodePageName maps the number to an iconv name, and
 * Converters opens one converter per name on each thread and keeps it cached. CodePageToUtf8
 * returns pure ASCII unchanged and turns bytes that will not convert into '?'.
 */
#include "engine/dwg/text_codec.h"

#include <iconv.h>

#include <array>
#include <map>

namespace vz::engine::dwg {

namespace {

// The position in this array is the DWG code page number, so the order must not change.
constexpr std::array<std::string_view, 45> kCodePages{
    "UTF-8",      "US-ASCII",   "ISO-8859-1", "ISO-8859-2", "ISO-8859-3", "ISO-8859-4",
    "ISO-8859-5", "ISO-8859-6", "ISO-8859-7", "ISO-8859-8", "ISO-8859-9", "CP437",
    "CP850",      "CP852",      "CP855",      "CP857",      "CP860",      "CP861",
    "CP863",      "CP864",      "CP865",      "CP869",      "CP932",      "MACINTOSH",
    "BIG5",       "CP949",      "JOHAB",      "CP866",      "CP1250",     "CP1251",
    "CP1252",     "GB2312",     "CP1253",     "CP1254",     "CP1255",     "CP1256",
    "CP1257",     "CP874",      "CP932",      "CP936",      "CP949",      "CP950",
    "CP1361",     "UTF-16LE",   "CP1258"};

// Encodes one code point as 1 to 4 UTF-8 bytes; for example, U+00E9 becomes 0xC3 0xA9.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// One open converter per code page and thread; iconv_open is far too slow to call per string.
class Converters {
 public:
  // Failed opens are cached as (iconv_t)-1, so only the converters that really opened are closed.
  ~Converters() {
    for (auto& [cp, cd] : open_)
      if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
  // A failed open is cached too, so an unknown page is not tried again on every string.
  iconv_t Get(int code_page) {
    auto it = open_.find(code_page);
    if (it != open_.end()) return it->second;
    const std::string name(CodePageName(code_page));
    iconv_t cd = name.empty() ? reinterpret_cast<iconv_t>(-1)
                              : iconv_open("UTF-8", name.c_str());
    open_.emplace(code_page, cd);
    return cd;
  }

 private:
  std::map<int, iconv_t> open_;
};

}  // namespace

std::string_view CodePageName(int code_page) {
  if (code_page < 0 || code_page >= static_cast<int>(kCodePages.size())) return {};
  return kCodePages[static_cast<size_t>(code_page)];
}

std::string CodePageToUtf8(std::string_view bytes, int code_page) {
  bool ascii = true;
  for (char c : bytes) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return std::string(bytes);

  // Each thread has its own cache, so the stateful iconv handles are never shared.
  thread_local Converters converters;
  iconv_t cd = converters.Get(code_page);
  // An unknown code page reads as ANSI-1252, the usual default of these files.
  if (cd == reinterpret_cast<iconv_t>(-1)) cd = converters.Get(30);
  std::string out;
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    for (char c : bytes) out.push_back(static_cast<unsigned char>(c) < 0x80 ? c : '?');
    return out;
  }
  // Resets the shift state that the reused converter kept from the previous string.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string in(bytes);
  char* src = in.data();
  size_t src_left = in.size();
  // Four output bytes per input byte, plus 8, is usually enough; if not, the loop appends each
  // filled pass and goes on.
  std::string buffer(in.size() * 4 + 8, '\0');
  while (src_left > 0) {
    char* dst = buffer.data();
    size_t dst_left = buffer.size();
    const size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    out.append(buffer.data(), buffer.size() - dst_left);
    // Skips the one bad byte and resets the state, so the next pass starts clean after it.
    if (r == static_cast<size_t>(-1) && src_left > 0) {
      // Invalid or incomplete sequence: keep a marker and go on after the byte.
      out.push_back('?');
      ++src;
      --src_left;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::span<const uint16_t> units) {
  std::string out;
  out.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    uint32_t cp = units[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] < 0xE000) {
      // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = 0xFFFD;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

}  // namespace vz::engine::dwg
