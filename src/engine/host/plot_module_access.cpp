#include "engine/host/plot_module.h"

#include "engine/io/program_module.h"

// Present when the plot module's code is linked into this program.
extern "C" const vz::engine::host::PlotModule* vz_plot_module_v1() __attribute__((weak));

namespace vz::engine::host {

const PlotModule& ThePlotModule() {
  if (vz_plot_module_v1) return *vz_plot_module_v1();
  using Entry = const PlotModule* (*)();
  static const PlotModule* loaded = [] {
    try {
      return reinterpret_cast<Entry>(io::PlotModuleSymbol("vz_plot_module_v1"))();
    } catch (const io::ProgramModuleError& e) {
      throw EngineError(std::string("plotting is not available: ") + e.what());
    }
  }();
  return *loaded;
}

}  // namespace vz::engine::host
