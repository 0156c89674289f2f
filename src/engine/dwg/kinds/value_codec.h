// Internal: the value the table kinds share (a field's result, a keyed value, a table
// cell's content), read into its DXF tags (93 flags from 2007, 90 type, the data, from 2007
// 94 unit, 300 format, 302 text and 304 ACVALUE_END) and written back from them.
#pragma once

#include <string>

#include "engine/dwg/kinds/tag_builder.h"
#include "engine/dwg/kinds/tag_sequence.h"

namespace vz::engine::dwg {

// A long text in DXF pieces: its first 255 characters under `first`, the rest under `rest`.
void LongText(TagBuilder& o, int first, int rest, const std::string& text);
void ReadValue(TagBuilder& o);

namespace write {
// Writes back a value ReadValue gave as tags, `s` at its 93 (90 before 2007).
void WriteValue(RecordWriter& w, Sequence& s);
}  // namespace write

}  // namespace vz::engine::dwg
