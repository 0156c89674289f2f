// Every DXF drawing of the shared corpus read, written in each release and read back: the
// reader accepts every output, and releases from R13 on keep every entity.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "engine/dxf/dxf_error.h"
#include "engine/dxf/dxf_reader.h"
#include "engine/dxf/dxf_writer.h"
#include "engine/model/downgrade.h"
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

std::map<std::string, int> Counts(const model::Database& db, Release r) {
  std::map<std::string, int> c;
  auto count = [&](const model::Object& e) {
    const model::KindSpec* k = model::FindKind(e.type);
    if (k && k->first > r) return;  // the release cannot hold it
    if (e.type == "MULTILEADER" && r < Release::R2007) return;
    ++c[e.type];
  };
  for (const auto& e : db.entities) count(e);
  for (const auto& b : db.blocks)
    for (const auto& e : b.entities) count(e);
  return c;
}

TEST(DxfCorpus, EveryReleaseReadsBackAndKeepsTheEntities) {
  auto files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus at " << VZ_SHARED_DIR;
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
        EXPECT_EQ(Counts(back.database, r), Counts(src.database, r))
            << f << " as " << model::ReleaseName(r);
      }
    }
  }
  EXPECT_GT(read, 200);
}

}  // namespace
}  // namespace vz::engine::dxf
