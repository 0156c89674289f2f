// Compares R12 DWG files with DXF files of the same drawing: for each pair "DWG DXF" named on
// the command line, reads the DWG strictly and the DXF with our DXF reader and prints
// "SAME<TAB>dwg" or "DIFF<TAB>dwg" followed by the differing lines, or "FAIL<TAB>dwg<TAB>error".
// The census: entities per kind in model space, in paper space and in each block; the layer
// and block names.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/dwg/dwg_database.h"
#include "engine/dxf/dxf_reader.h"

namespace {

using namespace vz::engine;

// Names as an R12 DWG holds them: 31 characters at most. Anonymous blocks count by their
// kind ("*U12" -> "*U"): readers number them, and the numbers need not agree between files.
std::string Name(const std::string& n) {
  std::string out = n.substr(0, 31);
  if (out.size() > 1 && out[0] == '*' && out.find('_') == std::string::npos)
    out.erase(out.find_last_not_of("0123456789") + 1);
  return out;
}

// "model LINE" -> 3, "block *U2 TEXT" -> 1, "layer 0" -> 1, "block *U2" -> 1
std::map<std::string, int> Census(const model::Database& db) {
  std::map<std::string, int> c;
  for (const auto& e : db.entities) ++c[(e.Int(67) == 1 ? "paper " : "model ") + e.type];
  for (const auto& b : db.blocks) {
    ++c["block " + Name(b.Name())];
    for (const auto& e : b.entities) ++c["block " + Name(b.Name()) + " " + e.type];
  }
  if (const model::Table* t = db.FindTable("LAYER"))
    for (const auto& l : t->entries) ++c["layer " + Name(l.Text(2))];
  return c;
}

std::string Differences(const std::map<std::string, int>& dwg,
                        const std::map<std::string, int>& dxf) {
  std::ostringstream out;
  std::set<std::string> keys;
  for (const auto& [k, n] : dwg) keys.insert(k);
  for (const auto& [k, n] : dxf) keys.insert(k);
  for (const auto& k : keys) {
    const int a = dwg.count(k) ? dwg.at(k) : 0, b = dxf.count(k) ? dxf.at(k) : 0;
    if (a != b) out << "  " << k << ": dwg " << a << ", dxf " << b << "\n";
  }
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  int bad = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string dwg_path = argv[i], dxf_path = argv[i + 1];
    try {
      std::ifstream in(dwg_path, std::ios::binary);
      const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
      dwg::DwgReadResult r = dwg::ReadDwgDatabase(bytes, dwg_path, false);
      dxf::ReadResult d = dxf::ReadDxf(dxf::ReadFileBytes(dxf_path), dxf_path, {});
      const std::string diff = Differences(Census(r.database), Census(d.database));
      std::printf("%s\t%s\n%s", diff.empty() ? "SAME" : "DIFF", dwg_path.c_str(), diff.c_str());
      bad += !diff.empty();
    } catch (const std::exception& e) {
      std::printf("FAIL\t%s\t%s\n", dwg_path.c_str(), e.what());
      ++bad;
    }
  }
  return bad == 0 ? 0 : 1;
}
