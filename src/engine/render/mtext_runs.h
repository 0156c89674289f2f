// MTEXT content split into paragraphs of runs: plain text, and stacked fractions or
// tolerances ("\S1/2;", "\S+0.1^-0.2;", "\S3#4;") drawn as two small lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vz::engine::render {

struct MTextRun {
  std::string text;  // plain runs
  bool stacked = false;
  std::string upper, lower;
  char separator = '/';  // '/' fraction with a bar, '^' tolerance, '#' diagonal fraction
};

using MTextParagraph = std::vector<MTextRun>;

// Formatting codes other than paragraphs, non-breaking spaces, escapes and stacks are
// dropped; "\U+XXXX" and "%%" codes are left for the caller to decode.
std::vector<MTextParagraph> ParseMText(std::string_view content);

}  // namespace vz::engine::render
