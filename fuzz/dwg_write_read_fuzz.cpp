// A drawing read from any input (recovering) and written as DWG must read back strictly:
// a written file our reader rejects is a finding, as is anything but an engine error
// escaping the first read or a sanitizer report.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "engine/dwg/dwg_database.h"
#include "engine/dwg/dwg_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vz::engine;
  model::Database db;
  try {
    db = dwg::ReadDwgDatabase(std::span(data, size), "fuzz.dwg", true).database;
  } catch (const EngineError&) {
    return 0;
  }
  for (const model::Release release :
       {model::Release::R2007, model::Release::R2004, model::Release::R2000}) {
    dwg::DwgWriteResult written;
    try {
      written = dwg::WriteDwg(db, release);
    } catch (const EngineError& e) {
      std::fprintf(stderr, "writing failed: %s\n", e.what());
      std::abort();
    }
    try {
      (void)dwg::ReadDwgDatabase(written.bytes, "written.dwg", false);
    } catch (const EngineError& e) {
      std::fprintf(stderr, "written file rejected (%s): %s\n",
                   std::string(model::ReleaseName(release)).c_str(), e.what());
      std::abort();
    }
  }
  return 0;
}
