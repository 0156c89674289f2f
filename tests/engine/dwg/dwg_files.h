// Test helper: reading corpus files and the corpus manifest. A file or manifest that cannot be
// opened throws, so that a missing corpus fails the test with its path instead of handing the
// test an empty file.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace vz::engine::dwg::test {

inline std::string CorpusDir() { return std::string(VZ_SHARED_DIR) + "/corpus/"; }

inline std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open test file " + path);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

struct ManifestRow {
  std::string path;     // relative to the corpus folder
  std::string release;  // the file's version string
};

// Every DWG row of MANIFEST.tsv.
inline std::vector<ManifestRow> DwgManifest() {
  const std::string manifest = CorpusDir() + "MANIFEST.tsv";
  std::ifstream in(manifest);
  if (!in) throw std::runtime_error("cannot open the corpus manifest " + manifest);
  std::vector<ManifestRow> rows;
  std::string line;
  std::getline(in, line);  // column names
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    ManifestRow row;
    std::string format;
    std::getline(fields, row.path, '\t');
    std::getline(fields, format, '\t');
    std::getline(fields, row.release, '\t');
    if (format == "dwg") rows.push_back(row);
  }
  return rows;
}

}  // namespace vz::engine::dwg::test
