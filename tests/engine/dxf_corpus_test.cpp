// Every DXF drawing of the shared corpus read, written in each release and read back: the
// reader accepts every output, and releases from R13 on keep every entity.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "engine/dxf/dxf_error.h"
#include "engine/dxf/dxf_reader.h"
#include "engine/dxf/dxf_writer.h"
#include "engine/model/downgrade.h"
#include "engine/model/downgrade_newer.h"
#include "engine/model/kinds.h"

namespace vz::engine::dxf {
namespace {

namespace fs = std::filesystem;
using model::Release;

std::vector<std::string> CorpusFiles() {
  std::vector<std::string> out;
  fs::path root = fs::path(VZ_SHARED_DIR) / "corpus";
  if (!fs::exists(root)) return out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    std::string ext = e.path().extension().string();
    if (e.is_regular_file() && (ext == ".dxf" || ext == ".DXF")) out.push_back(e.path().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Entities per kind that release `r` keeps of `db`: all of them from the data's own release
// on; before, the kinds it holds, and kinds with an older form (tables, arc dimensions,
// helices) become that form.
std::map<std::string, int> Counts(const model::Database& db, Release r, Release source) {
  std::map<std::string, int> c;
  auto count = [&](const model::Object& e) {
    const model::KindSpec* k = model::FindKind(e.type);
    if (r < source && k && k->first > r) {
      if (e.type == "ACAD_TABLE") ++c["INSERT"];
      // Arc dimensions become inserts of their block, helices their spline, multileaders
      // leaders and texts, meshes polyface meshes.
      for (const auto& older : model::OlderForms(e, db)) ++c[older.type];
      return;
    }
    ++c[e.type];
  };
  for (const auto& e : db.entities) count(e);
  for (const auto& b : db.blocks)
    for (const auto& e : b.entities) count(e);
  return c;
}

TEST(DxfCorpus, EveryReleaseReadsBackAndKeepsTheEntities) {
  auto files = CorpusFiles();
  if (files.empty()) GTEST_FAIL() << "no DXF files in the corpus at " << VZ_SHARED_DIR << "/corpus";
  int read = 0;
  for (const auto& f : files) {
    ReadResult src;
    try {
      src = ReadDxf(ReadFileBytes(f), f, {});
    } catch (const DxfError&) {
      continue;  // damaged sources are the crasher tests' business
    }
    ++read;
    for (Release r : {Release::R2007, Release::R2004, Release::R2000, Release::R14,
                      Release::R12, Release::R10, Release::R9}) {
      std::string out = WriteDxf(src.database, r);
      ReadResult back;
      ASSERT_NO_THROW(back = ReadDxf(out, f + " as " + std::string(model::ReleaseName(r)), {}))
          << f;
      EXPECT_EQ(back.database.release, r) << f;
      if (r >= Release::R14) {
        EXPECT_EQ(Counts(back.database, r, r), Counts(src.database, r, src.database.release))
            << f << " as " << model::ReleaseName(r);
      }
    }
  }
  EXPECT_GT(read, 200);
}

}  // namespace
}  // namespace vz::engine::dxf

namespace vz::engine::dxf {
namespace {

// All handles of a database.
std::set<uint64_t> Handles(const model::Database& db) {
  std::set<uint64_t> h;
  for (const auto& t : db.tables) {
    h.insert(t.head.handle);
    for (const auto& e : t.entries) h.insert(e.handle);
  }
  for (const auto& b : db.blocks) {
    h.insert(b.begin.handle);
    h.insert(b.end.handle);
    for (const auto& e : b.entities) h.insert(e.handle);
  }
  for (const auto& e : db.entities) h.insert(e.handle);
  for (const auto& o : db.objects) h.insert(o.handle);
  return h;
}

// Tags without pointers to records that do not exist (the writer leaves those out, with the
// dictionary key that names them).
std::vector<model::Tag> WithoutDanglingPointers(const model::Object& o,
                                                const std::set<uint64_t>& handles) {
  std::vector<model::Tag> out;
  for (const auto& t : o.tags) {
    auto vt = model::ValueTypeOf(t.code);
    bool pointer = (vt == model::ValueType::Handle && t.code != 105) || t.code == 1005;
    uint64_t h = pointer ? model::ParseHandle(t.text) : 0;
    if (h != 0 && !handles.count(h)) {
      if (o.type == "DICTIONARY" && !out.empty() && out.back().code == 3) out.pop_back();
      continue;
    }
    out.push_back(t);
  }
  return out;
}

// Saving to the release a drawing was read from keeps every entity and object tag for tag.
TEST(DxfCorpus, SavingInTheSameReleaseLosesNothing) {
  int compared = 0;
  for (const auto& f : CorpusFiles()) {
    ReadResult src;
    try {
      src = ReadDxf(ReadFileBytes(f), f, {});
    } catch (const DxfError&) {
      continue;
    }
    Release r = src.database.release;
    if (r != Release::R2000 && r != Release::R2004 && r != Release::R2007) continue;
    ReadResult back = ReadDxf(WriteDxf(src.database, r), f, {});
    auto index = [](const model::Database& db) {
      std::map<uint64_t, const model::Object*> m;
      for (const auto& e : db.entities) m[e.handle] = &e;
      for (const auto& b : db.blocks)
        for (const auto& e : b.entities) m[e.handle] = &e;
      for (const auto& o : db.objects) m[o.handle] = &o;
      return m;
    };
    auto handles = Handles(src.database);
    auto before = index(src.database);
    auto after = index(back.database);
    EXPECT_EQ(before.size(), after.size()) << f;
    for (const auto& [h, o] : before) {
      auto it = after.find(h);
      if (it == after.end()) {
        ADD_FAILURE() << f << " lost " << o->type << " " << h;
        continue;
      }
      EXPECT_EQ(it->second->type, o->type) << f;
      EXPECT_EQ(it->second->owner, o->owner) << f << " " << o->type << " " << h;
      EXPECT_TRUE(it->second->tags == WithoutDanglingPointers(*o, handles))
          << f << " " << o->type << " " << h;
    }
    ++compared;
  }
  if (compared == 0)
    GTEST_FAIL() << "no DXF file of the corpus at " << VZ_SHARED_DIR << "/corpus was compared";
}

}  // namespace
}  // namespace vz::engine::dxf
