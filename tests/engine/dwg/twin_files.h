// Test helper: a corpus DWG's DXF twin (the DXF file of the same drawing written by the
// drawing's own program) and the comparison of a value read from DWG with the twin's.
#pragma once

#include <cmath>
#include <filesystem>
#include <string>

#include "dwg_files.h"
#include "engine/model/database.h"

namespace vz::engine::dwg::test {

// The twin of a corpus DWG (path relative to the corpus: ".../dwg/x.dwg" -> ".../dxf/x.dxf"
// or "x_ascii.dxf"); empty when the corpus has none.
inline std::string TwinOf(const std::string& rel) {
  std::string stem = rel;
  stem.replace(stem.find("/dwg/"), 5, "/dxf/");
  stem.erase(stem.size() - 4);
  for (const std::string& c : {stem + ".dxf", stem + "_ascii.dxf"})
    if (std::filesystem::exists(CorpusDir() + c)) return c;
  return {};
}

// The same code and value: reals to 1e-9 of their size, integers exactly, texts but their
// letter case (DXF and DWG spell names of table records in either).
inline bool SameValue(const model::Tag& got, const model::Tag& want) {
  if (got.code != want.code) return false;
  if (want.type() == model::ValueType::Real)
    return std::fabs(got.AsReal() - want.AsReal()) <= 1e-9 * (1 + std::fabs(want.AsReal()));
  if (model::IsIntegerType(want.type())) return got.AsInt() == want.AsInt();
  return model::EqualsNoCase(got.text, want.text);
}

}  // namespace vz::engine::dwg::test
