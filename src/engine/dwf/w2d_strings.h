// W2D text strings: ASCII in single quotes (backslash escapes quote and backslash), other text
// as UTF-16 code units in hexadecimal inside double quotes, or a bare word without blanks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vz::engine::dwf {

// Parses the string at the start of `in` into UTF-8 `text`; `used` is the bytes it took.
// False when the string is damaged (not closed, bad hexadecimal, nothing there).
bool ParseW2dString(std::string_view in, std::string& text, size_t& used);

// The stored form of UTF-8 `text`: quoted ASCII when it is plain ASCII, else hexadecimal.
std::string FormatW2dString(std::string_view text);

}  // namespace vz::engine::dwf
