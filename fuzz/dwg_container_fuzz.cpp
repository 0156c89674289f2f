// Whole files: every stage from the version string to the object records. Anything but a
// DwgError escaping is a finding (and so is every sanitizer report).
#include <cstdint>
#include <span>

#include "engine/dwg/dwg_container.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const auto c = vz::engine::dwg::ReadDwgContainer(std::span(data, size), "fuzz.dwg");
    for (const auto& o : c.objects) (void)c.Bytes(o);
  } catch (const vz::engine::dwg::DwgError&) {
  }
  return 0;
}
