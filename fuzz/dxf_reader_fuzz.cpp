// libFuzzer target: the DXF reader (strict and recovering) on arbitrary bytes, and the writer
// on whatever the reader accepts.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/dxf/dxf_error.h"
#include "engine/dxf/dxf_reader.h"
#include "engine/dxf/dxf_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (bool recover : {false, true}) {
    try {
      vz::engine::dxf::ReadOptions options;
      options.recover = recover;
      auto r = vz::engine::dxf::ReadDxf(bytes, "fuzz.dxf", options);
      vz::engine::dxf::WriteDxf(r.database, vz::engine::model::Release::R12);
      vz::engine::dxf::WriteDxf(r.database, vz::engine::model::Release::R2000);
    } catch (const vz::engine::dxf::DxfError&) {
    }
  }
  return 0;
}
