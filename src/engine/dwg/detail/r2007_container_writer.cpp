#include "dwg/detail/r2007_container_writer.h"

#include "dwg/dwg_error.h"

namespace vz::engine::dwg::detail {

std::vector<uint8_t> WriteR2007Container(const SectionedFile&) {
  throw DwgError("", "file header", 0, "writing the R2007 container is not supported yet");
}

}  // namespace vz::engine::dwg::detail
