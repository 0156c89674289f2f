// Solid-modeler data (the text and binary forms REGION, 3DSOLID and BODY carry) read into a
// flat list of records: each record a type name and its values, pointers as record indices.
// Both forms give the same values, so one interpreter serves both.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vz::engine::model::acis {

struct Value {
  enum class Kind : uint8_t { Pointer, Number, Word, Flag, SubBegin, SubEnd };
  Kind kind = Kind::Number;
  double number = 0;  // Pointer: the record index (-1 none); Number; Flag: 0 or 1
  std::string word;   // Word: identifiers and strings
};

struct Record {
  std::string type;  // "edge", "ellipse-curve", "ref_vt-eye-attrib", ...
  std::vector<Value> values;
};

struct Records {
  int version = 0;
  std::vector<Record> records;
  // Empty when the data was read to its end; else what was wrong and where. The records
  // before the damage are kept.
  std::string error;
};

// Most records read from one entity's data; beyond it the data counts as damaged.
constexpr size_t kMaxRecords = 1u << 20;

// The text form, after RevealText. The first line holds the version; releases from 2.0 on
// add a product line and a line of units and tolerances.
Records ReadText(std::string_view text);
// The binary form ("ACIS BinaryFile" or "ASM BinaryFile" followed by typed tags).
Records ReadBinary(std::span<const uint8_t> data);
// Some releases store the text with every printable character c written as 159 - c; the
// first character (a digit of the version) shows which. Plain text is returned unchanged.
std::string RevealText(std::string_view stored);

}  // namespace vz::engine::model::acis
