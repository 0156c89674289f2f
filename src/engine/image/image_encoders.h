// The JPEG, PNG and TIFF encoders as the writers reach them. The encoders and the libraries
// they link live in the plot module: programs that link the module's code in use it directly,
// others (the command line) load the module on the first image written.
#pragma once

#include <string>

#include "engine/image/raster_image.h"

namespace vz::image {

struct ImageEncoders {
  // Each creates or replaces the file; failures throw ImageError naming the file.
  void (*write_jpeg)(const RasterImage& image, const std::string& path);
  void (*write_png)(const RasterImage& image, const std::string& path);
  void (*write_tiff)(const RasterImage& image, const std::string& path);
};

// The encoders of this program. Throws ImageError when the module cannot be loaded.
const ImageEncoders& TheImageEncoders();

}  // namespace vz::image

// Defined by the plot module's code (linked in, or exported by the module file).
extern "C" const vz::image::ImageEncoders* vz_image_encoders_v1();
