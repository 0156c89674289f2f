// The plot module's entry points: exported by the module file, or linked into a program
// (which then never loads the file).
#include "engine/host/plot_module.h"
#include "engine/image/image_encoders.h"
#include "engine/image/jpeg_encoder.h"
#include "engine/image/png_encoder.h"
#include "engine/image/tiff_encoder.h"

// The build the program loading this module must come from (see io/program_module.h).
extern "C" const char* const vz_module_build = VZ_MODULE_BUILD;

extern "C" const vz::engine::host::PlotModule* vz_plot_module_v1() {
  return &vz::engine::host::LinkedPlotModule();
}

extern "C" const vz::image::ImageEncoders* vz_image_encoders_v1() {
  static const vz::image::ImageEncoders encoders{vz::image::WriteJpeg, vz::image::WritePng,
                                                 vz::image::WriteTiff};
  return &encoders;
}
