// A text as a JSON string for the engine's tools' one-line reports: quotes and backslashes
// escaped, control bytes as \u00XX, every other byte as it stands.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace vz::engine::io {

inline std::string JsonQuote(std::string_view s) {
  std::string o = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      o += '\\';
      o += static_cast<char>(c);
    } else if (c < 0x20) {
      char b[8];
      std::snprintf(b, sizeof b, "\\u%04x", c);
      o += b;
    } else {
      o += static_cast<char>(c);
    }
  }
  return o + "\"";
}

}  // namespace vz::engine::io
