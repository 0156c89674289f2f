// Text of DXF files <-> UTF-8. Before 2007 text is in the code page named by $DWGCODEPAGE,
// with characters outside it written as \U+XXXX; from 2007 on it is UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vz::engine::dxf {

class TextCodec {
 public:
  // `codepage` is a $DWGCODEPAGE value such as "ANSI_1252"; unknown names fall back to
  // ANSI_1252. `utf8` selects the 2007-and-later rule.
  TextCodec(std::string_view codepage, bool utf8);
  ~TextCodec();
  TextCodec(const TextCodec&) = delete;
  TextCodec& operator=(const TextCodec&) = delete;

  std::string Decode(std::string_view raw);
  std::string Encode(std::string_view utf8);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The code point of the \U+XXXX escape that starts at s[i]; nullopt when none starts there.
std::optional<uint32_t> UnicodeEscapeAt(std::string_view s, size_t i);
// Replaces each \U+XXXX escape by the character it names; other text is kept.
std::string DecodeUnicodeEscapes(std::string_view s);
// Appends the UTF-8 form of a code point (invalid ones become U+FFFD).
void AppendUtf8(std::string& out, uint32_t cp);
bool IsValidUtf8(std::string_view s);
// The text with every byte that is not part of valid UTF-8 replaced by U+FFFD.
std::string ToValidUtf8(std::string_view s);

}  // namespace vz::engine::dxf
