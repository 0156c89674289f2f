// libFuzzer target: the DWF importer on arbitrary bytes. The first byte picks the route:
// even, the bytes as a whole DWF file (stream or package, told apart by content); odd, the
// rest behind a classic "(DWF V00.55)" header, so that mutations reach the opcodes quickly.
// Whatever reads is imported into a new drawing and written back as a stream.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/dwf/dwf_error.h"
#include "engine/dwf/dwf_import.h"
#include "engine/dwf/dwf_sheets.h"
#include "engine/dwf/w2d_writer.h"
#include "engine/model/structure.h"

// fontconfig keeps its caches for the life of the process; leave its blocks alone.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vz::engine;
  if (size == 0) return 0;
  std::string bytes;
  if (data[0] & 1) bytes = "(DWF V00.55)";
  bytes.append(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    dwf::DwfContents contents = dwf::ReadDwfFile(bytes, "fuzz.dwf");
    model::Database db = model::NewDatabase();
    dwf::ImportSheets(contents, db);
    for (const auto& sheet : contents.sheets) {
      dwf::W2dWriter w(dwf::W2dEncoding::kBinary);
      try {
        for (const auto& r : sheet.stream.records) w.Write(r);
      } catch (const std::logic_error&) {
        continue;  // records the writer refuses (an index past the colour map, layer 0)
      }
      dwf::ReadW2d(w.Stream("(DWF V00.42)"), "rewritten.dwf");
    }
  } catch (const EngineError&) {
  }
  return 0;
}
