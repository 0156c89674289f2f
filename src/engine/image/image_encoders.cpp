/*
 * Returns the encoder table: from the linked-in plot module code when the weak symbol resolves,
 * otherwise from the plot module, loaded once through PlotModuleSymbol. A failure to load becomes
 * an ImageError.
 */
#include "engine/image/image_encoders.h"

#include "engine/image/image_error.h"
#include "engine/io/program_module.h"

// Present when the plot module's code is linked into this program.
extern "C" const vz::image::ImageEncoders* vz_image_encoders_v1() __attribute__((weak));

namespace vz::image {

const ImageEncoders& TheImageEncoders() {
  if (vz_image_encoders_v1) return *vz_image_encoders_v1();
  using Entry = const ImageEncoders* (*)();
  static const ImageEncoders* loaded = [] {
    try {
      return reinterpret_cast<Entry>(engine::io::PlotModuleSymbol("vz_image_encoders_v1"))();
    } catch (const engine::io::ProgramModuleError& e) {
      throw ImageError(std::string("the image encoders are not available: ") + e.what());
    }
  }();
  return *loaded;
}

}  // namespace vz::image
