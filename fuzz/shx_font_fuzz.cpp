// libFuzzer target: the shape font reader and the shape interpreter on arbitrary bytes. A
// broken file or glyph must end in ShxError; glyphs that read stay within the size limits and
// hold finite points only. Seeds: build-fuzz/fuzz/make_shx_seeds FOLDER.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/fonts.h"
#include "engine/render/shx_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vz::engine::render;
  ShxFont font;
  try {
    font = ReadShxFont(std::vector<uint8_t>(data, data + size), "fuzz.shx");
  } catch (const ShxError&) {
    return 0;
  }
  for (const auto& [number, shape] : font.shapes) {
    if (shape.offset + shape.length > font.data.size()) __builtin_trap();
    try {
      ShapeStrokes s = InterpretShape(font, number);
      size_t points = 0;
      for (const auto& stroke : s.strokes) {
        points += stroke.size();
        for (Pt p : stroke)
          if (!std::isfinite(p.x) || !std::isfinite(p.y)) __builtin_trap();
      }
      if (points > kMaxPointsPerShape) __builtin_trap();
    } catch (const ShxError& e) {
      if (std::string(e.what()).rfind("fuzz.shx: offset ", 0) != 0) __builtin_trap();
    }
  }
  StrokeFontFromShx(font);
  return 0;
}
