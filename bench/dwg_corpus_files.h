// The R13-and-later DWG files of the shared corpus, read into memory by release ("AC1015").
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace vz::bench {

using DwgFiles = std::vector<std::vector<uint8_t>>;

inline std::map<std::string, DwgFiles> LoadDwgCorpus() {
  const std::string dir = std::string(VZ_SHARED_DIR) + "/corpus/";
  std::ifstream manifest(dir + "MANIFEST.tsv");
  std::map<std::string, DwgFiles> by_release;
  std::string line;
  // The first line is a header and is discarded.
  std::getline(manifest, line);
  while (std::getline(manifest, line)) {
    std::istringstream fields(line);
    std::string path, format, release;
    std::getline(fields, path, '\t');
    std::getline(fields, format, '\t');
    std::getline(fields, release, '\t');
    // Release strings compare lexicographically. "AC1009" fails the first test, "AC1015" passes
    // both, and a row with no release field reads as empty, which is less than "AC1012", so it is
    // skipped.
    if (format != "dwg" || release < "AC1012" || release.rfind("AC10", 0) != 0) continue;
    std::ifstream in(dir + path, std::ios::binary);
    // The file's whole contents are appended under its release.
    by_release[release].emplace_back(std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>());
  }
  return by_release;
}

}  // namespace vz::bench
