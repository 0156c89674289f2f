/*
 * Checks the save-as table and WriteDwgDxf. The first test ties each release row to its file type,
 * release, engine code, settings caption and output extension, and checks that codes are distinct
 * and findable. The writer tests check that the preview thumbnail is turned on before the drawing
 * is saved with the row's code. They also check that a failing engine step reaches the caller with
 * the engine's message, and that a row past the table is refused.
 */
#include "writers/dwg_dxf_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "settings/conversion_settings.h"
#include "convert/output_naming.h"
#include "engine/api/save_as_codes.h"
#include "support/fake_engine.h"
#include "support/temp_dir.h"

namespace vz::writers {
namespace {

using ::testing::ElementsAre;

TEST(SaveAsCodes, RowsCodesAndExtensions) {
  using engine::FileType;
  struct Row {
    int row;
    FileType type;
    std::string_view release;
    int32_t code;
  };
  // The row numbers are the settings list's positions. Row 4 is compared with the named R13
  // constant instead of a literal, and several codes are negative.
  const Row expected[] = {
      {0, FileType::kDwg, "2007", 36}, {1, FileType::kDwg, "2004", 24},
      {2, FileType::kDwg, "2000", 12}, {3, FileType::kDwg, "14", 8},
      {4, FileType::kDwg, "13", engine::kDwgR13SaveAsCode}, {5, FileType::kDwg, "12", -3},
      {6, FileType::kDxf, "2007", 37}, {7, FileType::kDxf, "2004", 25},
      {8, FileType::kDxf, "2000", 13}, {9, FileType::kDxf, "14", 9},
      {10, FileType::kDxf, "12", 1},   {11, FileType::kDxf, "10", -4},
      {12, FileType::kDxf, "9", -5},
  };
  const auto& captions = settings::DwgDxfVersionGroup().items;
  // The settings captions and the code table must be the same length, or a settings row would have
  // no code.
  ASSERT_EQ(captions.size(), engine::kSaveAsCodes.size());
  for (const auto& e : expected) {
    const auto& row = engine::kSaveAsCodes[static_cast<size_t>(e.row)];
    EXPECT_EQ(row.type, e.type) << e.row;
    EXPECT_EQ(row.release, e.release) << e.row;
    EXPECT_EQ(row.code, e.code) << e.row;
    // The row's caption names its type and release.
    const std::string_view caption = captions[static_cast<size_t>(e.row)];
    // The caption is searched for "DWG" or "DXF" and for the release with a space before it, e.g.
    // " 2004".
    EXPECT_NE(caption.find(e.type == FileType::kDwg ? "DWG" : "DXF"), std::string_view::npos)
        << caption;
    EXPECT_NE(caption.find(std::string(" ") + std::string(e.release)), std::string_view::npos)
        << caption;
    // The naming rule gives the type's extension on every row, for both DWG/DXF targets.
    const std::string_view extension = e.type == FileType::kDwg ? ".dwg" : ".dxf";
    // Targets 0 and 1 are the two DWG/DXF targets; the extension must follow only the row's type,
    // not the target.
    EXPECT_EQ(convert::GetOutputExtension(0, e.row), extension) << e.row;
    EXPECT_EQ(convert::GetOutputExtension(1, e.row), extension) << e.row;
    // A code finds its own row.
    ASSERT_TRUE(engine::FindSaveAsCode(e.code).has_value()) << e.code;
    EXPECT_EQ(engine::FindSaveAsCode(e.code)->release, e.release) << e.code;
  }
  // Each code names one release: no two rows share one.
  for (size_t i = 0; i < engine::kSaveAsCodes.size(); ++i) {
    for (size_t j = i + 1; j < engine::kSaveAsCodes.size(); ++j) {
      EXPECT_NE(engine::kSaveAsCodes[i].code, engine::kSaveAsCodes[j].code) << i << " " << j;
    }
  }
  // 0 belongs to no row, so the lookup gives an empty optional.
  EXPECT_FALSE(engine::FindSaveAsCode(0).has_value());
}

class DwgDxfWriterTest : public ::testing::Test {
 protected:
  // The release row is stored before the writer reads the settings. Clearing the log after the
  // drawing is opened leaves only the writer's calls.
  void Write(int release_row) {
    settings_.DwgDxfVersion = release_row;
    host_ = engine_->Factory()();
    app_ = host_->GetApplication();
    auto drawing = app_->GetDocuments()->OpenDrawing("in.dwg", false, false);
    engine_->ClearCalls();
    WriteDwgDxf({*app_, drawing, output_, settings_});
  }

  std::shared_ptr<test::FakeEngine> engine_ = test::MakeFakeEngine();
  std::unique_ptr<engine::EngineHost> host_;
  std::shared_ptr<engine::Application> app_;
  test::TempDir dir_;
  std::string output_ = dir_ / "out.dwg";
  settings::TConversionSettings settings_;
};

TEST_F(DwgDxfWriterTest, SetsThePreviewThenSavesWithTheRowsCode) {
  for (int row = 0; row < engine::kSaveAsCodeCount; ++row) {
    SCOPED_TRACE(row);
    Write(row);
    // The trailing "-" is the fake's mark for an omitted optional argument, so the writer saves
    // without it.
    EXPECT_THAT(engine_->Calls(),
                ElementsAre("GetPreferences", "GetOpenSavePreferences",
                            "SetSavePreviewThumbnail(true)",
                            "SaveDrawingAs(" + output_ + "," +
                                std::to_string(engine::kSaveAsCodes[static_cast<size_t>(row)].code) +
                                ",-)"));
  }
}

// The writer keeps the engine's message; the run turns it into the row's text and cause.
TEST_F(DwgDxfWriterTest, AnyFailingStepPropagatesTheEnginesMessage) {
  for (const char* step : {"GetPreferences", "GetOpenSavePreferences",
                           "SetSavePreviewThumbnail*", "SaveDrawingAs*"}) {
    SCOPED_TRACE(step);
    // A new engine for each step means the previous step's failure rule no longer applies.
    engine_ = test::MakeFakeEngine();
    engine_->FailOn(step, "engine refuses");
    try {
      Write(2);
      ADD_FAILURE() << "no error";
    } catch (const engine::EngineError& e) {
      EXPECT_STREQ(e.what(), "engine refuses");
    }
  }
}

TEST_F(DwgDxfWriterTest, ReleaseRowOutsideTheTableIsAnError) {
  // Rows run from 0 to 12, so 13 is one past the end. The writer throws before saving, and no
  // SaveDrawingAs call is logged.
  EXPECT_THROW(Write(13), engine::EngineError);
  EXPECT_TRUE(engine_->CallsNamed({"SaveDrawingAs"}).empty());
}

}  // namespace
}  // namespace vz::writers
