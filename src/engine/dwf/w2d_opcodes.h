// The W2D opcodes, described once: each row names an operation, how its opcode is written
// (a single byte with readable or binary operands, an extended ASCII name in parentheses, or
// an extended binary code in braces) and the layout of its operands. The stream reader finds
// rows by opcode byte or name; the stream writer finds the row for an operation and encoding.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "engine/dwf/w2d_record.h"

namespace vz::engine::dwf {

enum class OpcodeForm : uint8_t {
  kAsciiByte,       // one readable byte, readable operands: "L 10,20 30,40"
  kBinaryByte,      // one byte, little-endian binary operands
  kExtendedAscii,   // "(Name operands)", nestable, skippable by its parentheses
  kExtendedBinary,  // "{" length(4) code(2) operands "}", skippable by its length
};

// Operand layouts. Prefixes: A readable, B binary, X inside an extended ASCII opcode,
// E extended binary. Coordinates: readable ones are absolute, binary ones relative to the
// previous point (32-bit, or 16-bit where the layout says so).
enum class Operands : uint8_t {
  kNone,
  kAInt,            // [ws] integer
  kAPoints,         // [ws] count, points
  kALine,           // two points
  kACircle,         // point, radius
  kAEllipse,        // point, two radii
  kBByte,           // one byte
  kBUShort,         // two bytes
  kBLong,           // four bytes
  kBTwoLongs,       // eight bytes
  kBRgba,           // blue, green, red, alpha
  kBPoints32,       // count byte [extended count], points
  kBPoints16,
  kBLine32,
  kBLine16,
  kBLines16,        // count byte, pairs of points
  kBCircle32,       // point, radius
  kBCircle16,
  kBArc32,          // point, radius, start, end
  kBEllipse32,      // point, two radii, start, end, tilt
  kBText32,         // point, string
  kBTextAdvanced,   // point, string, overscore/underscore/reserved index lists, bounds
  kBFont,           // field bits, then the fields they name
  kBLayer,          // byte [extended number]
  kBContour32,      // loop count, points per loop, points
  kBContour16,
  kBGouraud32,      // count, then point and colour per vertex
  kBGouraud16,
  kBBezier32,       // count, start point, 3 points per segment
  kXColor,          // r,g,b,a
  kXColorMap,       // count, r,g,b,a ...
  kXInt,            // integer
  kXLayer,          // number [name]
  kXFont,           // (Name ..) (Height ..) ...
  kXText,           // point string [options]
  kXCircle,         // point radius start,end
  kXEllipse,        // point rh,rv start,end tilt
  kXContour,        // count counts... points
  kXBackground,     // r,g,b,a or an index
  kXString,         // one string
  kXPlotInfo,       // show rotation units width height 4 margins 3x3 matrix
  kXView,           // two points
  kECompressed,     // a compressed W2D stream
  kEColorMap,       // count byte, blue, green, red, alpha ...
  kEImage,          // columns, rows, two corners, id, [count byte, colour map], size, data
};

// Extended binary codes of the image opcodes, by pixel format.
inline constexpr uint16_t kImageBitonalCode = 0x0002, kImageGroup3xCode = 0x0003,
                          kImageIndexedCode = 0x0004, kImageMappedCode = 0x0005,
                          kImageRgbCode = 0x0006, kImageRgbaCode = 0x0007,
                          kImageJpegCode = 0x0008, kImageGroup4Code = 0x0009,
                          kImagePngCode = 0x000C, kImageGroup4MappedCode = 0x000D;

struct OpcodeInfo {
  std::optional<W2dOp> op;  // nullopt: read past and ignored
  OpcodeForm form;
  uint8_t byte = 0;           // kAsciiByte, kBinaryByte
  std::string_view name;      // kExtendedAscii
  uint16_t code = 0;          // kExtendedBinary
  Operands operands = Operands::kNone;
};

// Every opcode this engine reads or writes.
std::span<const OpcodeInfo> OpcodeTable();

// The row of a single-byte opcode, an extended ASCII name or an extended binary code.
const OpcodeInfo* FindByte(uint8_t byte);
const OpcodeInfo* FindName(std::string_view name);
const OpcodeInfo* FindCode(uint16_t code);

// The row the writer uses for `op`: in binary, the single-byte binary form (the 16-bit
// variant when `short_form`), else the extended forms; in ASCII, the readable single byte,
// else the extended ASCII form. nullptr when the operation has no such opcode.
const OpcodeInfo* ChooseOpcode(W2dOp op, bool binary, bool short_form);

// Extended binary codes of compressed data: zlib, and the format's own older LZ scheme.
inline constexpr uint16_t kZlibCompressedCode = 0x0011;
inline constexpr uint16_t kLzCompressedCode = 0x0010;

}  // namespace vz::engine::dwf
