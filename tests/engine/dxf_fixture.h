// Small drawings written for the tests.
#pragma once

#include <string>
#include <vector>

namespace vz::engine::test {

// "code\nvalue\n" pairs -> ASCII DXF text.
inline std::string Dxf(const std::vector<std::pair<int, std::string>>& tags) {
  std::string s;
  for (const auto& [c, v] : tags) s += std::to_string(c) + "\n" + v + "\n";
  return s;
}

// An R2000 drawing with one entity of each kind the old releases convert, a block with an
// attribute definition, an insert with an attribute, and Windows-1252 text (a layer "Wände",
// a text "Grüße" with a \U+ escape for a character outside the code page).
std::string SampleR2000();

}  // namespace vz::engine::test
