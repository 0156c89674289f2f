// The values of the dimension variables where a drawing sets none: those of a new drawing, the
// defaults of the header variables of the same names. A DIMSTYLE record holds each variable
// under its group code; DXF files leave out the fields that keep their default, so a field a
// record lacks has this value, and a style made from nothing holds all of them.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/release.h"
#include "engine/model/tag.h"

namespace vz::engine::model {

struct DimVariable {
  int code;                 // group code in a DIMSTYLE record
  std::string_view header;  // the header variable of the same meaning
  double value;             // its default (reals, integers; texts are empty)
};

// Every dimension variable with its default, in the order DIMSTYLE records of 2007 and later
// hold them; the fields of R13 and R14 only (texts of the arrow blocks, the combined unit) last.
std::span<const DimVariable> DimVariables();

// The default of the field `code` of a DIMSTYLE record; nullopt for a code that names no
// dimension variable.
std::optional<Tag> DimStyleDefault(int code);

// The fields of a dimension style that keeps every default, after its name and flags: the
// variables `release` has (as records read from DWG hold them), but the colours (an absent
// colour is ByBlock, which is their default) and the handles.
std::vector<Tag> DefaultDimStyleTags(const std::string& name, Release release);

}  // namespace vz::engine::model
