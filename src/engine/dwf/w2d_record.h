// One decoded W2D operation, in the form both the stream reader hands out and the stream
// writer takes: coordinates are absolute logical coordinates whatever the encoding stored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vz::engine::dwf {

struct LogicalPoint {
  // 64 bits: real files go a little past the 31-bit range (binary steps wrap at 2^32).
  int64_t x = 0, y = 0;
  bool operator==(const LogicalPoint&) const = default;
};

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Rgba&) const = default;
};

// What an operation does; each has one or more opcodes in the opcode table.
enum class W2dOp : uint8_t {
  kColorIndex,    // value: index into the colour map
  kColorRgba,     // color
  kColorMap,      // colors
  kFillOn,
  kFillOff,
  kLine,          // points: 2
  kPolyline,      // points (a polygon when fill is on)
  kPolytriangle,  // points: a strip of triangles
  kContourSet,    // points, counts: loops of a filled area with holes
  kCircle,        // points: centre; radius
  kCircleArc,     // points: centre; radius; start, end
  kEllipse,       // points: centre; radius, radius2; start, end, tilt
  kText,          // points: insertion; text
  kFont,          // font
  kLineWeight,    // value
  kLayer,         // value: layer number; text: name (may be empty)
  kBackground,    // color
  kPolymarker,    // points
  kMetadata,      // name: Author, Title, ...; text
  kPlotInfo,      // numbers: paper width, height (mm) and the 3x3 logical -> paper matrix
  kView,          // points: 2 corners
  kImage,         // value: the image opcode's code (its pixel format); numbers: columns, rows;
                  // points: lower left and upper right corners; colors: its own colour map;
                  // text: the pixel data as stored
};

struct FontSpec {
  std::string name;
  uint32_t height = 0;       // logical units
  uint16_t rotation = 0;     // 1/65536 of a turn
  uint16_t width_scale = 1024;
  uint16_t oblique = 0;      // 1/65536 of a turn
  uint32_t flags = 0;
  bool operator==(const FontSpec&) const = default;
};

struct W2dRecord {
  W2dOp op = W2dOp::kFillOff;
  std::vector<LogicalPoint> points;
  std::vector<uint32_t> counts;  // contour set: points per loop
  uint32_t radius = 0, radius2 = 0;
  uint16_t start = 0, end = 0, tilt = 0;  // 1/65536 of a turn
  int32_t value = 0;
  Rgba color;
  std::vector<Rgba> colors;
  std::string name;  // metadata name
  std::string text;
  std::vector<double> numbers;
  FontSpec font;
};

}  // namespace vz::engine::dwf
