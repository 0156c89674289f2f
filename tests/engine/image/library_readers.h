// Reads our encoded files back through libpng, libjpeg and libtiff themselves, so that tests
// compare what the libraries see with what we meant to write.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/image/bitmap.h"

namespace vz::test {

struct PngReadBack {
  uint32_t width = 0;
  uint32_t height = 0;
  int bit_depth = 0;
  int color_type = 0;
  int interlace = 0;
  std::vector<image::Rgb> palette;
  std::optional<uint32_t> gamma;                            // gAMA in 1/100000
  std::optional<std::array<uint32_t, 2>> pixels_per_metre;  // pHYs with the metre unit
  bool has_bkgd = false;
  bool has_trns = false;
  // FLEVEL of the zlib stream in the first IDAT chunk (1 for levels 2..5, 2 for 6).
  int zlib_level_class = -1;
  // One index per pixel for palette images, red, green, blue otherwise; top row first.
  std::vector<uint8_t> pixels;
};

struct JpegReadBack {
  uint32_t width = 0;
  uint32_t height = 0;
  int components = 0;
  bool jfif = false;
  int density_unit = -1;
  int x_density = -1;
  int y_density = -1;
  bool progressive = false;
  bool baseline_frame = false;                 // an SOF0 marker
  std::array<uint16_t, 64> luminance_table{};  // natural order
  std::vector<uint8_t> pixels;                 // red, green, blue
};

struct TiffReadBack {
  uint32_t width = 0;
  uint32_t height = 0;
  uint16_t bits_per_sample = 0;
  uint16_t samples_per_pixel = 0;
  uint16_t compression = 0;
  uint16_t photometric = 0;
  uint16_t planar_config = 0;
  uint16_t orientation = 0;
  uint16_t fill_order = 0;
  uint32_t subfile_type = 0;
  uint32_t rows_per_strip = 0;
  uint32_t strip_count = 0;
  float x_resolution = -1;
  float y_resolution = -1;
  uint16_t resolution_unit = 0;
  std::string software;
  std::string date_time;
  int directory_count = 0;
  std::vector<std::array<uint16_t, 3>> color_map;  // red, green, blue per entry
  std::vector<uint8_t> pixels;  // the strip unpacked: one index per pixel, or RGB
};

// Each throws std::runtime_error when the library cannot read the file.
PngReadBack ReadPngBack(const std::string& path);
JpegReadBack ReadJpegBack(const std::string& path);
TiffReadBack ReadTiffBack(const std::string& path);

std::vector<uint8_t> ReadFileBytes(const std::string& path);

}  // namespace vz::test
