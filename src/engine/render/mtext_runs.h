// MTEXT content split into paragraphs of runs: text with its inline format (height, colour,
// font), and stacked fractions or tolerances ("\S1/2;", "\S+0.1^-0.2;", "\S3#4;").
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vz::engine::render {

struct MTextFormat {
  double height_factor = 1;  // on the entity's height ("\H2x;")
  double height = 0;         // absolute height ("\H2.5;"), 0 when not set
  int color_index = -1;      // "\C1;", -1 when not set
  std::string font_family;   // "\fArial|b0|i0;": an outline font family
  std::string font_file;     // "\Fromans.shx;"
  double width_factor = 0;   // "\W0.8;", 0 when not set
};

struct MTextRun {
  std::string text;  // plain runs
  bool stacked = false;
  std::string upper, lower;
  char separator = '/';  // '/' fraction with a bar, '^' tolerance, '#' diagonal fraction
  MTextFormat format;
};

using MTextParagraph = std::vector<MTextRun>;

// Other formatting codes are dropped; "\U+XXXX" and "%%" codes are left for the caller.
std::vector<MTextParagraph> ParseMText(std::string_view content);

}  // namespace vz::engine::render
