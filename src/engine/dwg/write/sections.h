// Internal: the file around the objects. R13 to R2000: file header with its section
// locators, header variables and classes sections, the objects, the object map, the two
// small sections after it, the second file header and the preview image. R2004: the same
// payloads as named sections of the paged container.
#pragma once

#include <cstdint>
#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/dwg/dwg_release.h"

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
  // The auxiliary header's dates (Julian days) and the handle seed, R2004.
  double created = 2451545.0, updated = 2451545.0;
  std::vector<uint8_t> preview_bmp;  // a BMP file; empty: no image
};

// R13 to R2000.
std::vector<uint8_t> AssembleFile(const SectionInput& in);
// R2004: the sections of the paged container (sectioned_sections.cpp).
std::vector<uint8_t> AssembleSectionedFile(const SectionInput& in);

// Sentinel, RL size, data, CRC over size and data, end sentinel.
std::vector<uint8_t> Sized(const std::array<uint8_t, 16>& start, const std::vector<uint8_t>& data,
                           const std::array<uint8_t, 16>& end);

// The preview image area (sentinels, its table and the BMP without its file header, with a
// header block of zeros), its table's offsets counted from `image_at`; no image when `bmp`
// is empty.
std::vector<uint8_t> PreviewImage(const std::vector<uint8_t>& bmp, uint32_t image_at);

// The object map of records at `offsets` (handle, file offset), in sections of at most
// 2032 bytes, each with its big-endian size and CRC, ending with an empty one.
std::vector<uint8_t> ObjectMap(std::vector<std::pair<uint64_t, uint64_t>> offsets);

}  // namespace vz::engine::dwg::write
