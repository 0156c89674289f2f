/*
 * Strips MTEXT format codes from a string and splits it at paragraph breaks, walking the string
 * once with i as the read position.
 */
#include "engine/model/mtext.h"

namespace vz::engine::model {

std::vector<std::string> MTextPlainLines(std::string_view s) {
  std::vector<std::string> lines(1);
  size_t i = 0;
  auto skip_to_semicolon = [&]() {
    size_t p = s.find(';', i);
    i = p == std::string_view::npos ? s.size() : p + 1;
  };
  while (i < s.size()) {
    char c = s[i];
    if (c == '{' || c == '}') {
      ++i;
      continue;
    }
    // A trailing lone backslash is copied as it stands, like any ordinary character; braces never
    // reach this point.
    if (c != '\\' || i + 1 >= s.size()) {
      lines.back() += c;
      ++i;
      continue;
    }
    char k = s[i + 1];
    i += 2;
    switch (k) {
      case 'P':
        lines.emplace_back();
        break;
      case '~':
        lines.back() += ' ';
        break;
      case '\\':
      case '{':
      case '}':
        lines.back() += k;
        break;
      case 'S': {
        // Stacked text "a^b;" / "a/b;" / "a#b;" reads as "a/b".
        size_t p = s.find(';', i);
        std::string_view st = s.substr(i, p == std::string_view::npos ? s.size() - i : p - i);
        for (char ch : st) lines.back() += (ch == '^' || ch == '#') ? '/' : ch;
        i = p == std::string_view::npos ? s.size() : p + 1;
        break;
      }
      // These codes take an argument ending in a semicolon, which is skipped together with the
      // code. If no semicolon follows, the rest of the string is dropped.
      case 'f': case 'F': case 'H': case 'W': case 'Q': case 'T': case 'A': case 'C':
      case 'c': case 'p':
        skip_to_semicolon();
        break;
      // Toggles without an argument vanish, so "a\Lb\l" reads as "ab".
      case 'L': case 'l': case 'O': case 'o': case 'K': case 'k': case 'N': case 'X':
        break;
      // An unknown escape is kept with its backslash.
      default:
        lines.back() += '\\';
        lines.back() += k;
        break;
    }
  }
  return lines;
}

}  // namespace vz::engine::model
