// Writes each DWG of 2004 or later named on the command line into a new container of the same
// release: every section is read with the container reader and written again with the
// container writer. Then both files are read into drawing databases and their DXF output
// compared. One tab-separated line per file:
//   version  SAME|DIFF|FAIL|SKIP  path  original=N written=N ratio=R  [the error]
// SKIP: the original itself does not read. With -o DIR the written files are kept there
// (named after the original), for checking them with other readers.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/dwg/detail/sectioned_file.h"
#include "engine/dwg/dwg_database.h"
#include "engine/dxf/dxf_writer.h"

namespace {

using namespace vz::engine;

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

std::string Dxf(std::span<const uint8_t> bytes, const std::string& name) {
  const dwg::DwgReadResult r = dwg::ReadDwgDatabase(bytes, name, true);
  return dxf::WriteDxf(r.database, model::Release::R2018);
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
  std::string out_dir;
  int failed = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-o" && i + 1 < argc) {
      out_dir = argv[++i];
      continue;
    }
    const std::vector<uint8_t> original = ReadBytes(arg);
    const std::string version = dwg::DetectRelease(original).version;
    std::string state = "SAME";
    std::string error;
    size_t written_size = 0;
    try {
      std::string before;
      try {
        before = Dxf(original, arg);
      } catch (const std::exception& e) {
        state = "SKIP";
        throw;
      }
      const auto file = dwg::detail::ReadSectionedFile(original, arg);
      const std::vector<uint8_t> written = dwg::detail::WriteSectionedFile(file);
      written_size = written.size();
      if (!out_dir.empty()) {
        std::ofstream out(out_dir + "/" + BaseName(arg), std::ios::binary);
        out.write(reinterpret_cast<const char*>(written.data()), static_cast<long>(written.size()));
      }
      // The written file must read strictly, whatever the original needed.
      dwg::ReadDwgContainer(written, arg + " (written)");
      const std::string after = Dxf(written, arg + " (written)");
      if (after != before) state = "DIFF";
    } catch (const std::exception& e) {
      if (state != "SKIP") state = "FAIL";
      error = e.what();
    }
    if (state == "DIFF" || state == "FAIL") ++failed;
    std::printf("%s\t%s\t%s\toriginal=%zu written=%zu ratio=%.3f\t%s\n",
                version.empty() ? "?" : version.c_str(), state.c_str(), arg.c_str(), original.size(),
                written_size, original.empty() ? 0.0 : double(written_size) / double(original.size()),
                error.c_str());
  }
  return failed == 0 ? 0 : 1;
}
