// Internal: the file around the objects for R13 to R2000: file header with its section
// locators, header variables and classes sections, the objects, the object map, the two
// small sections after it, the second file header and the preview image.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dwg/dwg_release.h"

namespace vz::engine::dwg::write {

struct SectionInput {
  Release release = Release::R2000;
  int code_page = 30;
  std::vector<uint8_t> header_variables;  // the data, without sentinels, size and CRC
  std::vector<uint8_t> classes;           // likewise
  std::vector<std::pair<uint64_t, std::vector<uint8_t>>> records;  // handle, whole record
  std::map<std::string, uint64_t> control_handles;
  uint64_t vx_control = 0, handle_seed = 0, root_dictionary = 0;
  int measurement = 0;
  std::vector<uint8_t> preview_bmp;  // a BMP file; empty: no image
};

std::vector<uint8_t> AssembleFile(const SectionInput& in);

// The object map of records at `offsets` (handle, file offset), in sections of at most
// 2032 bytes, each with its big-endian size and CRC, ending with an empty one.
std::vector<uint8_t> ObjectMap(std::vector<std::pair<uint64_t, uint64_t>> offsets);

}  // namespace vz::engine::dwg::write
