// Converting DWG text to UTF-8: 8-bit strings in the drawing's code page (the DWGCODEPAGE
// number of the file header) and UTF-16LE strings of R2007 and later.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vz::engine::dwg {

// The iconv name of a DWG code page number, or "" when the number is not a known code page.
std::string_view CodePageName(int code_page);

// Bytes that do not convert are kept as '?'; ASCII passes through unchanged.
std::string CodePageToUtf8(std::string_view bytes, int code_page);

// Little-endian UTF-16 units to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::span<const uint16_t> units);

}  // namespace vz::engine::dwg
