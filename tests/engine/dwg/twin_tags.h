// Test helpers: the DXF twin of a corpus DWG and comparing a record's tags with the twin's,
// code by code and in order.
#pragma once

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "dwg_files.h"
#include "engine/model/database.h"
#include "engine/model/object.h"

namespace vz::engine::dwg::test {

// The DXF twin of a corpus DWG ("x/dwg/a.dwg" -> "x/dxf/a.dxf" or "x/dxf/a_ascii.dxf"), or
// empty.
inline std::string TwinOf(const std::string& rel) {
  std::string stem = rel;
  stem.replace(stem.find("/dwg/"), 5, "/dxf/");
  stem.erase(stem.size() - 4);
  for (const std::string& c : {stem + ".dxf", stem + "_ascii.dxf"})
    if (std::filesystem::exists(CorpusDir() + c)) return c;
  return {};
}

// Texts of the twins' tables differ in case from the drawing's (names); a record's own texts
// are compared exactly.
enum class TextCase { Ignore, Exact };

inline bool SameValue(const model::Tag& g, const model::Tag& w,
                      TextCase text_case = TextCase::Ignore) {
  if (g.code != w.code) return false;
  if (w.type() == model::ValueType::Real)
    return std::fabs(g.AsReal() - w.AsReal()) <= 1e-9 * (1 + std::fabs(w.AsReal()));
  if (model::IsIntegerType(w.type())) return g.AsInt() == w.AsInt();
  return text_case == TextCase::Exact ? g.text == w.text : model::EqualsNoCase(g.text, w.text);
}

// A tag for a failure message; long texts (binary data) cut to their start.
inline std::string Show(const model::Tag& t) {
  return std::to_string(t.code) + " " +
         (t.type() == model::ValueType::Real ? std::to_string(t.real)
          : model::IsIntegerType(t.type())   ? std::to_string(t.integer)
                                             : t.text.substr(0, 80));
}

// Compares two tag lists in order; the first difference, or empty.
inline std::string FirstDifference(const std::vector<model::Tag>& got,
                                   const std::vector<model::Tag>& want,
                                   TextCase text_case = TextCase::Ignore) {
  for (size_t i = 0; i < std::min(got.size(), want.size()); ++i)
    if (!SameValue(got[i], want[i], text_case))
      return "tag " + std::to_string(i) + ": " + Show(got[i]) + " vs " + Show(want[i]);
  if (got.size() != want.size())
    return std::to_string(got.size()) + " tags vs " + std::to_string(want.size());
  return {};
}

}  // namespace vz::engine::dwg::test
