// Reader of compiled shape font files (shapes, big fonts, unicode fonts) and the
// interpreter that turns a shape's bytes into strokes. Layouts and codes: shx_format.h.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/geometry.h"

namespace vz::engine::render {

// A malformed font file; the message names the file and the byte offset.
class ShxError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ShxFont {
  enum class Kind { kShapes, kBigFont, kUnifont };
  Kind kind = Kind::kShapes;
  std::string path;  // for messages
  bool has_info = false;  // the font information was present (shape 0 / unifont header)
  std::string name;
  int above = 0, below = 0, modes = 0;
  std::vector<std::pair<uint8_t, uint8_t>> escape_ranges;  // big fonts: lead byte ranges

  // Shape bytes (after the name) of each shape, as offsets into `data`.
  struct Shape {
    size_t offset = 0;
    size_t length = 0;
  };
  std::map<uint32_t, Shape> shapes;
  std::vector<uint8_t> data;

  // Whether `lead` starts a two-byte code of a big font.
  bool IsLeadByte(uint8_t lead) const;
};

// Parses a whole font file. Throws ShxError for a file that is not a shape font or whose
// header or index is broken.
ShxFont ReadShxFont(std::vector<uint8_t> data, std::string path);
// Reads the file at `path`; throws ShxError when it cannot be read or parsed.
ShxFont LoadShxFont(const std::string& path);

// Strokes of one shape in vector units, pen starting at (0, 0); `end` is where the pen
// stops (the advance of a character).
struct ShapeStrokes {
  std::vector<std::vector<Pt>> strokes;
  Pt end;
};

// Limits that keep hostile fonts bounded.
constexpr int kMaxSubshapeDepth = 8;
constexpr size_t kMaxPointsPerShape = 20000;
constexpr size_t kMaxCodesPerShape = 100000;
constexpr size_t kMaxPositionStack = 16;

// Interprets shape `number` as horizontal text draws it. Throws ShxError (file, offset) for
// truncated codes, a zero scale factor, a position stack over- or underflow, subshapes nested
// deeper than kMaxSubshapeDepth or a shape past the size limits. Unknown numbers give no
// strokes.
ShapeStrokes InterpretShape(const ShxFont& font, uint32_t number);

}  // namespace vz::engine::render
