/*
 * Tests an extension against the input file mask, and builds the table that maps each drawing
 * extension, in both letter cases, to one icon number.
 */
#include "selection/extension_mask.h"

#include <algorithm>
#include <array>

namespace vz::selection {
namespace {

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool ExtensionInMask(std::string_view extension, std::string_view mask) {
  // std::search returns the start of the mask for an empty pattern, so without this check an empty
  // extension would count as found.
  if (extension.empty()) return false;
  const auto found = std::search(mask.begin(), mask.end(), extension.begin(), extension.end(),
                                 [](char a, char b) { return AsciiUpper(a) == AsciiUpper(b); });
  return found != mask.end();
}

TIntegerHash MakeExtensionIcons(const std::function<int32_t(std::string_view upper_ext)>& icon_of) {
  struct Extension {
    std::string_view lower;
    std::string_view upper;
  };
  static constexpr std::array<Extension, 3> kExtensions = {{
      {".dwg", ".DWG"},
      {".dxf", ".DXF"},
      {".dwf", ".DWF"},
  }};
  // All icon numbers are fetched before the table is filled, so icon_of runs once per extension
  // and not once per key.
  std::array<int32_t, kExtensions.size()> icons{};
  for (std::size_t i = 0; i < kExtensions.size(); ++i) icons[i] = icon_of(kExtensions[i].upper);

  TIntegerHash table;
  // Lower-case keys are set before upper-case ones, and that fixes the table's key order.
  for (std::size_t i = 0; i < kExtensions.size(); ++i) table.SetValue(kExtensions[i].lower, icons[i]);
  for (std::size_t i = 0; i < kExtensions.size(); ++i) table.SetValue(kExtensions[i].upper, icons[i]);
  return table;
}

}  // namespace vz::selection
