// The file-type test against the input file mask, and the extension-to-icon table.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "selection/hashes.h"

namespace vz::selection {

// True when extension is not empty and occurs anywhere in mask as a contiguous substring, ASCII
// letters compared without regard to case. A plain substring search and nothing more: with the
// mask "*.DWG;*.DXF", ".dwg", ".Dxf", ".DW" and ".dwg;" pass and ".dwf" fails; callers add their
// own length rules.
bool ExtensionInMask(std::string_view extension, std::string_view mask);

// The extension-to-icon table: the keys ".dwg", ".dxf", ".dwf", ".DWG", ".DXF", ".DWF", added in
// this order, both keys of an extension carrying icon_of(upper-case extension). icon_of is
// called once per extension, with ".DWG", ".DXF" and ".DWF". Returned by value (the table moves
// cheaply and keeps its order).
TIntegerHash MakeExtensionIcons(const std::function<int32_t(std::string_view upper_ext)>& icon_of);

}  // namespace vz::selection
