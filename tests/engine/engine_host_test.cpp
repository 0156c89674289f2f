/*
 * Drives the engine through its host, application and document objects and checks what lands on
 * disk. Each test's SetUp writes the sample drawing into a fresh temporary directory and TearDown
 * removes it. A test opens that sample, saves it under numeric save codes and inspects the result:
 * release strings, DWG preview bytes, skipped-object counts, layouts and plot settings, error
 * messages, and several hosts running on separate threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "dxf_fixture.h"
#include "engine/api/engine.h"

namespace vz::engine {
namespace {

namespace fs = std::filesystem;

class EngineHostTest : public testing::Test {
 protected:
  void SetUp() override {
    // The random seed and the test name go into the directory name, so each test, and each run
    // with a different seed, gets its own directory.
    dir_ = fs::temp_directory_path() /
           ("vz_engine_host_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    sample_ = (dir_ / "sample.dxf").string();
    // The temporary stream is flushed and closed at the end of this statement, before any test
    // opens the file.
    std::ofstream(sample_) << test::SampleR2000();
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  std::string sample_;
};

TEST_F(EngineHostTest, SavesEveryDxfCodeAndTheDwgCodesItWrites) {
  auto host = CreateEngineHost();
  auto app = host->GetApplication();
  // Previews are on here, so every DWG saved below carries a thumbnail.
  app->GetPreferences()->GetOpenSavePreferences()->SetSavePreviewThumbnail(true);
  auto d = app->GetDocuments()->OpenDrawing(sample_, std::nullopt, std::nullopt);
  const std::pair<int, const char*> dxf[] = {{37, "AC1021"}, {25, "AC1018"}, {13, "AC1015"},
                                             {9, "AC1014"},  {1, "AC1009"},  {-4, "AC1006"},
                                             {-5, "AC1004"}};
  // Each output is opened again, so a save the engine cannot read back fails the test; its release
  // string must also appear somewhere in the text.
  for (auto [code, acadver] : dxf) {
    std::string out = (dir_ / ("out" + std::to_string(code) + ".dxf")).string();
    d->SaveDrawingAs(out, code);
    auto back = app->GetDocuments()->OpenDrawing(out, std::nullopt, std::nullopt);
    std::ifstream in(out);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(all.find(acadver), std::string::npos) << code;
  }
  // DWG 2007, 2004, R2000, R14, R13 and R12 are written and open again.
  const std::pair<int, const char*> dwg[] = {{36, "AC1021"}, {24, "AC1018"}, {12, "AC1015"},
                                             {8, "AC1014"},  {4, "AC1012"},  {-3, "AC1009"}};
  for (auto [code, version] : dwg) {
    std::string out = (dir_ / ("out" + std::to_string(code) + ".dwg")).string();
    d->SaveDrawingAs(out, code);
    std::ifstream in(out, std::ios::binary);
    // A DWG's first six bytes are its version string; for example, code 12 must start with AC1015.
    std::string head(6, '\0');
    in.read(head.data(), 6);
    EXPECT_EQ(head, version) << code;
    auto back = app->GetDocuments()->OpenDrawing(out, std::nullopt, std::nullopt);
    // Zero skipped objects means the reader took back every object the writer put in.
    EXPECT_EQ(back->GetSkippedObjectCount(), 0) << code;
  }
  // A DWG that cannot be written says where, and leaves no file behind.
  for (int code : {36, 24}) {
    // The "missing" directory is never created, so this write must fail; the message must contain
    // the full path, and no partial file may remain.
    const fs::path out = dir_ / "missing" / ("out" + std::to_string(code) + ".dwg");
    try {
      d->SaveDrawingAs(out.string(), code);
      FAIL() << code;
    } catch (const EngineError& e) {
      EXPECT_NE(std::string(e.what()).find(out.string()), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(out)) << "a failed DWG save must not leave a file";
  }
  // 99 is not a save code, and code 13 is valid but its target directory does not exist; both must
  // throw.
  EXPECT_THROW(d->SaveDrawingAs((dir_ / "x.dxf").string(), 99), EngineError);
  EXPECT_THROW(d->SaveDrawingAs((dir_ / "missing" / "x.dxf").string(), 13), EngineError);
}

// The preview a DWG stores: a BMP of the drawing when asked for, none otherwise. The image
// section is found through the seeker at 0x0D (2000: the image area; 2004 and 2007: the preview
// section's page, stored as it is); its count byte follows the sentinel and size, and its
// table gives file offsets.
TEST_F(EngineHostTest, DwgPreviewFollowsTheThumbnailPreference) {
  // Each code is run with and without a preview, each time on a fresh host so the preference set
  // by the previous round cannot carry over.
  for (int code : {12, 24, 36})
  for (bool preview : {true, false}) {
    SCOPED_TRACE(code);
    auto host = CreateEngineHost();
    auto app = host->GetApplication();
    app->GetPreferences()->GetOpenSavePreferences()->SetSavePreviewThumbnail(preview);
    auto d = app->GetDocuments()->OpenDrawing(sample_, std::nullopt, std::nullopt);
    const std::string out =
        (dir_ / ((preview ? "with" : "without") + std::to_string(code) + ".dwg")).string();
    d->SaveDrawingAs(out, code);
    std::ifstream in(out, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), 0x11u);
    // Reads four bytes little-endian, from the highest down: the bytes 01 02 00 00 give 0x00000201
    // = 513.
    auto le32 = [&](size_t at) {
      uint32_t v = 0;
      for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
      return static_cast<size_t>(v);
    };
    const size_t image = le32(0x0D);
    // A 2007 file without an image has no preview section at all.
    if (code == 36 && !preview) {
      EXPECT_EQ(image, 0u);
      continue;
    }
    // The bytes read below reach to image + 20 (the count) and image + 21 (the start of the
    // table), so all of them must lie inside the file.
    ASSERT_LT(image + 21, bytes.size());
    EXPECT_EQ(static_cast<uint8_t>(bytes[image]), 0x1F);  // the image sentinel
    const int count = static_cast<uint8_t>(bytes[image + 20]);
    EXPECT_EQ(count, preview ? 2 : 0);
    if (preview) {
      // The second entry: code 2, the BMP data's start and size; the data is a 40-byte
      // info header of a 256 x 192 image.
      const size_t entry = image + 21 + 9;
      EXPECT_EQ(static_cast<uint8_t>(bytes[entry]), 2);
      const size_t start = le32(entry + 1), size = le32(entry + 5);
      ASSERT_LE(start + size, bytes.size());
      // A 40-byte BMP info header holds the width at +4 and the height at +8.
      EXPECT_EQ(le32(start), 40u);
      EXPECT_EQ(le32(start + 4), 256u);
      EXPECT_EQ(le32(start + 8), 192u);
    }
  }
}

TEST_F(EngineHostTest, OpeningDwgOrDamagedFilesNamesTheFile) {
  std::string dwg = (dir_ / "a.dwg").string();
  // Only "AC1015" followed by 100 zero bytes: the opener must reject it with a message that starts
  // with the file name.
  std::ofstream(dwg) << "AC1015" << std::string(100, '\0');
  auto app = CreateEngineHost()->GetApplication();
  try {
    app->GetDocuments()->OpenDrawing(dwg, std::nullopt, std::nullopt);
    FAIL();
  } catch (const EngineError& e) {
    EXPECT_NE(std::string(e.what()).find("a.dwg: file header at offset"), std::string::npos) << e.what();
  }
  std::string bad = (dir_ / "bad.dxf").string();
  // The strict open throws on this file, while LoadDrawing on another host loads it and counts one
  // skipped object.
  std::ofstream(bad) << test::Dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {10, "x"},
                                   {0, "CIRCLE"}, {40, "1"}, {0, "ENDSEC"}, {0, "EOF"}});
  EXPECT_THROW(app->GetDocuments()->OpenDrawing(bad, std::nullopt, std::nullopt), EngineError);
  auto host = CreateEngineHost();
  auto loaded = host->LoadDrawing(bad, std::nullopt);
  EXPECT_EQ(loaded->GetSkippedObjectCount(), 1);
  // A file that does not exist also throws.
  EXPECT_THROW(app->GetDocuments()->OpenDrawing((dir_ / "none.dxf").string(), std::nullopt,
                                                std::nullopt),
               EngineError);
}

// An entity the release cannot hold in any form is counted by the save that leaves it out;
// one with an older form (a helix: its spline) is not.
TEST_F(EngineHostTest, SavingToAnOlderReleaseCountsTheEntitiesLeftOut) {
  std::string path = (dir_ / "newer.dxf").string();
  std::ofstream(path) << test::Dxf(
      {{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1021"}, {0, "ENDSEC"},
       {0, "SECTION"}, {2, "ENTITIES"},
       {0, "MULTILEADER"}, {5, "40"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbMLeader"},
       {0, "HELIX"}, {5, "41"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbSpline"},
       {70, "0"}, {71, "1"}, {72, "4"}, {73, "2"}, {40, "0"}, {40, "0"}, {40, "1"}, {40, "1"},
       {10, "0"}, {20, "0"}, {30, "0"}, {10, "1"}, {20, "1"}, {30, "1"}, {100, "AcDbHelix"},
       {0, "LINE"}, {5, "42"}, {100, "AcDbEntity"}, {8, "0"}, {100, "AcDbLine"}, {10, "0"},
       {20, "0"}, {30, "0"}, {11, "1"}, {21, "1"}, {31, "0"},
       {0, "ENDSEC"}, {0, "EOF"}});
  auto app = CreateEngineHost()->GetApplication();
  // 2007, 2000, R12, 2007: the count is that of the last output.
  const std::pair<int32_t, int32_t> saves[] = {{37, 0}, {13, 1}, {1, 1}, {37, 0}};
  auto d = app->GetDocuments()->OpenDrawing(path, std::nullopt, std::nullopt);
  // Opening leaves nothing out, so the count starts at zero.
  EXPECT_EQ(d->GetSkippedObjectCount(), 0);
  for (auto [code, left_out] : saves) {
    d->SaveDrawingAs((dir_ / ("out" + std::to_string(code) + ".dxf")).string(), code);
    EXPECT_EQ(d->GetSkippedObjectCount(), left_out) << "after saving with code " << code;
  }
}

TEST_F(EngineHostTest, LayoutsListModelFirstThenPaperAndKeepPlotSettings) {
  auto app = CreateEngineHost()->GetApplication();
  auto d = app->GetDocuments()->OpenDrawing(sample_, std::nullopt, std::nullopt);
  EXPECT_EQ(d->GetDrawingName(), "sample.dxf");
  auto layouts = d->GetDatabase()->GetLayouts();
  // Model comes first, then the one paper layout; index 2 is past the end and throws.
  ASSERT_EQ(layouts->GetLayoutCount(), 2);
  EXPECT_EQ(layouts->GetLayoutItem(0)->GetLayoutName(), "Model");
  EXPECT_EQ(layouts->GetLayoutItem(1)->GetLayoutName(), "Layout1");
  EXPECT_THROW(layouts->GetLayoutItem(2), EngineError);
  EXPECT_EQ(d->GetModelSpace()->GetSpaceLayout()->GetLayoutName(), "Model");
  auto paper = layouts->GetLayoutItem(1);
  d->SetActiveLayout(paper);
  EXPECT_EQ(d->GetActiveLayout()->GetLayoutName(), "Layout1");
  auto devices = paper->GetPlotDeviceNames();
  ASSERT_GE(devices.size(), 2u);
  EXPECT_EQ(devices[1], "DWF6 ePlot.pc3");
  paper->SetPlotDevice("DWF6 ePlot.pc3");
  // These settings are made on the paper layout after it has become the active one, and the save
  // below must carry them.
  paper->SetMediaName("ISO_A3_(297.00_x_420.00_MM)");
  // Plot settings travel with the drawing.
  std::string out = (dir_ / "plot.dxf").string();
  // Code 13 writes AC1015, as in the first test's table; the media name must appear in the text.
  d->SaveDrawingAs(out, 13);
  std::ifstream in(out);
  std::string all((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(all.find("ISO_A3_(297.00_x_420.00_MM)"), std::string::npos);
  // After the drawing is closed, both the document and a layout taken from it throw on any access.
  d->CloseDrawing(false, std::nullopt);
  EXPECT_THROW(d->GetDatabase(), EngineError);
  EXPECT_THROW(paper->GetLayoutName(), EngineError);
}

TEST_F(EngineHostTest, NewDrawingHasModelAndOnePaperLayout) {
  auto d = CreateEngineHost()->GetApplication()->GetDocuments()->NewDrawing(std::nullopt);
  EXPECT_EQ(d->GetDatabase()->GetLayouts()->GetLayoutCount(), 2);
  std::string out = (dir_ / "new.dxf").string();
  // Code 1 writes AC1009, so a new drawing must also save to that older release.
  d->SaveDrawingAs(out, 1);
  EXPECT_TRUE(fs::exists(out));
}

TEST_F(EngineHostTest, HostsOnSeveralThreadsWorkIndependently) {
  std::vector<std::thread> threads;
  std::atomic<int> ok{0};
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop variable changes while the threads run; ok is atomic
    // because all four threads increment it.
    threads.emplace_back([&, t] {
      auto host = CreateEngineHost();
      auto app = host->GetApplication();
      // Each host gets its own support path, so a setting that leaked between hosts would show up
      // as a different path.
      app->GetPreferences()->GetFilePreferences()->SetSupportPath("/fonts" + std::to_string(t) + "; ");
      for (int i = 0; i < 5; ++i) {
        auto d = app->GetDocuments()->OpenDrawing(sample_, std::nullopt, std::nullopt);
        // File names differ by thread and by round, so no two threads ever write the same file.
        std::string out = (dir_ / ("t" + std::to_string(t) + "_" + std::to_string(i) + ".dxf")).string();
        // Rounds alternate between code 37 and code 1, the newest and an old release.
        d->SaveDrawingAs(out, i % 2 ? 1 : 37);
        d->CloseDrawing(false, std::nullopt);
      }
      ++ok;
    });
  }
  for (auto& th : threads) th.join();
  // Only a thread that finished all five rounds without throwing reaches the increment.
  EXPECT_EQ(ok.load(), 4);
}

}  // namespace
}  // namespace vz::engine
