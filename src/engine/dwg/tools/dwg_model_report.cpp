// Reads each DWG named on the command line into a drawing database and prints one line per
// file: version, OK / RECOVERED / FAIL, path, then counts or the error, and a KEPT line naming
// the entity kinds kept as data. With "--twin DXF" before a DWG, also compares it with the DXF
// twin and prints the differences.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/dwg/dwg_database.h"
#include "engine/dxf/dxf_reader.h"
#include "engine/dwg/tools/model_summary.h"

int main(int argc, char** argv) {
  using namespace vz::engine;
  int failed = 0;
  std::string twin;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--twin" && i + 1 < argc) {
      twin = argv[++i];
      continue;
    }
    std::ifstream in(arg, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    const std::string version = dwg::DetectRelease(bytes).version;
    dwg::DwgReadResult r;
    const char* state = "OK";
    std::string error;
    try {
      r = dwg::ReadDwgDatabase(bytes, arg, false);
    } catch (const EngineError& e) {
      error = e.what();
      try {
        r = dwg::ReadDwgDatabase(bytes, arg, true);
        state = "RECOVERED";
      } catch (const EngineError&) {
        state = "FAIL";
      }
    }
    if (std::string(state) != "OK") ++failed;
    size_t entities = r.database.entities.size();
    for (const auto& b : r.database.blocks) entities += b.entities.size();
    std::printf("%s\t%s\t%s\tentities=%zu damaged=%d undecoded=%d kept=%d\t%s\n",
                version.empty() ? "?" : version.c_str(), state, arg.c_str(), entities, r.damaged,
                r.undecoded, r.kept, error.c_str());
    // Entity kinds kept as data, not decoded: "KEPT  MULTILEADER=2 SHAPE=1".
    std::string kept;
    for (const auto& [type, n] : dwg::KeptEntities(r.database))
      kept += " " + type + "=" + std::to_string(n);
    if (!kept.empty()) std::printf("KEPT\t%s\n", kept.c_str() + 1);
    if (!twin.empty() && std::string(state) != "FAIL") {
      try {
        std::string text = dxf::ReadFileBytes(twin);
        dxf::ReadResult d = dxf::ReadDxf(text, twin, {});
        std::string diff = dwg::Differences(dwg::Summarize(r.database), dwg::Summarize(d.database));
        std::printf("TWIN\t%s\t%s\n%s", diff.empty() ? "SAME" : "DIFF", twin.c_str(), diff.c_str());
      } catch (const std::exception& e) {
        std::printf("TWIN\tERROR\t%s\t%s\n", twin.c_str(), e.what());
      }
    }
    twin.clear();  // the twin belongs to this file only, read or not
  }
  return failed == 0 ? 0 : 1;
}
