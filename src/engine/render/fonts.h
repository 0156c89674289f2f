// Fonts of text styles. Shape fonts (.shx) are drawn with single-stroke vector fonts;
// TrueType fonts are found through fontconfig and stay text in vector outputs.
#pragma once

#include <cairo.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/render/geometry.h"

namespace vz::engine::render {

// A single-stroke glyph in units of the cap height: baseline at y = 0, pen starts at x = 0.
struct StrokeGlyph {
  double advance = 0;
  std::vector<std::vector<Pt>> strokes;
};

class StrokeFont {
 public:
  explicit StrokeFont(std::vector<StrokeGlyph> glyphs) : glyphs_(std::move(glyphs)) {}
  // Glyph of a byte; characters the font lacks give '?'.
  const StrokeGlyph& Glyph(unsigned char c) const;

 private:
  std::vector<StrokeGlyph> glyphs_;  // 256, by byte
};

struct FontChoice {
  const StrokeFont* stroke = nullptr;  // set for shape fonts
  std::string family;                  // outline fonts: fontconfig family
  std::string file;                    // outline fonts found on a support path
};

// Resolves a style's font file name ("romans.shx", "arial.ttf", "txt") against the support
// paths (";"-separated folders). See fonts.cpp for the substitution table.
FontChoice ResolveFont(std::string_view font_file, std::string_view support_path);

// The outline font to use for a text whose characters a stroke font lacks.
FontChoice FallbackOutlineFont(std::string_view text);

// Face of an outline font (cached; owned by the cache). nullptr when nothing matches.
cairo_font_face_t* OutlineFontFace(const std::string& family, const std::string& file);

// Advance width and cap height of `text` at an em size of 1.
struct OutlineMetrics {
  double advance = 0;
  double cap_height = 0.7;
};
OutlineMetrics MeasureOutline(const std::string& family, const std::string& file,
                              const std::string& text);

}  // namespace vz::engine::render
