/*
 * Holds the one table of W2D opcodes and the lookups over it. The stream reader uses FindByte,
 * FindName and FindCode to go from an opcode it read to its row, and the writer uses ChooseOpcode
 * to go from an operation and encoding to a row. Row order matters: each lookup returns the first
 * match, and ChooseOpcode picks within an operation by table order, so moving a row can change
 * what is read or written. Rows with no operation exist so the reader can skip their operands.
 */
#include "engine/dwf/w2d_opcodes.h"

#include <array>

namespace vz::engine::dwf {
namespace {

using F = OpcodeForm;
using O = Operands;
using W = W2dOp;

// Each helper fills only the key field its form uses and leaves the other two zero or empty.
constexpr OpcodeInfo Ascii(std::optional<W2dOp> op, char byte, Operands o) {
  return {op, F::kAsciiByte, static_cast<uint8_t>(byte), {}, 0, o};
}
constexpr OpcodeInfo Binary(std::optional<W2dOp> op, uint8_t byte, Operands o) {
  return {op, F::kBinaryByte, byte, {}, 0, o};
}
constexpr OpcodeInfo Named(std::optional<W2dOp> op, std::string_view name, Operands o) {
  return {op, F::kExtendedAscii, 0, name, 0, o};
}
constexpr OpcodeInfo Coded(std::optional<W2dOp> op, uint16_t code, Operands o) {
  return {op, F::kExtendedBinary, 0, {}, code, o};
}

// Within an operation, rows come in the writer's order of preference; 32-bit binary forms
// come before their 16-bit variants.
constexpr auto kTable = std::to_array<OpcodeInfo>({
    Ascii(W::kColorIndex, 'C', O::kAInt),
    Binary(W::kColorIndex, 'c', O::kBByte),
    Binary(W::kColorRgba, 0x03, O::kBRgba),
    Named(W::kColorRgba, "Color", O::kXColor),
    Named(W::kColorMap, "ColorMap", O::kXColorMap),
    Coded(W::kColorMap, 0x0001, O::kEColorMap),
    Coded(W::kImage, kImageRgbCode, O::kEImage),
    Coded(W::kImage, kImageBitonalCode, O::kEImage),
    Coded(W::kImage, kImageGroup3xCode, O::kEImage),
    Coded(W::kImage, kImageIndexedCode, O::kEImage),
    Coded(W::kImage, kImageMappedCode, O::kEImage),
    Coded(W::kImage, kImageRgbaCode, O::kEImage),
    Coded(W::kImage, kImageJpegCode, O::kEImage),
    Coded(W::kImage, kImageGroup4Code, O::kEImage),
    Coded(W::kImage, kImagePngCode, O::kEImage),
    Coded(W::kImage, kImageGroup4MappedCode, O::kEImage),
    Ascii(W::kFillOn, 'F', O::kNone),
    Ascii(W::kFillOff, 'f', O::kNone),
    Ascii(W::kLine, 'L', O::kALine),
    Binary(W::kLine, 'l', O::kBLine32),
    Binary(W::kLine, 0x0C, O::kBLine16),
    Binary(W::kLine, 0x8C, O::kBLines16),
    Ascii(W::kPolyline, 'P', O::kAPoints),
    Binary(W::kPolyline, 'p', O::kBPoints32),
    Binary(W::kPolyline, 0x10, O::kBPoints16),
    Ascii(W::kPolytriangle, 'T', O::kAPoints),
    Binary(W::kPolytriangle, 't', O::kBPoints32),
    Binary(W::kPolytriangle, 0x14, O::kBPoints16),
    Named(W::kContourSet, "Contour", O::kXContour),
    Binary(W::kContourSet, 'k', O::kBContour32),
    Binary(W::kContourSet, 0x0B, O::kBContour16),
    Ascii(W::kCircle, 'R', O::kACircle),
    Binary(W::kCircle, 'r', O::kBCircle32),
    Binary(W::kCircle, 0x12, O::kBCircle16),
    Named(W::kCircleArc, "Circle", O::kXCircle),
    Binary(W::kCircleArc, 0x92, O::kBArc32),
    Named(W::kEllipse, "Ellipse", O::kXEllipse),
    Binary(W::kEllipse, 'e', O::kBEllipse32),
    Ascii(W::kEllipse, 'E', O::kAEllipse),
    Named(W::kText, "Text", O::kXText),
    Binary(W::kText, 'x', O::kBText32),
    Binary(W::kText, 0x18, O::kBTextAdvanced),
    Named(W::kFont, "Font", O::kXFont),
    Binary(W::kFont, 0x06, O::kBFont),
    Named(W::kLineWeight, "LineWeight", O::kXInt),
    Binary(W::kLineWeight, 0x17, O::kBLong),
    Named(W::kLayer, "Layer", O::kXLayer),
    Binary(W::kLayer, 0xAC, O::kBLayer),
    Named(W::kBackground, "Background", O::kXBackground),
    Ascii(W::kPolymarker, 'M', O::kAPoints),
    Binary(W::kPolymarker, 'm', O::kBPoints32),
    Binary(W::kPolymarker, 0x8D, O::kBPoints16),
    Named(W::kPlotInfo, "PlotInfo", O::kXPlotInfo),
    Named(W::kView, "View", O::kXView),
    Named(W::kMetadata, "Author", O::kXString),
    Named(W::kMetadata, "Title", O::kXString),
    Named(W::kMetadata, "Description", O::kXString),
    Named(W::kMetadata, "Comments", O::kXString),
    Named(W::kMetadata, "Comment", O::kXString),
    Named(W::kMetadata, "Copyright", O::kXString),
    Named(W::kMetadata, "Creator", O::kXString),
    Named(W::kMetadata, "Keywords", O::kXString),
    // Operations read past: their operand lengths must be known to go on.
    Ascii(std::nullopt, 'V', O::kNone),
    Binary(std::nullopt, 'v', O::kNone),
    Ascii(std::nullopt, 'G', O::kAInt),
    Binary(std::nullopt, 0x87, O::kBUShort),
    Ascii(std::nullopt, 'S', O::kAInt),
    Binary(std::nullopt, 's', O::kBLong),
    Binary(std::nullopt, 0x0E, O::kNone),
    Binary(std::nullopt, 'N', O::kBLong),
    Binary(std::nullopt, 'n', O::kBUShort),
    Binary(std::nullopt, 'O', O::kBTwoLongs),
    Binary(std::nullopt, 'g', O::kBGouraud32),
    Binary(std::nullopt, 0x07, O::kBGouraud16),
    Binary(std::nullopt, 'q', O::kBGouraud32),  // Gouraud polylines
    Binary(std::nullopt, 0x11, O::kBGouraud16),
    Binary(std::nullopt, 'b', O::kBBezier32),
    Coded(std::nullopt, kZlibCompressedCode, O::kECompressed),
    Coded(std::nullopt, kLzCompressedCode, O::kECompressed),
});

}  // namespace

// The span views a static constexpr table, so pointers into it stay valid for the whole program.
std::span<const OpcodeInfo> OpcodeTable() { return kTable; }

// The 256-entry index is built once, on the first call, over the single-byte rows of both forms; a
// byte with no row maps to nullptr.
const OpcodeInfo* FindByte(uint8_t byte) {
  static const auto index = [] {
    std::array<const OpcodeInfo*, 256> a{};
    for (const OpcodeInfo& row : kTable)
      if ((row.form == F::kAsciiByte || row.form == F::kBinaryByte) && !a[row.byte]) a[row.byte] = &row;
    return a;
  }();
  return index[byte];
}

// Linear scan with an exact, case-sensitive comparison, so "Comment" and "Comments" find different
// rows.
const OpcodeInfo* FindName(std::string_view name) {
  for (const OpcodeInfo& row : kTable)
    if (row.form == F::kExtendedAscii && row.name == name) return &row;
  return nullptr;
}

const OpcodeInfo* FindCode(uint16_t code) {
  for (const OpcodeInfo& row : kTable)
    if (row.form == F::kExtendedBinary && row.code == code) return &row;
  return nullptr;
}

// In ASCII mode it returns the first readable or extended ASCII row of op in table order; for
// kEllipse that is the (Ellipse) row, which comes before 'E'. In binary mode, kLine gives 0x0C
// with short_form and 'l' without.
const OpcodeInfo* ChooseOpcode(W2dOp op, bool binary, bool short_form) {
  // These are the 16-bit layouts of rows that have an operation.
  auto is_short = [](Operands o) {
    return o == O::kBPoints16 || o == O::kBLine16 || o == O::kBCircle16 ||
           o == O::kBContour16;
  };
  auto first = [&](auto accept) -> const OpcodeInfo* {
    for (const OpcodeInfo& row : kTable)
      if (row.op == op && accept(row)) return &row;
    return nullptr;
  };
  if (!binary)
    return first([](const OpcodeInfo& r) {
      return r.form == F::kAsciiByte || r.form == F::kExtendedAscii;
    });
  // Advanced text and lists of lines are read, not written.
  auto writable = [](const OpcodeInfo& r) {
    return r.form == F::kBinaryByte && r.operands != O::kBTextAdvanced &&
           r.operands != O::kBLines16;
  };
  // A 16-bit row is tried only when asked for. Without one, the search falls through: kText with
  // short_form gets 'x'.
  if (short_form)
    if (auto* r = first([&](const OpcodeInfo& r) { return writable(r) && is_short(r.operands); }))
      return r;
  if (auto* r = first([&](const OpcodeInfo& r) { return writable(r) && !is_short(r.operands); }))
    return r;
  // Fallbacks for operations with no writable single-byte binary row: kColorMap gets code 0x0001,
  // kMetadata gets (Author), and kFillOn gets 'F'.
  if (auto* r = first([](const OpcodeInfo& r) { return r.form == F::kExtendedBinary; })) return r;
  if (auto* r = first([](const OpcodeInfo& r) { return r.form == F::kExtendedAscii; })) return r;
  return first([](const OpcodeInfo& r) { return r.form == F::kAsciiByte; });
}

}  // namespace vz::engine::dwf
