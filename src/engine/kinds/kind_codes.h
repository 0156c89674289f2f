// Which DXF group codes the kind descriptions (kind_fields.h) hold in which release: the
// release rules of R13 and later, shared by the DWG reader and writer and the DXF writer.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "engine/kinds/kind_fields.h"

namespace vz::engine::dwg {

// The DXF group codes a field's values are kept under: a point's three, a pair's two, a
// hook's several; none for values not kept.
std::vector<int> FieldCodes(const DwgField& field);

// Whether `release` holds group code `code` of a record of kind `type` (DXF type name; every
// form of it, as the vertex and dimension forms) after the subclass marker `subclass`. None
// when no description of the kind holds the code in any release (the descriptions do not
// rule on it). Fields after another marker answer when none follows `subclass`.
std::optional<bool> DescribedCodeHeld(std::string_view type, std::string_view subclass, int code,
                                      Release release);

// A code of a kind as the descriptions give it: the releases holding it and the subclass
// marker it follows in the description's order.
struct DescribedCode {
  int code;
  Release first, last;
  std::string_view marker;
};

// Every code the descriptions give a record of kind `type` (DXF type name, every form of it);
// empty for kinds not described.
const std::vector<DescribedCode>& DescribedCodes(std::string_view type);

}  // namespace vz::engine::dwg
