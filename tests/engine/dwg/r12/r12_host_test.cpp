// The engine opens R1.4-R12 DWG files: OpenDrawing strictly (damage is an error naming the
// section and offset), LoadDrawing recovering (damaged records left out and counted), and
// saves them as DXF 2000 that reads back to the same model.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/dwg/dwg_database.h"
#include "dwg_files.h"
#include "engine/api/engine.h"
#include "engine/dxf/dxf_reader.h"
#include "engine/dwg/tools/model_summary.h"

namespace vz::engine::dwg {
namespace {

namespace fs = std::filesystem;

class DwgR12HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vz_dwg_r12_host_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(DwgR12HostTest, OpensAndSavesAsDxfWithTheSameModel) {
  for (const char* rel : {"libredwg/dwg/r1.4/entities.dwg", "libredwg/dwg/r2.10/entities.dwg",
                          "libredwg/dwg/r2.6/entities.dwg", "libredwg/dwg/r10/tmp_line.dwg",
                          "libredwg/dwg/r11/entities-2d.dwg", "libredwg/dwg/r11/ACEB10.dwg"}) {
    SCOPED_TRACE(rel);
    const std::string path = test::CorpusDir() + rel;
    DwgReadResult direct = ReadDwgDatabase(test::ReadFile(path), rel, false);
    auto app = CreateEngineHost()->GetApplication();
    auto d = app->GetDocuments()->OpenDrawing(path, std::nullopt, std::nullopt);
    EXPECT_EQ(d->GetSkippedObjectCount(), 0);
    std::string out = (dir_ / "out.dxf").string();
    d->SaveDrawingAs(out, 13);  // DXF 2000
    d->CloseDrawing(false, std::nullopt);
    auto back = dxf::ReadDxf(dxf::ReadFileBytes(out), out, {});
    EXPECT_EQ(Differences(Summarize(back.database), Summarize(direct.database)), "");
  }
}

TEST_F(DwgR12HostTest, DamagedFileFailsToOpenAndLoadsWithoutTheDamagedRecord) {
  auto bytes = test::ReadFile(test::CorpusDir() + "libredwg/dwg/r11/entities-2d.dwg");
  ASSERT_GT(bytes.size(), 0x6f1u + 20);
  bytes[0x6f1 + 20] ^= 0x5A;  // inside the LINE record at 0x6f1: its CRC no longer matches
  const fs::path path = dir_ / "damaged.dwg";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  auto host = CreateEngineHost();
  try {
    host->GetApplication()->GetDocuments()->OpenDrawing(path.string(), std::nullopt,
                                                        std::nullopt);
    ADD_FAILURE() << "a damaged file opened";
  } catch (const EngineError& e) {
    EXPECT_NE(std::string(e.what()).find("entities at offset 0x6f1"), std::string::npos)
        << e.what();
  }
  auto d = host->LoadDrawing(path.string(), std::nullopt);
  EXPECT_EQ(d->GetSkippedObjectCount(), 1);
}

}  // namespace
}  // namespace vz::engine::dwg
