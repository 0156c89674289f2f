// Whole files through the object decoding, strict and recovering. Anything but an engine
// error escaping is a finding (and so is every sanitizer report).
#include <cstdint>
#include <span>

#include "engine/dwg/dwg_database.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const bool recover : {false, true}) {
    try {
      (void)vz::engine::dwg::ReadDwgDatabase(std::span(data, size), "fuzz.dwg", recover);
    } catch (const vz::engine::EngineError&) {
    }
  }
  return 0;
}
