// Golden images: corpus drawings rendered by the bitmap output and compared with reviewed
// PNGs. On a mismatch the rendering and a difference image (changed pixels in red) are
// written next to the test's output. VZ_UPDATE_GOLDEN=1 rewrites the golden files.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/api/engine.h"
#include "engine/image/bmp_reader.h"
#include "support/temp_dir.h"

namespace vz::engine::render {
namespace {

namespace fs = std::filesystem;

struct Golden {
  const char* corpus_path;
  const char* name;
};

const Golden kGoldens[] = {
    {"ezdxf/dxf/examples_dxf/colors.dxf", "colors"},
    {"ezdxf/dxf/examples_dxf/hatch_text_box_in_hole.dxf", "hatch_text_box_in_hole"},
    {"ezdxf/dxf/integration_tests/data/custom_blocks.dxf", "custom_blocks"},
    {"libredwg/dxf/sample_2007.dxf", "sample_2007"},
    {"ezdxf/dxf/examples_dxf/text_fonts.dxf", "text_fonts"},
    // Solids drawn by their edges: enciphered text data with arcs, binary data of a sphere.
    {"ezdxf/dxf/examples/acistools/3dsolids.dxf", "solids_text"},
    {"ezdxf/dxf/examples/xref/sphere.dxf", "solids_binary"},
};

// Packs the reader's bitmap, three bytes per pixel with rows tightly packed, into a cairo RGB24
// surface whose pixels are 32-bit words 0x00RRGGBB; the first byte of each triple lands in bits 16
// to 23. The caller owns the returned surface and must destroy it.
cairo_surface_t* ToSurface(const image::Bitmap& b) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, b.width, b.height);
  unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) {
      // Source offset of pixel (x, y): for a 480-wide bitmap, (2, 1) gives (480 + 2) * 3 = 1446.
      size_t i = (static_cast<size_t>(y) * static_cast<size_t>(b.width) + static_cast<size_t>(x)) * 3;
      // Cairo rows may be padded, so each row starts at y * stride rather than y * width * 4.
      auto* px = reinterpret_cast<uint32_t*>(data + y * stride) + x;
      *px = (uint32_t{b.pixels[i]} << 16) | (uint32_t{b.pixels[i + 1]} << 8) | b.pixels[i + 2];
    }
  // Cairo must be told its buffer was written directly before it reads the surface, for example to
  // write a PNG.
  cairo_surface_mark_dirty(s);
  return s;
}

TEST(GoldenImageTest, CorpusDrawingsLookAsReviewed) {
  // The goldens live in the source tree, so update mode writes the reviewed files in place.
  const std::string golden_dir = std::string(VZ_SOURCE_DIR) + "/tests/engine/render/golden";
  const fs::path out_dir = fs::path(VZ_RENDER_TEST_OUT) / "golden";
  fs::create_directories(out_dir);
  // Any value, even "0", turns on update mode, because only the variable's presence is checked.
  bool update = std::getenv("VZ_UPDATE_GOLDEN") != nullptr;
  vz::test::TempDir tmp;
  auto host = CreateEngineHost();
  auto app = host->GetApplication();
  for (const Golden& g : kGoldens) {
    SCOPED_TRACE(g.name);
    std::string source = std::string(VZ_SHARED_DIR) + "/corpus/" + g.corpus_path;
    // GTEST_FAIL returns from the whole test, so the goldens after a missing corpus file are not
    // checked.
    if (!fs::exists(source)) GTEST_FAIL() << "corpus file missing: " << source;
    auto drawing = app->GetDocuments()->OpenDrawing(source, std::nullopt, std::nullopt);
    auto layout = drawing->GetActiveLayout();
    // These are the same centred plot settings as the bitmap test in outputs_test.cpp; the 480 x
    // 360 size must match the golden size checks below.
    layout->SetCenterPlot(true);
    layout->SetStandardScale(0);
    layout->SetPlotType(1);
    auto bmp = app->CreateBmpOut();
    bmp->SetImageWidth(480);
    bmp->SetImageHeight(360);
    std::string bmp_path = tmp / (std::string(g.name) + ".bmp");
    bmp->RenderBitmap(drawing->GetDatabase(), bmp_path);
    // The drawing is closed without saving once its bitmap is on disk.
    drawing->CloseDrawing(false, std::nullopt);

    cairo_surface_t* actual = ToSurface(image::ReadBmpFile(bmp_path));
    std::string golden = golden_dir + "/" + g.name + ".png";
    // In update mode the rendering becomes the new golden, and no comparison is made.
    if (update) {
      ASSERT_EQ(cairo_surface_write_to_png(actual, golden.c_str()), CAIRO_STATUS_SUCCESS);
      cairo_surface_destroy(actual);
      continue;
    }
    // A missing or unreadable golden gives an error surface; the ASSERT then ends the test for all
    // remaining goldens.
    cairo_surface_t* expected = cairo_image_surface_create_from_png(golden.c_str());
    ASSERT_EQ(cairo_surface_status(expected), CAIRO_STATUS_SUCCESS) << golden;
    ASSERT_EQ(cairo_image_surface_get_width(expected), 480);
    ASSERT_EQ(cairo_image_surface_get_height(expected), 360);
    cairo_surface_t* diff = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 480, 360);
    const unsigned char* a = cairo_image_surface_get_data(actual);
    const unsigned char* e = cairo_image_surface_get_data(expected);
    unsigned char* d = cairo_image_surface_get_data(diff);
    int sa = cairo_image_surface_get_stride(actual), se = cairo_image_surface_get_stride(expected),
        sd = cairo_image_surface_get_stride(diff);
    size_t changed = 0;
    for (int y = 0; y < 360; ++y)
      for (int x = 0; x < 480; ++x) {
        // The top byte of an RGB24 pixel is unused, so it is masked off before comparing.
        uint32_t pa = reinterpret_cast<const uint32_t*>(a + y * sa)[x] & 0xFFFFFF;
        uint32_t pe = reinterpret_cast<const uint32_t*>(e + y * se)[x] & 0xFFFFFF;
        int delta = 0;
        // The delta is the largest difference over the three channels: 0xFF0000 against 0xC00000
        // gives 63 and passes, while against 0x800000 it gives 127 and counts as changed.
        for (int shift : {0, 8, 16})
          delta = std::max(delta, std::abs(static_cast<int>((pa >> shift) & 0xFF) -
                                           static_cast<int>((pe >> shift) & 0xFF)));
        bool off = delta > 64;
        changed += off;
        // Changed pixels red, the rest a faint copy of the golden image.
        uint32_t faint = 0xC0C0C0 | ((pe >> 2) & 0x3F3F3F);
        reinterpret_cast<uint32_t*>(d + y * sd)[x] = off ? 0xFF0000 : faint;
      }
    cairo_surface_mark_dirty(diff);
    // Anti-aliasing may move a few edge pixels between library versions.
    bool same = changed <= 480 * 360 / 200;
    if (!same) {
      cairo_surface_write_to_png(actual, (out_dir / (std::string(g.name) + ".actual.png")).c_str());
      cairo_surface_write_to_png(diff, (out_dir / (std::string(g.name) + ".diff.png")).c_str());
    }
    EXPECT_TRUE(same) << changed << " pixels differ; see " << (out_dir / g.name).string()
                      << ".diff.png";
    cairo_surface_destroy(diff);
    cairo_surface_destroy(expected);
    cairo_surface_destroy(actual);
  }
}

}  // namespace
}  // namespace vz::engine::render
