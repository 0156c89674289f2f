// Conversions between the forms a value takes in the file and in DXF, shared by the field
// walker that reads a kind and the one that writes it.
#pragma once

#include <cstdint>
#include <string>

namespace vz::engine::dwg {

// A colour's 32-bit value (method in the top byte: 0xC0 by layer, 0xC1 by block, 0xC2 true
// colour, 0xC3 colour index) for the colour index files before R2004 hold.
inline uint32_t CmcValueOfIndex(int index) {
  if (index == 0) return 0xC1000000u;
  if (index == 256) return 0xC0000000u;
  return 0xC3000000u | static_cast<uint32_t>(index & 0xFF);
}

// The colour index of such a value; a true colour becomes by layer (no index holds it).
inline int IndexOfCmcValue(uint32_t value) {
  switch (value >> 24) {
    case 0xC1:
      return 0;
    case 0xC3:
      return static_cast<int>(value & 0xFF);
    default:
      return 256;
  }
}

// A shape's number from its DXF name: the number itself when the name is one, else 0.
inline int ShapeNumberOfName(const std::string& name) {
  if (name.empty() || name.size() > 5) return 0;
  int n = 0;
  for (char c : name) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n <= 32767 ? n : 0;
}

}  // namespace vz::engine::dwg
