/*
 * Maps group codes to value types and reads a Tag through that type. The type is worked out from
 * the code on each call and never stored, so the code alone decides whether real, integer or text
 * holds the value. Handles are kept as uppercase hex text.
 */
#include "engine/model/tag.h"

#include <charconv>
#include <cmath>

namespace vz::engine::model {

// Ranges are tested upward, so each test only bounds from above, and 105 and 1004 are picked out
// before the ranges around them. Example: 1040 passes 1009 and lands on Real.
ValueType ValueTypeOf(int code) {
  if (code < 0) return ValueType::String;
  if (code <= 9) return ValueType::String;
  if (code <= 59) return ValueType::Real;
  if (code <= 79) return ValueType::Int16;
  if (code <= 99) return ValueType::Int32;
  if (code == 105) return ValueType::Handle;
  if (code <= 109) return ValueType::String;
  if (code <= 149) return ValueType::Real;
  if (code <= 159) return ValueType::Real;
  if (code <= 169) return ValueType::Int64;
  if (code <= 179) return ValueType::Int16;
  if (code <= 209) return ValueType::Real;
  if (code <= 239) return ValueType::Real;
  if (code <= 269) return ValueType::String;
  if (code <= 289) return ValueType::Int16;
  if (code <= 299) return ValueType::Bool;
  if (code <= 309) return ValueType::String;
  if (code <= 319) return ValueType::Binary;
  if (code <= 369) return ValueType::Handle;
  if (code <= 389) return ValueType::Int16;
  if (code <= 399) return ValueType::Handle;
  if (code <= 409) return ValueType::Int16;
  if (code <= 419) return ValueType::String;
  if (code <= 429) return ValueType::Int32;
  if (code <= 439) return ValueType::String;
  if (code <= 459) return ValueType::Int32;
  if (code <= 469) return ValueType::Real;
  if (code <= 479) return ValueType::String;
  if (code <= 481) return ValueType::Handle;
  if (code <= 999) return ValueType::String;
  if (code == 1004) return ValueType::Binary;
  if (code <= 1009) return ValueType::String;
  if (code <= 1059) return ValueType::Real;
  if (code <= 1070) return ValueType::Int16;
  if (code == 1071) return ValueType::Int32;
  return ValueType::String;
}

Tag Tag::Handle(int code, uint64_t handle) { return Text(code, FormatHandle(handle)); }

double Tag::AsReal() const {
  ValueType t = type();
  if (t == ValueType::Real) return real;
  if (IsIntegerType(t)) return static_cast<double>(integer);
  double v = 0;
  // A leading number is taken and the rest ignored: "2.5mm" reads 2.5, and "mm" leaves 0.
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

int64_t Tag::AsInt() const {
  ValueType t = type();
  if (IsIntegerType(t)) return integer;
  if (t == ValueType::Real) {
    // The 9e18 bound keeps the cast inside int64. NaN, infinities and larger values read as 0;
    // others truncate toward zero, so -3.7 gives -3.
    if (!std::isfinite(real) || std::fabs(real) > 9.0e18) return 0;
    return static_cast<int64_t>(real);
  }
  int64_t v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

bool Tag::operator==(const Tag& other) const {
  if (code != other.code) return false;
  ValueType t = type();
  if (t == ValueType::Real) return real == other.real;
  if (IsIntegerType(t)) return integer == other.integer;
  return text == other.text;
}

uint64_t ParseHandle(std::string_view hex) {
  uint64_t v = 0;
  // Sixteen hex digits always fit a uint64, so this size check rules out overflow.
  if (hex.empty() || hex.size() > 16) return 0;
  auto [p, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), v, 16);
  // A sign, a prefix or a trailing character makes the whole text malformed: "1FZ" gives 0, while
  // "1F" gives 31.
  if (ec != std::errc() || p != hex.data() + hex.size()) return 0;
  return v;
}

std::string FormatHandle(uint64_t handle) {
  char buf[20];
  // to_chars writes lowercase digits, which the loop below raises to uppercase, so 255 formats as
  // "FF".
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, handle, 16);
  std::string s(buf, p);
  for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'f' ? c - 'a' + 'A' : c);
  return s;
}

}  // namespace vz::engine::model
