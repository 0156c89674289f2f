#include "engine/render/mtext_runs.h"

namespace vz::engine::render {

std::vector<MTextParagraph> ParseMText(std::string_view s) {
  std::vector<MTextParagraph> out(1);
  auto text = [&]() -> std::string& {
    if (out.back().empty() || out.back().back().stacked) out.back().emplace_back();
    return out.back().back().text;
  };
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == '{' || c == '}') {
      ++i;
      continue;
    }
    if (c != '\\' || i + 1 >= s.size()) {
      text() += c;
      ++i;
      continue;
    }
    char k = s[i + 1];
    i += 2;
    switch (k) {
      case 'P':
        out.emplace_back();
        break;
      case '~':
        text() += ' ';
        break;
      case '\\': case '{': case '}':
        text() += k;
        break;
      case 'S': {
        size_t end = s.find(';', i);
        std::string_view body = s.substr(i, end == std::string_view::npos ? s.size() - i : end - i);
        i = end == std::string_view::npos ? s.size() : end + 1;
        MTextRun run;
        run.stacked = true;
        size_t sep = body.find_first_of("/^#");
        if (sep == std::string_view::npos) {
          run.upper = std::string(body);
        } else {
          run.separator = body[sep];
          run.upper = std::string(body.substr(0, sep));
          run.lower = std::string(body.substr(sep + 1));
        }
        // "\^" escapes inside stacks carry no meaning of their own here.
        out.back().push_back(std::move(run));
        break;
      }
      case 'f': case 'F': case 'H': case 'W': case 'Q': case 'T': case 'A': case 'C':
      case 'c': case 'p': {
        size_t end = s.find(';', i);
        i = end == std::string_view::npos ? s.size() : end + 1;
        break;
      }
      case 'L': case 'l': case 'O': case 'o': case 'K': case 'k': case 'N': case 'X':
        break;
      default:
        text() += '\\';
        text() += k;
        break;
    }
  }
  return out;
}

}  // namespace vz::engine::render
