// Whole DWG files of R2.6 to R12 into the drawing database, strict and recovering. Anything
// but a DwgError escaping is a finding (and so is every sanitizer report).
#include <cstdint>
#include <span>

#include "engine/dwg/dwg_error.h"
#include "engine/dwg/r12/r12_database.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (bool recover : {false, true}) {
    try {
      const auto r = vz::engine::dwg::r12::ReadR12Database(std::span(data, size), "fuzz.dwg",
                                                           recover);
      (void)r;
    } catch (const vz::engine::dwg::DwgError&) {
    }
  }
  return 0;
}
