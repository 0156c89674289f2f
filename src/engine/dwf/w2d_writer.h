// Writes W2D records as a stream in one of the three encodings: readable ASCII opcodes;
// binary opcodes with relative coordinates (16-bit ones where every step fits); or those
// binary opcodes inside one zlib-compressed block. Polylines longer than a binary count
// holds are split into pieces that share their end points.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/dwf/w2d_record.h"

namespace vz::engine::dwf {

enum class W2dEncoding : uint8_t { kBinary, kCompressed, kAscii };

class W2dWriter {
 public:
  explicit W2dWriter(W2dEncoding encoding) : encoding_(encoding) {}

  void Write(const W2dRecord& record);

  // The opcodes written so far (one compressed block for kCompressed).
  std::string Body() const;
  // `header` ("(DWF V00.42)", "(W2D V06.00)"), the body and "(EndOfDWF)".
  std::string Stream(std::string_view header) const;

 private:
  bool binary() const { return encoding_ != W2dEncoding::kAscii; }
  void WriteOne(const W2dRecord& r);
  void Byte(uint8_t b) { out_ += static_cast<char>(b); }
  void U16(uint16_t v);
  void U32(uint32_t v);
  void Count(size_t n);
  void AsciiPoint(LogicalPoint p);
  void Relative(LogicalPoint p, bool short_form);
  bool StepsFit16(const std::vector<LogicalPoint>& pts) const;
  void Text(std::string_view s) { out_ += s; }

  W2dEncoding encoding_;
  std::string out_;
  LogicalPoint last_;
};

// The largest point count of one binary polyline, polytriangle or polymarker opcode.
inline constexpr size_t kMaxBinaryCount = 65791;

}  // namespace vz::engine::dwf
