// Saving writes the file as it is made, a chunk at a time: the file must hold exactly the
// bytes of the whole output made in memory, across many chunks and for a release that
// converts a copy first; a save that cannot write leaves nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "dxf_fixture.h"
#include "engine/dxf/dxf_error.h"
#include "engine/dxf/dxf_reader.h"
#include "engine/dxf/dxf_writer.h"
#include "engine/model/structure.h"
#include "support/temp_dir.h"

namespace vz::engine::dxf {
namespace {

using model::Database;
using model::Release;

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The sample drawing with enough lines added for an output of several megabytes.
Database LargeDrawing() {
  Database db = ReadDxf(test::SampleR2000(), "sample.dxf", {}).database;
  const model::Object* line = nullptr;
  for (const auto& e : db.entities)
    if (e.type == "LINE") line = &e;
  EXPECT_NE(line, nullptr);
  model::Object copy = *line;
  for (int i = 0; i < 40000; ++i) {
    copy.handle = db.NewHandle();
    copy.Set(model::Tag::Real(10, i * 0.5));
    db.entities.push_back(copy);
  }
  return db;
}

TEST(SaveDxf, TheFileHoldsTheBytesOfTheWholeOutput) {
  const Database db = LargeDrawing();
  vz::test::TempDir dir;
  for (Release r : {Release::R2000, Release::R2018, Release::R12}) {
    SCOPED_TRACE(model::ReleaseName(r));
    WriteReport in_memory, saved;
    const std::string want = WriteDxf(db, r, &in_memory);
    ASSERT_GT(want.size(), 3u << 20);
    const std::string path = dir / "out.dxf";
    SaveDxf(db, r, path, &saved);
    EXPECT_TRUE(FileBytes(path) == want);
    EXPECT_EQ(saved.dropped_entities, in_memory.dropped_entities);
    EXPECT_EQ(saved.converted_entities, in_memory.converted_entities);
  }
}

TEST(SaveDxf, AFolderThatCannotBeWrittenFailsNamingTheFileAndLeavesNothing) {
  const Database db = ReadDxf(test::SampleR2000(), "sample.dxf", {}).database;
  vz::test::TempDir dir;
  const std::string path = dir / "missing/out.dxf";
  try {
    SaveDxf(db, Release::R2000, path);
    FAIL() << "saved into a missing folder";
  } catch (const DxfError& e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace vz::engine::dxf
