// Files before R2.6 draw the records between a REPEAT and its ENDREP as a rectangular array:
// ENDREP gives the columns (70) and rows (71) and their spacing (40 along X, 41 along Y).
// Later releases and DXF have no such records (though some converters write them to DXF),
// so the array is written out as copies when such data are read.
#pragma once

#include <vector>

#include "engine/model/object.h"

namespace vz::engine::model {

// Most records the copies of one file may add; an array asking for more is damage.
inline constexpr size_t kMaxRepeatCopies = 200000;

// Replaces every REPEAT ... ENDREP run of `records` (nested runs too) by its copies, each
// moved by its column and row spacing. Returns how many records were left out: the records of
// an array that would pass kMaxRepeatCopies (kept once instead), and nothing else; a REPEAT
// without its ENDREP keeps its records once, an ENDREP without its REPEAT is dropped.
int ExpandRepeats(std::vector<Object>& records, size_t& copies_made);

}  // namespace vz::engine::model
