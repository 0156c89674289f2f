/*
 * Tests WriteRasterImage for the JPEG, BMP, PNG and TIFF targets with the fake engine. The tests
 * check the engine call order and how size texts and depth items reach the engine. BMP output is
 * the engine's own bitmap, while the other formats are encoded from an in-memory rendering; those
 * files are read back to compare header fields and pixels. TMPDIR points at a folder of the test's
 * own, so leftover temporary files show. Further tests cover failures that must keep an earlier
 * output, a missing output or temporary folder, two concurrent conversions, and WriteOutput's
 * route into this writer.
 */
#include "writers/raster_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "engine/image/bmp_reader.h"
#include "engine/image/bmp_writer.h"
#include "engine/image/image_error.h"
#include "engine/image/raster_image.h"
#include "library_readers.h"
#include "support/fake_engine.h"
#include "support/temp_dir.h"
#include "writers/output_writers.h"

namespace vz::writers {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// The names are sorted so that ElementsAreArray comparisons do not depend on directory order.
// directory_iterator without an error_code throws when the folder is missing.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Reads the whole file as bytes; a file that cannot be opened yields an empty string.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Points TMPDIR at a fresh folder for one test, so that what the writer leaves there shows.
class ScopedTmpDir {
 public:
  // The previous TMPDIR, if any, is kept so the destructor can restore it or unset the variable.
  // setenv changes the environment of the whole process, not just this test.
  explicit ScopedTmpDir(const std::string& folder) {
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    setenv("TMPDIR", folder.c_str(), 1);
  }
  ~ScopedTmpDir() {
    if (old_) {
      setenv("TMPDIR", old_->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }

 private:
  std::optional<std::string> old_;
};

// Returns the path so the folder can be made inside a member initialiser.
std::string MadeFolder(const std::string& path) {
  std::filesystem::create_directories(path);
  return path;
}

class RasterWriterTest : public ::testing::Test {
 protected:
  // Member order matters here. dir_ is declared first so it exists before tmp_ is made inside it,
  // and scoped_tmp_ comes after tmp_ so TMPDIR points there before the engine is created. Members
  // are destroyed in reverse order, so TMPDIR is restored before dir_ is removed.
  RasterWriterTest() : tmp_(MadeFolder(dir_ / "tmp")), scoped_tmp_(tmp_) {
    MadeFolder(dir_ / "out");
    host_ = engine_->Factory()();
    app_ = host_->GetApplication();
    drawing_ = app_->GetDocuments()->OpenDrawing("/in/plan.dwg", false, false);
  }

  void Write(int32_t target, const std::string& output) {
    settings_.TargetFormat = target;
    engine_->ClearCalls();
    WriteRasterImage({*app_, drawing_, output, settings_});
  }

  // The path the engine rendered into.
  std::string RenderedPath() const {
    const auto calls = engine_->CallsNamed({"RenderBitmap"});
    if (calls.size() != 1) return "";
    const std::string& call = calls[0];
    // "RenderBitmap(" is 13 characters and the closing ')' is one more. For
    // "RenderBitmap(/x.bmp)", of length 20, this gives substr(13, 6) = "/x.bmp". No render call,
    // or more than one, gives "".
    return call.substr(13, call.size() - 14);
  }

  test::TempDir dir_;
  std::string tmp_;
  ScopedTmpDir scoped_tmp_;
  std::shared_ptr<test::FakeEngine> engine_ = test::MakeFakeEngine();
  std::unique_ptr<engine::EngineHost> host_;
  std::shared_ptr<engine::Application> app_;
  std::shared_ptr<engine::Drawing> drawing_;
  settings::TConversionSettings settings_;
};

TEST_F(RasterWriterTest, EngineCallsInOrderForEveryTargetAndDepth) {
  // Depth items 0 to 4 select 4, 8, 16, 24 and 32 bits. Items -1 and 5 make no SetBitsPerPixel
  // call at all.
  const std::pair<int32_t, const char*> depths[] = {
      {-1, nullptr},
      {0, "SetBitsPerPixel(4)"},
      {1, "SetBitsPerPixel(8)"},
      {2, "SetBitsPerPixel(16)"},
      {3, "SetBitsPerPixel(24)"},
      {4, "SetBitsPerPixel(32)"},
      {5, nullptr},
  };
  const std::pair<int32_t, const char*> targets[] = {{settings::kJpegTarget, "out.jpg"},
                                                     {settings::kBmpTarget, "out.bmp"},
                                                     {settings::kPngTarget, "out.png"},
                                                     {settings::kTiffTarget, "out.tif"}};
  // Every target is tried with every depth item. The output is deleted at the end of each case, so
  // the exists check applies only to that case's write.
  for (const auto& [target, name] : targets) {
    for (const auto& [item, set_depth] : depths) {
      SCOPED_TRACE(std::string(name) + ", depth item " + std::to_string(item));
      settings_.BitsPerPixel = item;
      const std::string output = dir_ / ("out/" + std::string(name));
      Write(target, output);
      std::vector<std::string> expected = {
          "GetActiveLayout", "SetCenterPlot(true)", "SetStandardScale(0)", "SetPlotType(1)",
          "CreateBmpOut",    "SetImageWidth(800)",  "SetImageHeight(600)"};
      if (set_depth) expected.push_back(set_depth);
      expected.push_back("GetActiveDrawing");
      expected.push_back("GetDatabase");
      // BMP is rendered straight to the output; the others into memory.
      if (target == settings::kBmpTarget) {
        EXPECT_EQ(RenderedPath(), output);
        expected.push_back("RenderBitmap(" + output + ")");
      } else {
        expected.push_back("RenderBitmapToMemory");
      }
      EXPECT_THAT(engine_->Calls(), ElementsAreArray(expected));
      EXPECT_TRUE(std::filesystem::exists(output));
      EXPECT_TRUE(FilesIn(tmp_).empty()) << "temporary bitmap left behind";
      std::filesystem::remove(output);
    }
  }
}

TEST_F(RasterWriterTest, SizeTextsReachTheEngineAsNumbers) {
  const struct {
    const char* width;
    const char* height;
    const char* width_call;
    const char* height_call;
  } cases[] = {
      {"", "", "SetImageWidth(800)", "SetImageHeight(600)"},
      {"abc", "12x", "SetImageWidth(800)", "SetImageHeight(600)"},
      {"1024", " 768 ", "SetImageWidth(1024)", "SetImageHeight(768)"},
      {"0", "-5", "SetImageWidth(0)", "SetImageHeight(-5)"},
  };
  // The size texts parse as follows: empty or unparsable text falls back to 800x600, surrounding
  // spaces are accepted, and 0 and -5 reach the engine as they are.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.width) + " x " + c.height);
    settings_.ImageWidth = c.width;
    settings_.ImageHeight = c.height;
    try {
      Write(settings::kBmpTarget, dir_ / "out/size.bmp");
    } catch (const engine::EngineError&) {
      // The engine refuses sizes of 0 or less; the writer passes them on unchecked.
    }
    EXPECT_THAT(engine_->CallsNamed({"SetImageWidth", "SetImageHeight"}),
                ElementsAreArray({c.width_call, c.height_call}));
  }
}

TEST_F(RasterWriterTest, BmpOutputIsTheEnginesBitmap) {
  settings_.ImageWidth = "40";
  settings_.ImageHeight = "30";
  // Item -1 sets no depth, so the bitmap has the fake's default of 24 bits. Every write goes to
  // the same path, so each case reads back its own file.
  for (const auto& [item, bits] : {std::pair{-1, 24}, {0, 4}, {1, 8}, {2, 16}, {4, 32}}) {
    settings_.BitsPerPixel = item;
    Write(settings::kBmpTarget, dir_ / "out/plan.bmp");
    const image::Bitmap bitmap = image::ReadBmpFile(dir_ / "out/plan.bmp");
    EXPECT_EQ(bitmap.width, 40);
    EXPECT_EQ(bitmap.height, 30);
    EXPECT_EQ(bitmap.bits_per_pixel, bits);
    // The fake writes 3780 pixels per metre, which is 96 dots per inch.
    EXPECT_EQ(bitmap.x_pixels_per_metre, test::kFakeBitmapPixelsPerMetre);
  }
}

// What the encoders should receive: the engine's bitmap as it comes out of the BMP file.
image::RasterImage Rendered(int32_t width, int32_t height, int bits) {
  // The pattern goes through EncodeBmp and ReadBmp, so the expected pixels are what the writer
  // gets from the engine's BMP, not TestPattern's raw rows.
  return image::ToRasterImage(
      image::ReadBmp(image::EncodeBmp(test::TestPattern(width, height, bits)), "pattern"));
}

TEST_F(RasterWriterTest, PngAndTiffKeepPaletteDepthsAndMakeTheRestTrueColour) {
  settings_.ImageWidth = "37";
  settings_.ImageHeight = "21";
  const struct {
    int32_t item;
    int engine_bits;
    int png_depth;
    int png_color_type;
    uint16_t tiff_samples;
  } cases[] = {
      {0, 4, 4, PNG_COLOR_TYPE_PALETTE, 1}, {1, 8, 8, PNG_COLOR_TYPE_PALETTE, 1},
      {2, 16, 8, PNG_COLOR_TYPE_RGB, 3},    {3, 24, 8, PNG_COLOR_TYPE_RGB, 3},
      {4, 32, 8, PNG_COLOR_TYPE_RGB, 3},    {-1, 24, 8, PNG_COLOR_TYPE_RGB, 3},
  };
  // The 4- and 8-bit renderings keep a palette at their own depth. The 16-, 24- and 32-bit
  // renderings and the default become 8-bit RGB, with 3 TIFF samples per pixel.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    settings_.BitsPerPixel = c.item;
    const image::RasterImage expected = Rendered(37, 21, c.engine_bits);

    // The PNG and TIFF are written from the same depth item and compared with the same expected
    // pixels.
    Write(settings::kPngTarget, dir_ / "out/plan.png");
    const test::PngReadBack png = test::ReadPngBack(dir_ / "out/plan.png");
    EXPECT_EQ(png.width, 37u);
    EXPECT_EQ(png.height, 21u);
    EXPECT_EQ(png.bit_depth, c.png_depth);
    EXPECT_EQ(png.color_type, c.png_color_type);
    EXPECT_EQ(png.interlace, PNG_INTERLACE_ADAM7);
    EXPECT_EQ(png.gamma, 50000u);
    EXPECT_EQ(png.pixels_per_metre, (std::array<uint32_t, 2>{3780, 3780}));  // 96 dpi
    EXPECT_EQ(png.palette, expected.palette);
    EXPECT_EQ(png.pixels, expected.pixels);

    Write(settings::kTiffTarget, dir_ / "out/plan.tif");
    const test::TiffReadBack tiff = test::ReadTiffBack(dir_ / "out/plan.tif");
    EXPECT_EQ(tiff.bits_per_sample, c.png_depth);
    EXPECT_EQ(tiff.samples_per_pixel, c.tiff_samples);
    EXPECT_EQ(tiff.compression, 32773);
    EXPECT_EQ(tiff.strip_count, 1u);
    EXPECT_EQ(tiff.x_resolution, 96.0f);
    EXPECT_EQ(tiff.pixels, expected.pixels);
  }
}

// JPEG holds no palette: a 16- or 256-colour rendering is written in 24-bit colour with the
// palette's colours, the others as they are.
TEST_F(RasterWriterTest, JpegOfEveryDepthIsTrueColour) {
  for (int32_t item : {0, 1, 2, 3, 4}) {
    SCOPED_TRACE(item);
    settings_.BitsPerPixel = item;
    Write(settings::kJpegTarget, dir_ / "out/plan.jpg");
    const test::JpegReadBack jpeg = test::ReadJpegBack(dir_ / "out/plan.jpg");
    EXPECT_EQ(jpeg.width, 800u);
    EXPECT_EQ(jpeg.height, 600u);
    EXPECT_EQ(jpeg.components, 3);
    EXPECT_EQ(jpeg.x_density, 96);
    // The mean colour survives the lossy coding; an index read as grey would not.
    const int32_t bits = *BitsPerPixelOfItem(item);
    const image::RasterImage meant =
        image::ExpandPalette(image::ToRasterImage(test::TestPattern(800, 600, bits)));
    ASSERT_EQ(jpeg.pixels.size(), meant.pixels.size());
    for (size_t channel = 0; channel < 3; ++channel) {
      double got = 0, want = 0;
      // Pixels are interleaved RGB, so a stride of 3 from each channel's offset sums that one
      // channel over the whole image.
      for (size_t i = channel; i < meant.pixels.size(); i += 3) {
        got += jpeg.pixels[i];
        want += meant.pixels[i];
      }
      // 800 x 600 gives 480000 pixels. The means of the two images must agree within 4 levels per
      // channel.
      const double pixels = static_cast<double>(meant.pixels.size() / 3);
      EXPECT_NEAR(got / pixels, want / pixels, 4.0) << "channel " << channel;
    }
  }
}

// A failed encoding must leave neither a partial output nor a temporary file, and an output
// from an earlier run stays as it was.
TEST_F(RasterWriterTest, FailuresPropagateAndLeaveNoFileBehind) {
  // Each case builds its own engine, host and drawing, and arrange sets up its failure before the
  // write. The message is matched as a substring, since the writer may add context to it.
  const struct {
    const char* name;
    int32_t target;
    int32_t depth_item;
    std::function<void(test::FakeEngine&)> arrange;
    const char* message;
  } cases[] = {
      {"engine cannot render", settings::kPngTarget, 3,
       [](test::FakeEngine& e) { e.FailOn("RenderBitmap*", "render failed"); }, "render failed"},
      {"damaged rendered bitmap", settings::kTiffTarget, 3,
       [](test::FakeEngine& e) { e.SetBitmapDamaged(true); }, ": offset 0: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto engine = test::MakeFakeEngine();
    auto host = engine->Factory()();
    auto app = host->GetApplication();
    auto drawing = app->GetDocuments()->OpenDrawing("/in/plan.dwg", false, false);
    if (c.arrange) c.arrange(*engine);
    // An earlier output already sits at the path, so the test can see whether the failed write
    // touched it.
    const std::string output = dir_.WriteFile("out/old.img", "earlier output");
    settings_.TargetFormat = c.target;
    settings_.BitsPerPixel = c.depth_item;
    try {
      WriteRasterImage({*app, drawing, output, settings_});
      ADD_FAILURE() << "no error";
    } catch (const std::exception& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.message));
    }
    EXPECT_EQ(ReadText(output), "earlier output");
    // Only old.img may remain in the folder: no partial output and no file under another name.
    EXPECT_THAT(FilesIn(dir_ / "out"), ElementsAreArray({"old.img"}));
    EXPECT_TRUE(FilesIn(tmp_).empty()) << "temporary bitmap left behind";
  }
}

TEST_F(RasterWriterTest, OutputFolderThatCannotTakeTheFileIsAnError) {
  // The writer must throw and must not create the missing folder, and nothing may be left in the
  // temporary folder.
  EXPECT_THROW(Write(settings::kPngTarget, dir_ / "missing/plan.png"), std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));
  EXPECT_TRUE(FilesIn(tmp_).empty());
}

// The rendered bitmap never goes through the temporary folder: encoded images are made when
// that folder is missing too.
TEST_F(RasterWriterTest, EncodedImagesNeedNoTemporaryFolder) {
  // Restored when this scope ends; until then, TMPDIR names a folder that does not exist.
  const ScopedTmpDir missing(dir_ / "no-such-folder");
  for (const auto& [target, name] : {std::pair{settings::kPngTarget, "a.png"},
                                     {settings::kJpegTarget, "a.jpg"},
                                     {settings::kTiffTarget, "a.tif"}}) {
    SCOPED_TRACE(name);
    Write(target, dir_ / ("out/" + std::string(name)));
    EXPECT_TRUE(std::filesystem::exists(dir_ / ("out/" + std::string(name))));
  }
  // The folder is still absent after all three encodes, so the writer neither created nor needed
  // it.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "no-such-folder"));
}

// Two conversions at once (two jobs, or two programs sharing the temporary folder): with one
// shared bitmap name each could encode the other's rendering.
TEST_F(RasterWriterTest, ConcurrentConversionsDoNotShareABitmap) {
  // Each thread makes its own host and drawing from the shared fake engine. The widths differ, so
  // a conversion that encoded the other thread's bitmap shows up as a wrong width.
  std::string wide_failure, tall_failure;
  auto convert = [this](const std::string& width, const std::string& height,
                        const std::string& prefix, std::string& failure) {
    auto host = engine_->Factory()();
    auto app = host->GetApplication();
    auto drawing = app->GetDocuments()->OpenDrawing("/in/plan.dwg", false, false);
    settings::TConversionSettings settings;
    settings.TargetFormat = settings::kPngTarget;
    settings.ImageWidth = width;
    settings.ImageHeight = height;
    try {
      for (int i = 0; i < 20; ++i) {
        WriteRasterImage({*app, drawing, dir_ / ("out/" + prefix + std::to_string(i) + ".png"),
                          settings});
      }
    } catch (const std::exception& e) {
      failure = e.what();
    }
  };
  // std::ref lets the lambda write into the test's own strings; without it, std::thread would pass
  // a copy.
  std::thread wide(convert, "64", "16", "wide", std::ref(wide_failure));
  std::thread tall(convert, "16", "64", "tall", std::ref(tall_failure));
  wide.join();
  tall.join();
  // ASSERT stops the test before reading PNGs that a failed thread may never have written.
  ASSERT_EQ(wide_failure, "");
  ASSERT_EQ(tall_failure, "");
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(test::ReadPngBack(dir_ / ("out/wide" + std::to_string(i) + ".png")).width, 64u);
    EXPECT_EQ(test::ReadPngBack(dir_ / ("out/tall" + std::to_string(i) + ".png")).width, 16u);
  }
  EXPECT_TRUE(FilesIn(tmp_).empty());
}

TEST_F(RasterWriterTest, OutputStepRunsTheSetupThenThisWriterForEachImageTarget) {
  for (int32_t target : {settings::kJpegTarget, settings::kBmpTarget, settings::kPngTarget, settings::kTiffTarget}) {
    settings_.TargetFormat = target;
    engine_->ClearCalls();
    WriteOutput(*app_, drawing_, dir_ / "out/any", settings_);
    const auto calls = engine_->CallsNamed(
        {"ZoomExtents", "CreateBmpOut", "RenderBitmap", "RenderBitmapToMemory"});
    // Exactly three matching calls are expected for each target: ZoomExtents, then CreateBmpOut,
    // then one render call of either kind, whether it renders to a file or to memory.
    ASSERT_EQ(calls.size(), 3u) << target;
    EXPECT_EQ(calls[0], "ZoomExtents");
    EXPECT_EQ(calls[1], "CreateBmpOut");
  }
}

}  // namespace
}  // namespace vz::writers
