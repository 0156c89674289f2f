// Fonts of text styles. Shape fonts (.shx) found on the support paths are read and drawn as
// strokes; those not found are drawn with a bundled single-stroke font. TrueType fonts are
// found through fontconfig and stay text in vector outputs.
#pragma once

#include <cairo.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/geometry.h"

namespace vz::engine::render {

// A single-stroke glyph in units of the cap height: baseline at y = 0, pen starts at x = 0.
struct StrokeGlyph {
  double advance = 0;
  std::vector<std::vector<Pt>> strokes;
};

// Glyphs by code: Unicode code points, or for big fonts the two-byte code of the drawing's
// code page.
class StrokeFont {
 public:
  void Set(uint32_t code, StrokeGlyph glyph) { glyphs_[code] = std::move(glyph); }
  // nullptr when the font lacks the code.
  const StrokeGlyph* Find(uint32_t code) const;
  // Glyph of a code; characters the font lacks give '?'.
  const StrokeGlyph& Glyph(uint32_t code) const;
  size_t size() const { return glyphs_.size(); }

 private:
  std::unordered_map<uint32_t, StrokeGlyph> glyphs_;
};

// Glyphs of a shape font file: unicode and plain fonts by code point (the degree, plus-minus
// and diameter shapes also under their code points), big fonts by two-byte code.
// Glyphs whose shape codes are broken are left out; `problems` gets one message per glyph.
struct ShxFont;
StrokeFont StrokeFontFromShx(const ShxFont& font, std::vector<std::string>* problems = nullptr);

struct FontChoice {
  const StrokeFont* stroke = nullptr;  // set for shape fonts
  const StrokeFont* big = nullptr;     // a style's big font, when found
  std::string family;                  // outline fonts: fontconfig family
  std::string file;                    // outline fonts found on a support path
};

// Resolves a style's font file name ("romans.shx", "arial.ttf", "txt") and big font file name
// against the support paths (";"-separated folders). Shape fonts not found take a bundled
// stroke font; see fonts.cpp for the substitution table.
FontChoice ResolveFont(std::string_view font_file, std::string_view support_path,
                       std::string_view bigfont_file = {});

// Code points of UTF-8 text (invalid bytes as U+FFFD).
std::vector<uint32_t> CodePoints(std::string_view utf8);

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
