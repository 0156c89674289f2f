// Compiled shape font files: the three layouts and the shape byte codes. The reader and the
// tests' fixture writer both follow this description.
//
// A file starts with a line of text whose end names its layout (kShapesTag, kBigFontTag or
// kUnifontTag after a prefix), then "\r\n" and the byte 0x1A. All numbers after it are
// little-endian unless marked otherwise.
//
//   shapes:  u16 first number, u16 last number, u16 count;
//            count x {u16 number, u16 length}; then the definitions in index order.
//   bigfont: u16 index entry size, u16 count, u16 escape range count;
//            ranges x {u16 first lead byte, u16 last lead byte};
//            count x {u16 number, u16 length, u32 file offset} (entries of length 0 unused).
//   unifont: u32 count (the font information included), u16 length, font information;
//            then count - 1 x {u16 number, u16 length, definition}.
//
// A definition of `length` bytes is a NUL-terminated name and the shape bytes, which end in
// kEnd. Shape 0 of shapes and bigfont files (and the unifont's font information) describes
// the font: name, above, below, modes[, encoding, embedding], 0. "Above" is the height of
// capitals in vector units: the scale at which text height is met.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vz::engine::render::shx {

constexpr std::string_view kShapesTag = "shapes 1.0";
constexpr std::string_view kShapesTagNewer = "shapes 1.1";
constexpr std::string_view kBigFontTag = "bigfont 1.0";
constexpr std::string_view kUnifontTag = "unifont 1.0";
constexpr std::string_view kHeaderEnd = "\r\n\x1A";
constexpr size_t kMaxHeaderText = 64;  // bytes searched for the 0x1A that ends the header

constexpr size_t kShapesIndexEntry = 4;
constexpr size_t kBigFontIndexEntry = 8;
constexpr size_t kBigFontRange = 4;

// Shape bytes. A byte with a non-zero high nibble is a vector: length in the high nibble,
// direction (kDirections) in the low one.
enum Code : uint8_t {
  kEnd = 0,
  kPenDown = 1,
  kPenUp = 2,
  kDivide = 3,         // + factor byte: vector lengths divided by it
  kMultiply = 4,       // + factor byte
  kPush = 5,           // position saved
  kPop = 6,            // position restored
  kSubshape = 7,       // + shape number: 1 byte; unifont 2 bytes (high first);
                       //   bigfont 1 byte, or 0 then 2 bytes (high first)
  kDisplacement = 8,   // + signed dx, dy
  kDisplacements = 9,  // + signed (dx, dy) pairs ending in (0, 0)
  kOctantArc = 10,     // + radius, signed 0SC: start octant S, octant count C (0: 8);
                       //   negative: clockwise
  kFractionalArc = 11, // + start offset, end offset, radius high, radius low, signed 0SC
  kBulgeArc = 12,      // + signed dx, dy, bulge (127: half circle; negative: clockwise)
  kBulgeArcs = 13,     // + (dx, dy, bulge) triples ending in dx = dy = 0
  kVerticalOnly = 14,  // the next command applies to vertical text only
};

// Unit vectors of the 16 directions (on a square: 1 is (1, 0.5)), counter-clockwise from +x.
struct Direction {
  double x, y;
};
constexpr Direction kDirections[16] = {
    {1, 0},   {1, 0.5},   {1, 1},   {0.5, 1},   {0, 1},   {-0.5, 1}, {-1, 1}, {-1, 0.5},
    {-1, 0},  {-1, -0.5}, {-1, -1}, {-0.5, -1}, {0, -1},  {0.5, -1}, {1, -1}, {1, -0.5},
};

// Fractional arc offsets are in 1/256 of an octant.
constexpr double kOffsetsPerOctant = 256;

}  // namespace vz::engine::render::shx
