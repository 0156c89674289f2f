// Internal: the writers of kinds with long variable parts (hatch_encoder.cpp).
#pragma once

#include "dwg/write/record_writer.h"

namespace vz::engine::dwg::write {

void EncodeHatch(RecordWriter& w);
void EncodeMLine(RecordWriter& w);
void EncodeModelerGeometry(RecordWriter& w);
void EncodeSortentsTable(RecordWriter& w);

}  // namespace vz::engine::dwg::write
