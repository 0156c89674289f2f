/*
 * Parses MTEXT content in one left-to-right pass, keeping a stack of formats. '{' pushes a copy of
 * the top and '}' pops, but never below the base. Plain characters go into the current paragraph's
 * last run, and a change of format starts a new run. Backslash codes change the top format, start
 * a paragraph or a stacked run, or produce literal text. A code's argument runs to the next ';',
 * or to the end when there is none.
 */
#include "engine/render/mtext_runs.h"

#include <charconv>
#include <cstdlib>

namespace vz::engine::render {
namespace {

// The text is copied so strtod gets a terminated string. Only a parsed number in (0, 1e6) is
// accepted; anything else, NaN included, gives `fallback`.
double Number(std::string_view s, double fallback) {
  std::string text(s);
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  return end != text.c_str() && v > 0 && v < 1e6 ? v : fallback;
}

}  // namespace

std::vector<MTextParagraph> ParseMText(std::string_view s) {
  std::vector<MTextParagraph> out(1);
  std::vector<MTextFormat> stack(1);
  // A new run starts when the paragraph is empty, its last run is stacked, or any format field
  // differs from the top of the stack.
  auto text = [&]() -> std::string& {
    MTextParagraph& para = out.back();
    if (para.empty() || para.back().stacked || !(para.back().format.height == stack.back().height &&
        para.back().format.height_factor == stack.back().height_factor &&
        para.back().format.color_index == stack.back().color_index &&
        para.back().format.font_family == stack.back().font_family &&
        para.back().format.font_file == stack.back().font_file &&
        para.back().format.width_factor == stack.back().width_factor)) {
      para.emplace_back();
      para.back().format = stack.back();
    }
    return para.back().text;
  };
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == '{') {
      stack.push_back(stack.back());
      ++i;
      continue;
    }
    if (c == '}') {
      if (stack.size() > 1) stack.pop_back();
      ++i;
      continue;
    }
    // A trailing lone backslash is kept as text.
    if (c != '\\' || i + 1 >= s.size()) {
      text() += c;
      ++i;
      continue;
    }
    char k = s[i + 1];
    i += 2;
    // `end` is found for every code, but only skip_argument moves past it; codes without an
    // argument leave i just after the letter.
    size_t end = s.find(';', i);
    std::string_view arg = s.substr(i, end == std::string_view::npos ? s.size() - i : end - i);
    auto skip_argument = [&]() { i = end == std::string_view::npos ? s.size() : end + 1; };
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
        skip_argument();
        MTextRun run;
        run.stacked = true;
        run.format = stack.back();
        // The first '/', '^' or '#' splits the stack. With none, everything goes into `upper`.
        size_t sep = arg.find_first_of("/^#");
        if (sep == std::string_view::npos) {
          run.upper = std::string(arg);
        } else {
          run.separator = arg[sep];
          run.upper = std::string(arg.substr(0, sep));
          run.lower = std::string(arg.substr(sep + 1));
        }
        out.back().push_back(std::move(run));
        break;
      }
      case 'H':
        skip_argument();
        // The "x" form multiplies the absolute height when one is set, otherwise the factor. For
        // example, height 2.5 followed by "\H2x;" gives 5.
        if (!arg.empty() && (arg.back() == 'x' || arg.back() == 'X')) {
          double f = Number(arg.substr(0, arg.size() - 1), 1);
          if (stack.back().height > 0) stack.back().height *= f;
          else stack.back().height_factor *= f;
        } else {
          stack.back().height = Number(arg, stack.back().height);
        }
        break;
      case 'C': {
        skip_argument();
        int v = -1;
        std::from_chars(arg.data(), arg.data() + arg.size(), v);
        // If parsing fails, v stays -1 and the code is ignored.
        if (v >= 0 && v <= 256) stack.back().color_index = v;
        break;
      }
      case 'f':
        skip_argument();
        stack.back().font_family = std::string(arg.substr(0, arg.find('|')));
        stack.back().font_file.clear();
        break;
      case 'F':
        skip_argument();
        stack.back().font_file = std::string(arg.substr(0, arg.find('|')));
        stack.back().font_family.clear();
        break;
      case 'W':
        skip_argument();
        // An unreadable width gives 0, the "not set" value.
        stack.back().width_factor = Number(arg, 0);
        break;
      case 'Q': case 'T': case 'A': case 'c': case 'p':
        skip_argument();
        break;
      // These codes take no argument and are dropped.
      case 'L': case 'l': case 'O': case 'o': case 'K': case 'k': case 'N': case 'X':
        break;
      default:
        // Unknown codes are kept verbatim, so sequences such as "\U+" reach the caller.
        text() += '\\';
        text() += k;
        break;
    }
  }
  return out;
}

}  // namespace vz::engine::render
