// Records of classes the reader does not decode, carried as proxies: read from DWG they hold
// what the DXF twin of the same drawing holds (class, graphics, object ids); written as DWG
// 2000/2004 and as DXF they read back the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dwg_files.h"
#include "engine/dwg/dwg_database.h"
#include "engine/dwg/dwg_writer.h"
#include "engine/dxf/dxf_reader.h"
#include "engine/dxf/dxf_writer.h"
#include "engine/model/proxy_graphics.h"

namespace vz::engine::dwg {
namespace {

using model::Object;
using model::Tag;

// What a proxy carries, in a form that compares across files.
struct Proxy {
  std::string type, class_name, layer;
  std::vector<uint8_t> graphics;
  std::vector<std::pair<int, uint64_t>> ids;
  int64_t data_bits = -1;
  std::string data;  // hex, when the data are one run of 310 tags after 93
  int64_t format = -1, original = -1;
};

bool IsProxy(const Object& o) {
  return o.type == "ACAD_PROXY_ENTITY" || o.type == "ACAD_PROXY_OBJECT";
}

Proxy ViewOf(const model::Database& db, const Object& o) {
  Proxy p;
  p.type = o.type;
  const int64_t n = o.Int(91) - 500;
  if (n >= 0 && n < static_cast<int64_t>(db.classes.size()))
    p.class_name = db.classes[static_cast<size_t>(n)].Text(1);
  p.layer = o.Text(8);
  p.graphics = model::ProxyGraphicsBytes(o);
  // From the proxy's marker to the next one: data in DXF form (70 = 1) follow as tags of
  // their own subclasses in DXF files.
  size_t marker = 0;
  while (marker < o.XDataBegin() &&
         !(o.tags[marker].code == 100 && (o.tags[marker].text == "AcDbProxyEntity" ||
                                          o.tags[marker].text == "AcDbProxyObject")))
    ++marker;
  int64_t version = -1, maintenance = 0;
  for (size_t i = marker; i < o.XDataBegin(); ++i) {
    const Tag& t = o.tags[i];
    if (t.code == 100 && i > marker) break;
    if (t.code == 71) version = t.integer;  // newer files give the format in two parts
    if (t.code == 97) maintenance = t.integer;
    if (t.code >= 330 && t.code <= 369) p.ids.emplace_back(t.code, model::ParseHandle(t.text));
    if (t.code == 93) {
      p.data_bits = t.integer;
      for (size_t k = i + 1; k < o.XDataBegin() && o.tags[k].code == 310; ++k)
        p.data += o.tags[k].text;
    }
    if (t.code == 95) p.format = t.integer;
    if (t.code == 70) p.original = t.integer;
  }
  if (p.format < 0 && version >= 0) p.format = version | (maintenance << 16);
  return p;
}

std::map<uint64_t, Proxy> Proxies(const model::Database& db) {
  std::map<uint64_t, Proxy> m;
  auto see = [&](const Object& o) {
    if (IsProxy(o)) m[o.handle] = ViewOf(db, o);
  };
  for (const auto& e : db.entities) see(e);
  for (const auto& b : db.blocks)
    for (const auto& e : b.entities) see(e);
  for (const auto& o : db.objects) see(o);
  return m;
}

model::Database ReadCorpusDwg(const std::string& rel) {
  return ReadDwgDatabase(test::ReadFile(test::CorpusDir() + rel), rel, false).database;
}

// Drawings holding proxies and custom classes, with their DXF twins.
struct TwinCase {
  const char* dwg;
  const char* dxf;
  size_t entities, objects;  // proxies in the twin
};
const TwinCase kTwins[] = {
    {"libredwg/dwg/2013/gh109_1.dwg", "libredwg/dxf/2013/gh109_1.dxf", 25, 1},
    {"libredwg/dwg/2018/Constraints.dwg", "libredwg/dxf/2018/Constraints.dxf", 0, 5},
};

TEST(ProxyRecords, HoldTheTwinsClassGraphicsAndIds) {
  for (const TwinCase& c : kTwins) {
    SCOPED_TRACE(c.dwg);
    const model::Database dwg = ReadCorpusDwg(c.dwg);
    const model::Database dxf =
        dxf::ReadDxf(dxf::ReadFileBytes(test::CorpusDir() + c.dxf), c.dxf, {}).database;
    const auto ours = Proxies(dwg);
    const auto twin = Proxies(dxf);
    size_t entities = 0, objects = 0;
    for (const auto& [handle, w] : twin) {
      SCOPED_TRACE(model::FormatHandle(handle));
      (w.type == "ACAD_PROXY_ENTITY" ? entities : objects)++;
      auto it = ours.find(handle);
      ASSERT_NE(it, ours.end()) << "no proxy with the twin's handle";
      const Proxy& g = it->second;
      EXPECT_EQ(g.type, w.type);
      EXPECT_EQ(g.class_name, w.class_name);
      EXPECT_EQ(g.layer, w.layer);
      EXPECT_EQ(g.original, w.original);
      // The twin is another save: its writer drew some graphics anew (the independent
      // reader finds ours in the DWG), so only their chunk counts compare.
      ASSERT_GE(g.graphics.size(), w.graphics.empty() ? 0u : 8u);
      if (!w.graphics.empty()) {
        EXPECT_TRUE(std::equal(g.graphics.begin() + 4, g.graphics.begin() + 8,
                               w.graphics.begin() + 4));
      }
      // Data in DXF form hold their ids among their own tags in the twin.
      if (g.original == 0) {
        EXPECT_EQ(g.ids, w.ids);
      }
      if (g.original == 1) {
        EXPECT_EQ(g.format, w.format);
      }
    }
    EXPECT_EQ(entities, c.entities);
    EXPECT_EQ(objects, c.objects);
    // Classes of the drawing that the twin writes as proxies (and more: decoded kinds of the
    // twin's writer) are proxies here too.
    EXPECT_GE(ours.size(), twin.size());
  }
}

TEST(ProxyRecords, WrittenAsDwgReadBackTheSame) {
  for (const char* file : {"libredwg/dwg/2013/gh109_1.dwg", "libredwg/dwg/2018/Constraints.dwg",
                           "libredwg/dwg/example_r13.dwg"}) {
    const model::Database first = ReadCorpusDwg(file);
    const auto before = Proxies(first);
    ASSERT_FALSE(before.empty()) << file;
    for (model::Release release : {model::Release::R2000, model::Release::R2004}) {
      SCOPED_TRACE(std::string(file) + " as " + std::string(model::ReleaseName(release)));
      const DwgWriteResult written = WriteDwg(first, release);
      EXPECT_EQ(written.left_out.count("ACAD_PROXY_ENTITY"), 0u);
      EXPECT_EQ(written.left_out.count("ACAD_PROXY_OBJECT"), 0u);
      const model::Database second = ReadDwgDatabase(written.bytes, "written", false).database;
      const auto after = Proxies(second);
      ASSERT_EQ(after.size(), before.size());
      for (const auto& [handle, b] : before) {
        SCOPED_TRACE(model::FormatHandle(handle));
        auto it = after.find(handle);
        ASSERT_NE(it, after.end());
        const Proxy& a = it->second;
        EXPECT_EQ(a.type, b.type);
        EXPECT_EQ(a.class_name, b.class_name);
        EXPECT_EQ(a.graphics, b.graphics);
        EXPECT_EQ(a.data_bits, b.data_bits);
        EXPECT_EQ(a.data, b.data);
        EXPECT_EQ(a.format, b.format);
        EXPECT_EQ(a.original, b.original);
        ASSERT_EQ(a.ids.size(), b.ids.size());
        for (size_t i = 0; i < a.ids.size(); ++i) {
          EXPECT_EQ(a.ids[i].first, b.ids[i].first);
          // An object the output does not hold is referred to as none.
          EXPECT_TRUE(a.ids[i].second == b.ids[i].second || a.ids[i].second == 0);
        }
      }
    }
  }
}

TEST(ProxyRecords, WrittenAsDxfReadBackTheSame) {
  const model::Database db = ReadCorpusDwg("libredwg/dwg/2013/gh109_1.dwg");
  const auto before = Proxies(db);
  for (model::Release release : {model::Release::R2000, model::Release::R2013}) {
    SCOPED_TRACE(std::string(model::ReleaseName(release)));
    const std::string text = dxf::WriteDxf(db, release, nullptr);
    const model::Database back = dxf::ReadDxf(text, "written.dxf", {}).database;
    const auto after = Proxies(back);
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [handle, b] : before) {
      auto it = after.find(handle);
      ASSERT_NE(it, after.end());
      EXPECT_EQ(it->second.class_name, b.class_name);
      EXPECT_EQ(it->second.graphics, b.graphics);
      EXPECT_EQ(it->second.data, b.data);
      EXPECT_EQ(it->second.ids, b.ids);
    }
  }
}

TEST(ProxyRecords, GraphicsOfTheCorpusDrawingsRead) {
  // Every proxy entity of the drawing has graphics that read to their end and draw.
  const model::Database db = ReadCorpusDwg("libredwg/dwg/2013/gh109_1.dwg");
  int drawn = 0;
  for (const Object& e : db.entities) {
    if (e.type != "ACAD_PROXY_ENTITY") continue;
    SCOPED_TRACE(model::FormatHandle(e.handle));
    const std::vector<uint8_t> bytes = model::ProxyGraphicsBytes(e);
    ASSERT_GE(bytes.size(), 8u);
    const model::ProxyGraphics g = model::ParseProxyGraphics(bytes);
    EXPECT_EQ(g.error, "");
    // Graphics with no chunk (two of them here) draw nothing.
    const bool chunks = bytes[4] | bytes[5] | bytes[6] | bytes[7];
    EXPECT_EQ(g.paths.empty() && g.texts.empty(), !chunks);
    ++drawn;
  }
  EXPECT_EQ(drawn, 25);
}

}  // namespace
}  // namespace vz::engine::dwg
