// A group-code/value pair, the unit of DXF data and of every record kept in the model.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vz::engine::model {

enum class ValueType : uint8_t { String, Real, Int16, Int32, Int64, Bool, Handle, Binary };

// Value type of a group code, as the group-code ranges of DXF define it.
ValueType ValueTypeOf(int code);
inline bool IsIntegerType(ValueType t) {
  return t == ValueType::Int16 || t == ValueType::Int32 || t == ValueType::Int64 ||
         t == ValueType::Bool;
}
inline bool IsTextType(ValueType t) {
  return t == ValueType::String || t == ValueType::Handle || t == ValueType::Binary;
}

struct Tag {
  int code = 0;
  double real = 0.0;
  int64_t integer = 0;
  std::string text;  // strings (UTF-8), handles and binary chunks as hex text

  static Tag Text(int code, std::string value) {
    Tag t;
    t.code = code;
    t.text = std::move(value);
    return t;
  }
  static Tag Real(int code, double value) {
    Tag t;
    t.code = code;
    t.real = value;
    return t;
  }
  static Tag Int(int code, int64_t value) {
    Tag t;
    t.code = code;
    t.integer = value;
    return t;
  }
  static Tag Handle(int code, uint64_t handle);

  ValueType type() const { return ValueTypeOf(code); }
  // Numeric view of the value whatever its type (0 for text that is not a number).
  double AsReal() const;
  int64_t AsInt() const;
  bool operator==(const Tag& other) const;
};

// Hex handle text -> number; 0 for empty or malformed text.
uint64_t ParseHandle(std::string_view hex);
std::string FormatHandle(uint64_t handle);

}  // namespace vz::engine::model
