/*
 * Converts R11/R12 text from the code page to UTF-8, expanding \U+XXXX escapes only when the text
 * contains one.
 */
#include "engine/dwg/r12/text_escapes.h"

#include <cstdint>

#include "engine/dwg/text_codec.h"
#include "engine/dxf/text_codec.h"

namespace vz::engine::dwg::r12 {

std::string DecodeR12Text(std::string_view bytes, int code_page) {
  std::string text = CodePageToUtf8(bytes, code_page);
  if (text.find("\\U+") == std::string::npos && text.find("\\u+") == std::string::npos)
    return text;
  return dxf::DecodeUnicodeEscapes(text);
}

}  // namespace vz::engine::dwg::r12
