// Internal: the split streams of 2007 files. Texts of an object (and of the header variables
// and classes sections) go to a string stream that closes the data, with its size and a flag
// in the last bits, so a reader finds it from the data's end bit.
#pragma once

#include "engine/dwg/bit_writer.h"

namespace vz::engine::dwg::write {

// Appends every bit written to `from` at the end of `to`.
void AppendBits(BitWriter& to, const BitWriter& from);

// Closes `data` with the string stream `strings` (its texts written as TU), the stream's size
// in bits as one RS, or two when it needs more than 15 bits, and the flag saying it is there.
// Without texts (`present` false) only a clear flag is written.
void CloseStringStream(BitWriter& data, const BitWriter& strings, bool present);

}  // namespace vz::engine::dwg::write
