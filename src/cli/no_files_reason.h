// Why a command line with paths found nothing to convert, and which input format would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vz::cli {

// For paths given on the command line of which none yielded a file of the input format:
// "3 paths given; none is a DWG file or a folder holding one: use --input-format dxf or
// dwg+dxf". Empty when no path was given.
std::string NoFilesReason(const std::vector<std::string>& paths, int32_t input_format);

}  // namespace vz::cli
