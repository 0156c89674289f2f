// Internal: writing a record of a described kind by walking its field descriptions (the
// same ones the reader walks), or by the writer of a kind with its own sub-format.
#pragma once

#include <string_view>

#include "dwg/kind_fields.h"
#include "dwg/write/record_writer.h"

namespace vz::engine::dwg::write {

// Writes the fields of `kind` held by the release, each from the tag of its group code or
// its default when the record has none.
void EncodeFields(RecordWriter& w, const DwgKindFields& kind);

// Writers of the kinds read by hand-written code; false when `type` has none.
bool EncodeByHand(RecordWriter& w, std::string_view type);
bool HasHandEncoder(std::string_view type);

}  // namespace vz::engine::dwg::write
