// Reads each DWG named on the command line and prints one tab-separated line per file:
//   version  OK    path  objects=N classes=N
//   version  FAIL  path  the error
// scripts/dwg_container_report.sh sums these up per release.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/dwg/dwg_container.h"

int main(int argc, char** argv) {
  using namespace vz::engine::dwg;
  int failed = 0;
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    const std::string version = DetectRelease(bytes).version;
    try {
      const DwgContainer c = ReadDwgContainer(bytes, argv[i]);
      std::printf("%s\tOK\t%s\tobjects=%zu classes=%zu\n", version.c_str(), argv[i],
                  c.objects.size(), c.classes.size());
    } catch (const DwgError& e) {
      ++failed;
      std::printf("%s\tFAIL\t%s\t%s\n", version.empty() ? "?" : version.c_str(), argv[i],
                  e.what());
    }
  }
  return failed == 0 ? 0 : 1;
}
