// The pictures of W2D image opcodes as files a drawing can carry: PNG, JPEG and Group 4
// (TIFF) data as stored; bitonal, indexed, mapped, RGB and RGBA pixels as a BMP file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/dwf/w2d_record.h"

namespace vz::engine::dwf {

struct PictureFile {
  std::string extension;  // "png", "jpg", "tif" or "bmp"
  std::vector<uint8_t> bytes;
};

// `global_map`: the stream's colour map in force (indexed images use it). nullopt for a
// format not read (Group 3X) or data too short for the stated size.
std::optional<PictureFile> PictureOfImage(const W2dRecord& image, const std::vector<Rgba>& global_map);

}  // namespace vz::engine::dwf
