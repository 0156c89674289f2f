// Test-only driver of the engine for the corpus check and the benchmark script:
//   vz_dxf_convert --release dxf2000 --output DIR FILE...   converts each file
//   vz_dxf_convert --stats FILE...                           prints what our reader sees
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/api/engine.h"
#include "engine/dxf/dxf_reader.h"
#include "engine/io/json_quote.h"
#include "engine/model/database.h"
#include "engine/model/kinds.h"
#include "engine/model/structure.h"

namespace {

struct ReleaseArg {
  const char* name;
  int code;
};
constexpr ReleaseArg kReleases[] = {{"dxf2007", 37}, {"dxf2004", 25}, {"dxf2000", 13},
                                    {"dxf14", 9},     {"dxf12", 1},    {"dxf10", -4},
                                    {"dxf9", -5}};

using vz::engine::io::JsonQuote;

// One JSON line per file: entity counts per type in model space, paper spaces and blocks,
// layer names, block names and layout names.
int Stats(const std::vector<std::string>& files) {
  int failed = 0;
  for (const auto& f : files) {
    try {
      auto r = vz::engine::dxf::ReadDxf(vz::engine::dxf::ReadFileBytes(f), f, {});
      auto& db = r.database;
      // main: ENTITIES, model space, the active paper space and the blocks; all: every layout too.
      std::map<std::string, int> main_counts, all_counts, main_invisible;
      // Invisible entities (60 = 1), which releases before R13 leave out.
      auto invisible = [](const vz::engine::model::Object& e) { return e.Int(60, 0) == 1; };
      for (const auto& e : db.entities) {
        ++main_counts[e.type];
        if (invisible(e)) ++main_invisible[e.type];
      }
      for (const auto& b : db.blocks) {
        std::string n = b.Name();
        bool main_space = vz::engine::model::EqualsNoCase(n, "*Model_Space") ||
                          vz::engine::model::EqualsNoCase(n, "*Paper_Space");
        bool other = !main_space && n.size() >= 12 &&
                     vz::engine::model::EqualsNoCase(n.substr(0, 12), "*Paper_Space");
        for (const auto& e : b.entities) {
          // Entities of ordinary blocks count with those of model space: every release holds them.
          if (!other) {
            ++main_counts[e.type];
            if (invisible(e)) ++main_invisible[e.type];
          }
          if (other) ++all_counts[e.type];
        }
      }
      for (auto& [k, v] : main_counts) all_counts[k] += v;
      auto counts_json = [](const std::map<std::string, int>& c) {
        std::string o = "{";
        bool first = true;
        for (auto& [k, v] : c) {
          o += (first ? "" : ",") + JsonQuote(k) + ":" + std::to_string(v);
          first = false;
        }
        return o + "}";
      };
      // Releases as the check script counts them: R9 is 0, R13 is 3.
      auto level = [](vz::engine::model::Release r) {
        return static_cast<int>(r) - static_cast<int>(vz::engine::model::Release::R9);
      };
      std::string out = "{\"file\":" + JsonQuote(f) +
                        ",\"release\":" + std::to_string(level(db.release)) +
                        ",\"entities\":" + counts_json(all_counts) +
                        ",\"main_entities\":" + counts_json(main_counts) +
                        ",\"main_invisible\":" + counts_json(main_invisible);
      // First release holding each kind, from the engine's own tables (unknown kinds are
      // kept from R13 on).
      out += ",\"first_release\":{";
      bool first = true;
      for (auto& [k, v] : all_counts) {
        const auto* kind = vz::engine::model::FindKind(k);
        int r = level(kind ? kind->first : vz::engine::model::Release::R13);
        out += (first ? "" : ",") + JsonQuote(k) + ":" + std::to_string(r);
        first = false;
      }
      out += "}";
      first = true;
      out += ",\"layers\":[";
      first = true;
      if (auto* t = db.FindTable("LAYER"))
        for (auto& e : t->entries) {
          out += (first ? "" : ",") + JsonQuote(e.Text(2));
          first = false;
        }
      out += "],\"blocks\":[";
      first = true;
      for (auto& b : db.blocks) {
        out += (first ? "" : ",") + JsonQuote(b.Name());
        first = false;
      }
      out += "],\"layouts\":[";
      first = true;
      for (auto* l : vz::engine::model::LayoutsInTabOrder(db)) {
        const auto* n = l->FindIn(1, "AcDbLayout");
        out += (first ? "" : ",") + JsonQuote(n ? n->text : "");
        first = false;
      }
      out += "]}";
      std::puts(out.c_str());
    } catch (const std::exception& e) {
      std::printf("{\"file\":%s,\"error\":%s}\n", JsonQuote(f).c_str(), JsonQuote(e.what()).c_str());
      ++failed;
    }
  }
  return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files;
  std::string release, output;
  bool stats = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--release" && i + 1 < argc) release = argv[++i];
    else if (a == "--output" && i + 1 < argc) output = argv[++i];
    else if (a == "--stats") stats = true;
    else files.push_back(a);
  }
  if (stats) return Stats(files);
  int code = 0;
  for (const auto& r : kReleases)
    if (release == r.name) code = r.code;
  if (code == 0 || output.empty()) {
    std::fprintf(stderr, "usage: vz_dxf_convert --release dxf2007|...|dxf9 --output DIR FILE...\n");
    return 2;
  }
  auto host = vz::engine::CreateEngineHost();
  auto app = host->GetApplication();
  int failed = 0;
  for (const auto& f : files) {
    std::string base = f.substr(f.find_last_of('/') + 1);
    size_t dot = base.find_last_of('.');
    std::string out = output + "/" + (dot == std::string::npos ? base : base.substr(0, dot)) + ".dxf";
    try {
      auto d = app->GetDocuments()->OpenDrawing(f, std::nullopt, std::nullopt);
      d->SaveDrawingAs(out, code);
      d->CloseDrawing(false, std::nullopt);
      std::printf("%s Done\n", f.c_str());
    } catch (const std::exception& e) {
      std::printf("%s ERROR: %s\n", f.c_str(), e.what());
      ++failed;
    }
  }
  return failed ? 1 : 0;
}
