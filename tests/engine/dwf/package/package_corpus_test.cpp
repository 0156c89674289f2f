// Every DWF 6 package of the corpus, against values read from the files with other tools
// (unzip -l and the manifest and descriptor XML as stored).
#include <gtest/gtest.h>

#include "engine/dwf/dwf_error.h"
#include "engine/dwf/package/dwf_package.h"
#include "package_fixtures.h"

namespace vz::engine::dwf {
namespace {

// One row per corpus package. version is the manifest version times 100 (600 for 6.00, 601 for
// 6.01). sheets and skipped count the plot sections read and the other sections passed over. The
// paper fields and first_w2d_size describe the first sheet only, and w2d_header is the 12 bytes
// every sheet's graphics resource must start with.
struct CorpusCase {
  const char* file;
  int version;
  size_t sheets;
  int skipped;
  const char* first_title;
  const char* last_title;
  const char* units;
  double width, height;
  double scale, offset_x, offset_y;  // transform[0], [12], [13] of the first sheet
  size_t first_w2d_size;
  const char* w2d_header;
};

// The doubles are written with all their digits, such as 209.99999999999997, because the checks
// compare them with EXPECT_EQ. The reader must therefore parse each descriptor number to exactly
// the same double. The last row shows that a sheet's resource may start with an older header than
// W2D.
const CorpusCase kCorpus[] = {
    {"aspose_for_layers_test_v0600.dwf", 600, 3, 1, "Drawing1-Model", "Drawing1-Layout2", "mm",
     209.99999999999997, 297, 0.021166666666666667, 7.5, 20, 1222, "(W2D V06.00)"},
    {"dwftk_content_v0620.dwf", 620, 1, 0, "Page Title", "Page Title", "in", 11, 8.5, 0.00015625,
     0, 0, 306011, "(W2D V06.00)"},
    {"dwftk_ird_addition_v0600.dwf", 600, 11, 1, "T-01 TITLE SHEET", "S-04 STRUCTURAL SECTIONS",
     "in", 36.000000961183559, 23.999999038816437, 0.0025000000000000001, 0.2281003861915408,
     0.70054136861966332, 56058, "(W2D V06.00)"},
    {"mapguide_basicsymbols_v0601.dwf", 601, 2, 0, "PushPin", "PushPin - Blue", "in", 1, 1,
     4.9999999999999998e-007, -0.57499999999999996, -0.25, 2002, "(W2D V06.01)"},
    {"mapguide_spaceship_v0600_w2d0042.dwf", 600, 1, 1, "Shuttle", "Shuttle", "in", 11, 8.5,
     0.00013419036244816896, -288158.04967056261, 0.45811583312086546, 6463, "(DWF V00.42)"},
};

TEST(DwfPackageCorpus, EveryPackageGivesItsSheetsPaperAndGraphics) {
  for (const CorpusCase& c : kCorpus) {
    SCOPED_TRACE(c.file);
    const std::string bytes = test::ReadFile(test::CorpusPath(c.file));
    EXPECT_TRUE(LooksLikeDwfPackage(bytes));
    const Package p = ReadDwfPackage(bytes, c.file);
    EXPECT_EQ(p.version, c.version);
    // ASSERT_EQ returns from the whole test, so a wrong sheet count ends the loop here and front()
    // and back() below never touch an empty vector.
    ASSERT_EQ(p.sheets.size(), c.sheets);
    EXPECT_EQ(p.skipped_sections, c.skipped);
    EXPECT_EQ(p.sheets.front().title, c.first_title);
    EXPECT_EQ(p.sheets.back().title, c.last_title);
    const PlotSheet& s = p.sheets.front();
    EXPECT_EQ(s.paper_units, c.units);
    EXPECT_EQ(s.paper_width, c.width);
    EXPECT_EQ(s.paper_height, c.height);
    EXPECT_EQ(s.paper_color, 0xFFFFFFu);
    // The 16 numbers form a 4x4 matrix stored column by column: 0 and 5 carry the same scale, 10
    // and 15 are 1, and 12 and 13 are the offsets.
    EXPECT_EQ(s.transform[0], c.scale);
    EXPECT_EQ(s.transform[5], c.scale);
    EXPECT_EQ(s.transform[10], 1);
    EXPECT_EQ(s.transform[12], c.offset_x);
    EXPECT_EQ(s.transform[13], c.offset_y);
    EXPECT_EQ(s.transform[15], 1);
    EXPECT_EQ(s.w2d.size(), c.first_w2d_size);
    // substr(0, 12) of a shorter resource gives the shorter string, so a truncated resource fails
    // the comparison instead of throwing.
    for (const PlotSheet& sheet : p.sheets) EXPECT_EQ(sheet.w2d.substr(0, 12), c.w2d_header);
  }
}

TEST(DwfPackageCorpus, SheetsComeInPlotOrderWithTheirOwnPaperAndTransform) {
  const Package ird = ReadDwfPackage(
      test::ReadFile(test::CorpusPath("dwftk_ird_addition_v0600.dwf")), "ird");
  const char* titles[] = {"T-01 TITLE SHEET",
                          "AS-01 ARCH SITE PLAN",
                          "A-01 MAIN AND SECOND FLOOR PLAN",
                          "A-02 ELEVATIONS",
                          "A-03 DOORS WINDOWS AND ROOMS",
                          "A-04 REFLECTED CEILING PLANS",
                          "A-05 SECTIONS AND DETAILS",
                          "S-01 FOUNDATION PLAN",
                          "S-02 STRUCTURAL SECTIONS AND DETAILS",
                          "S-03 FLOOR FRAMING PLAN AND SECTIONS",
                          "S-04 STRUCTURAL SECTIONS"};
  ASSERT_EQ(ird.sheets.size(), std::size(titles));
  // The titles must match in this order, not merely as a set.
  for (size_t i = 0; i < ird.sheets.size(); ++i) EXPECT_EQ(ird.sheets[i].title, titles[i]);
  // The W2D entries of sheets 2 to 5 as unzip -l lists them.
  EXPECT_EQ(ird.sheets[1].w2d.size(), 434140u);
  EXPECT_EQ(ird.sheets[2].w2d.size(), 276211u);
  EXPECT_EQ(ird.sheets[3].w2d.size(), 137593u);
  EXPECT_EQ(ird.sheets[4].w2d.size(), 105379u);

  // This package checks that later sheets keep their own values. Sheet 1 is 297 by
  // 209.99999999999997 with an x offset of -45454793.528166667, where the first sheet is
  // 209.99999999999997 by 297 with 7.5.
  const Package aspose = ReadDwfPackage(
      test::ReadFile(test::CorpusPath("aspose_for_layers_test_v0600.dwf")), "aspose");
  ASSERT_EQ(aspose.sheets.size(), 3u);
  EXPECT_EQ(aspose.sheets[1].paper_width, 297);  // the layouts are landscape, the model portrait
  EXPECT_EQ(aspose.sheets[1].paper_height, 209.99999999999997);
  EXPECT_EQ(aspose.sheets[1].transform[12], -45454793.528166667);
  EXPECT_EQ(aspose.sheets[1].w2d.size(), 1683u);
  EXPECT_EQ(aspose.sheets[2].w2d.size(), 1613u);
}

TEST(DwfPackageCorpus, GraphicsResourcesAreTheStoredStreamsByteForByte) {
  // The corpus holds two of the packages' W2D resources as files of their own.
  const struct {
    const char* package;
    const char* stream;
  } pairs[] = {{"mapguide_spaceship_v0600_w2d0042.dwf", "mapguide_spaceship_extracted_v0042_zlib.dwf"},
               {"dwftk_content_v0620.dwf", "dwftk_ocean_90_w2d0600_ascii.w2d"}};
  // The resource must equal the stored file byte for byte, so the reader hands back the entry as
  // unzipped and leaves the graphics undecoded.
  for (const auto& p : pairs) {
    SCOPED_TRACE(p.package);
    const Package package = ReadDwfPackage(test::ReadFile(test::CorpusPath(p.package)), p.package);
    ASSERT_EQ(package.sheets.size(), 1u);
    EXPECT_EQ(package.sheets[0].w2d, test::ReadFile(test::CorpusPath(p.stream)));
  }
}

TEST(DwfPackageCorpus, PackagesWithoutPlotSectionsGiveNoSheetsAndCountTheOthers) {
  // A package with no plot sections is read without error: the result has zero sheets and only
  // counts the sections it passed over.
  const Package p = ReadDwfPackage(
      test::ReadFile(test::CorpusPath("dwftk_3dpublish_emodel_v0620.dwf")), "3d");
  EXPECT_EQ(p.version, 620);
  EXPECT_TRUE(p.sheets.empty());
  EXPECT_EQ(p.skipped_sections, 3);  // two eModel sections and a Data section
}

TEST(DwfPackageCorpus, DocumentPropertiesFromTheManifestThenTheFirstPage) {
  // The manifest gives the comments; the rest are the first page's properties.
  const Package ship = ReadDwfPackage(
      test::ReadFile(test::CorpusPath("mapguide_spaceship_v0600_w2d0042.dwf")), "ship");
  EXPECT_EQ(ship.info.comments, "Testing Dwf writing API");
  EXPECT_EQ(ship.info.author, "Jeffrey Klug");
  EXPECT_EQ(ship.info.subject, "Shuttle");
  EXPECT_EQ(ship.info.copyright, "(c) 2002 Autodesk, Inc.");
  // When no source gives a property, its field is left empty rather than raising an error.
  EXPECT_EQ(ship.info.title, "");

  // Properties without a value do not count; a later one of the same name does.
  const Package aspose = ReadDwfPackage(
      test::ReadFile(test::CorpusPath("aspose_for_layers_test_v0600.dwf")), "aspose");
  EXPECT_EQ(aspose.info.author, "Alexandr");
  EXPECT_EQ(aspose.info.title, "Model");
  EXPECT_EQ(aspose.info.creator, "AutoCAD 2013 - English 2013 (19.0s (LMS Tech))");
  EXPECT_EQ(aspose.info.subject, "");
}

}  // namespace
}  // namespace vz::engine::dwf
