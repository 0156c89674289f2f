#include "dwg/r12/text_escapes.h"

#include <cstdint>

#include "dwg/text_codec.h"
#include "engine/dxf/text_codec.h"

namespace vz::engine::dwg::r12 {

namespace {

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string DecodeR12Text(std::string_view bytes, int code_page) {
  std::string text = CodePageToUtf8(bytes, code_page);
  if (text.find("\\U+") == std::string::npos && text.find("\\u+") == std::string::npos)
    return text;
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 7 <= text.size() && (text[i + 1] == 'U' || text[i + 1] == 'u') &&
        text[i + 2] == '+') {
      uint32_t cp = 0;
      bool ok = true;
      for (size_t k = 3; k < 7 && ok; ++k) {
        const int h = Hex(text[i + k]);
        ok = h >= 0;
        cp = cp * 16 + static_cast<uint32_t>(h < 0 ? 0 : h);
      }
      if (ok) {
        dxf::AppendUtf8(out, cp);
        i += 6;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace vz::engine::dwg::r12
