// Solid-modeler data: text (plain or enciphered) and binary forms read into records, and the
// wireframe drawn from whatever records were read.
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/model/acis_records.h"
#include "engine/model/acis_wireframe.h"

using namespace vz::engine::model::acis;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Records r = text.rfind("ACIS BinaryFile", 0) == 0 || text.rfind("ASM BinaryFile", 0) == 0
                  ? ReadBinary(std::span<const uint8_t>(data, size))
                  : ReadText(RevealText(text));
  EdgesOf(r, 0.01);
  EdgesOf(r, 0);
  return 0;
}
