// What each drawing keeps through reading and through saving in each release, one JSON line
// per file: what the reader left out (damaged, of unnamed types) or kept only as data (by
// kind), and per saved release the records left out and the entities converted to an older
// form. scripts/release_census.py sums the lines up per release.
//   release_census FILE...
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "engine/dwg/dwg_database.h"
#include "engine/dwg/dwg_writer.h"
#include "engine/dwg/r12/r12_writer.h"
#include "engine/dxf/dxf_reader.h"
#include "engine/dxf/dxf_writer.h"
#include "engine/io/json_quote.h"
#include "engine/model/proxy_class.h"

namespace {

using namespace vz::engine;

std::string Json(const std::string& s) { return io::JsonQuote(s); }

std::string Json(const std::map<std::string, int>& m) {
  std::string o = "{";
  for (const auto& [k, v] : m) o += (o.size() > 1 ? "," : "") + Json(k) + ":" + std::to_string(v);
  return o + "}";
}

struct Census {
  int entities = 0, objects = 0;
  std::map<std::string, int> kept;  // kind -> records kept as data
  std::map<std::string, int> proxies;  // class -> records carried as proxies
};

// The class a proxy record stands for, by its class number in the database's class list.
std::string ProxyClass(const model::Database& db, const model::Object& o) {
  if (const model::Object* c = model::ProxyClassOf(db, o)) return c->Text(1);
  return "class " + std::to_string(o.Int(91));
}

Census Count(const model::Database& db) {
  Census c;
  auto see = [&c, &db](const model::Object& o, bool entity) {
    (entity ? c.entities : c.objects)++;
    if (o.kept) ++c.kept[o.type];
    if (model::IsProxyKind(model::KindOf(o)))
      ++c.proxies[ProxyClass(db, o)];
  };
  for (const auto& e : db.entities) see(e, true);
  for (const auto& b : db.blocks)
    for (const auto& e : b.entities) see(e, true);
  for (const auto& o : db.objects) see(o, false);
  return c;
}

// "2 3DSOLID, 1 IMAGE" -> {3DSOLID: 2, IMAGE: 1}
std::map<std::string, int> ParseDetails(const std::string& text) {
  std::map<std::string, int> m;
  size_t at = 0;
  while (at < text.size()) {
    // Items are parted by ", "; the count of records written without extended data by "; ".
    size_t end = std::min(text.find(", ", at), text.find("; ", at));
    if (end == std::string::npos) end = text.size();
    std::string part = text.substr(at, end - at);
    size_t space = part.find(' ');
    if (space != std::string::npos) m[part.substr(space + 1)] += std::atoi(part.c_str());
    at = end + 2;
  }
  return m;
}

std::string Saves(const model::Database& db, const Census& read) {
  std::string o = "{";
  auto add = [&o](const char* name, const std::string& body) {
    o += (o.size() > 1 ? "," : "") + Json(name) + ":" + body;
  };
  int kept = 0;
  for (const auto& [k, v] : read.kept) kept += v;
  // DXF holds no record kept as data; the writer counts the entities it leaves out besides.
  for (auto [name, release] : {std::pair{"dxf2018", model::Release::R2018},
                               std::pair{"dxf2000", model::Release::R2000},
                               std::pair{"dxf14", model::Release::R14},
                               std::pair{"dxf12", model::Release::R12}}) {
    try {
      dxf::WriteReport r;
      dxf::WriteDxf(db, release, &r);
      add(name, "{\"left_out\":" + std::to_string(r.dropped_entities + kept) +
                    ",\"left_out_kinds\":" + Json(read.kept) +
                    ",\"converted\":" + std::to_string(r.converted_entities) + "}");
    } catch (const std::exception& e) {
      add(name, "{\"error\":" + Json(e.what()) + "}");
    }
  }
  for (auto [name, release] : {std::pair{"dwg2000", model::Release::R2000},
                               std::pair{"dwg14", model::Release::R14}}) {
    try {
      dwg::DwgWriteResult w = dwg::WriteDwg(db, release);
      add(name, "{\"left_out\":" + std::to_string(w.LeftOutCount()) +
                    ",\"left_out_kinds\":" + Json(w.left_out) + "}");
    } catch (const std::exception& e) {
      add(name, "{\"error\":" + Json(e.what()) + "}");
    }
  }
  try {
    dwg::r12::R12WriteReport r;
    dwg::r12::WriteR12Dwg(db, &r);
    add("dwg12", "{\"left_out\":" + std::to_string(r.left_out) +
                     ",\"left_out_kinds\":" + Json(ParseDetails(r.details)) + "}");
  } catch (const std::exception& e) {
    add("dwg12", "{\"error\":" + Json(e.what()) + "}");
  }
  return o + "}";
}

}  // namespace

int main(int argc, char** argv) {
  int failed = 0;
  for (int i = 1; i < argc; ++i) {
    std::string path = argv[i];
    try {
      std::string text = dxf::ReadFileBytes(path);
      std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
      model::Database db;
      int damaged = 0, undecoded = 0;
      bool is_dwg = dwg::LooksLikeDwg(bytes);
      if (is_dwg) {
        dwg::DwgReadResult r = dwg::ReadDwgDatabase(bytes, path, true);
        damaged = r.damaged;
        undecoded = r.undecoded;
        db = std::move(r.database);
      } else {
        db = dxf::ReadDxf(text, path, {.recover = true}).database;
      }
      Census c = Count(db);
      std::printf("{\"file\":%s,\"format\":\"%s\",\"release\":%s,\"entities\":%d,\"objects\":%d,"
                  "\"damaged\":%d,\"undecoded\":%d,\"kept\":%s,\"proxies\":%s,\"saves\":%s}\n",
                  Json(path).c_str(), is_dwg ? "dwg" : "dxf",
                  Json(std::string(model::ReleaseName(db.release))).c_str(), c.entities, c.objects,
                  damaged, undecoded, Json(c.kept).c_str(), Json(c.proxies).c_str(),
                  Saves(db, c).c_str());
    } catch (const std::exception& e) {
      std::printf("{\"file\":%s,\"error\":%s}\n", Json(path).c_str(), Json(e.what()).c_str());
      ++failed;
    }
    std::fflush(stdout);
  }
  return failed ? 1 : 0;
}
