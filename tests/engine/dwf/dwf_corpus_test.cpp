// The DWF files of the shared corpus: each is read with counts checked against counts made
// another way (opcodes counted in the readable file with grep), and the damaged and not-DWF
// ones fail with a clear error. The import through the engine object fills a drawing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/api/engine.h"
#include "engine/dwf/dwf_error.h"
#include "engine/dwf/dwf_import.h"
#include "engine/dwf/dwf_sheets.h"
#include "engine/host/drawing_impl.h"
#include "engine/model/structure.h"

namespace vz::engine::dwf {
namespace {

namespace fs = std::filesystem;

// Root of the DWF part of the shared corpus; VZ_SHARED_DIR is supplied by the build, so the tests
// read files from disk rather than from embedded data.
fs::path Dir() { return fs::path(VZ_SHARED_DIR) / "corpus" / "dwf"; }

// Reads the whole file as raw bytes. A missing file gives an empty string here, not an exception,
// so whatever error follows comes from the reader under test.
std::string Bytes(const std::string& name) {
  std::ifstream in(Dir() / name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Tallies records by opcode. Callers index the returned map with [], so an opcode that never
// occurs reads as 0 instead of failing a lookup.
std::map<W2dOp, int> Count(const W2dStream& s) {
  std::map<W2dOp, int> n;
  for (const W2dRecord& r : s.records) ++n[r.op];
  return n;
}

class DwfCorpus : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fails each test at once when the corpus is absent, instead of letting every read see empty
    // bytes and report a confusing reader error.
    if (!fs::exists(Dir())) GTEST_FAIL() << "corpus folder missing: " << Dir();
  }
};

// grep -c '^ *L ', '^ *P ', '(Color ', '(LineWeight', '(Contour' (less the one inside the
// Viewport), lines holding only F / f, in the readable ocean stream.
void ExpectOceanCounts(const W2dStream& s) {
  auto n = Count(s);
  EXPECT_EQ(n[W2dOp::kLine], 5280);
  EXPECT_EQ(n[W2dOp::kPolyline], 1697);
  EXPECT_EQ(n[W2dOp::kColorRgba], 213);
  EXPECT_EQ(n[W2dOp::kLineWeight], 553);
  // Contour sets, fill-on and fill-off records all count 357: each filled contour in this stream
  // is bracketed by one fill-on and one fill-off.
  EXPECT_EQ(n[W2dOp::kContourSet], 357);
  EXPECT_EQ(n[W2dOp::kFillOn], 357);
  EXPECT_EQ(n[W2dOp::kFillOff], 357);
  // ended means the reader reached the stream's end opcode; a reader that lost its place stops
  // short and leaves this false.
  EXPECT_TRUE(s.ended);
}

// The same ocean stream is read bare and wrapped in a package. The version reported is the
// container's (600 for the bare stream, 620 for the package), while the opcode counts must match
// exactly.
TEST_F(DwfCorpus, ReadableW2dStreamBareAndInsideAPackage) {
  DwfContents bare = ReadDwfFile(Bytes("dwftk_ocean_90_w2d0600_ascii.w2d"), "ocean.w2d");
  ASSERT_EQ(bare.sheets.size(), 1u);
  EXPECT_EQ(bare.version, 600);
  ExpectOceanCounts(bare.sheets[0].stream);
  DwfContents package = ReadDwfFile(Bytes("dwftk_content_v0620.dwf"), "content.dwf");
  EXPECT_EQ(package.version, 620);
  ASSERT_EQ(package.sheets.size(), 1u);
  ExpectOceanCounts(package.sheets[0].stream);
  ASSERT_TRUE(package.sheets[0].transform.has_value());
}

// An eleven-sheet binary package. Requiring every sheet to reach its end catches a reader that
// drifts out of step partway through one sheet and then stops early.
TEST_F(DwfCorpus, BinaryPackageSheetsReadToTheirEnd) {
  DwfContents c = ReadDwfFile(Bytes("dwftk_ird_addition_v0600.dwf"), "ird.dwf");
  ASSERT_EQ(c.sheets.size(), 11u);
  size_t texts = 0, polylines = 0;
  for (const SheetIn& s : c.sheets) {
    EXPECT_TRUE(s.stream.ended) << s.name;
    auto n = Count(s.stream);
    texts += static_cast<size_t>(n[W2dOp::kText]);
    polylines += static_cast<size_t>(n[W2dOp::kPolyline]);
    EXPECT_GT(n[W2dOp::kPolyline] + n[W2dOp::kLine], 0) << s.name;
    EXPECT_TRUE(s.paper_mm.has_value()) << s.name;
  }
  EXPECT_GT(texts, 0u);
  EXPECT_GT(polylines, 0u);
}

// The 4.2 stream compressed against the earlier zlib dictionary, alone and inside its package.
// Its zlib checksum matched (else the read fails).
TEST_F(DwfCorpus, StreamsCompressedAgainstTheEarlierDictionaryRead) {
  for (const char* file : {"mapguide_spaceship_extracted_v0042_zlib.dwf",
                           "mapguide_spaceship_v0600_w2d0042.dwf"}) {
    SCOPED_TRACE(file);
    DwfContents c = ReadDwfFile(Bytes(file), file);
    ASSERT_EQ(c.sheets.size(), 1u);
    const W2dStream& s = c.sheets[0].stream;
    EXPECT_TRUE(s.ended);
    EXPECT_EQ(s.version, 42);
    std::vector<std::string> metadata, layers;
    for (const W2dRecord& r : s.records) {
      if (r.op == W2dOp::kMetadata) metadata.push_back(r.name + "=" + r.text);
      // Layer records with empty text are left out, so only named layers are compared, in the
      // order the stream names them.
      if (r.op == W2dOp::kLayer && !r.text.empty()) layers.push_back(r.text);
    }
    EXPECT_EQ(metadata, (std::vector<std::string>{
                            "Author=grafm",
                            "Creator=Genuine AutoCAD 2000i (U.1.74) - Autodesk(R)  Design Your "
                            "World (tm)"}));
    EXPECT_EQ(layers, (std::vector<std::string>{"YELLOW", "CYAN", "GREEN", "RED", "BLUE",
                                                "WHITE", "MAGENTA"}));
    auto n = Count(s);
    EXPECT_GT(n[W2dOp::kLine] + n[W2dOp::kPolyline], 300);
    EXPECT_GT(n[W2dOp::kCircleArc], 50);
  }
}

// Binary sheets draw inside the view they declare. A byte read wrongly (from a dictionary, or
// an operand that moves the current point taken as one that does not) shifts every later
// relative coordinate or radius, and shapes land far outside.
TEST_F(DwfCorpus, BinarySheetsDrawInsideTheirViews) {
  for (const char* file : {"mapguide_spaceship_extracted_v0042_zlib.dwf",
                           "mapguide_spaceship_v0600_w2d0042.dwf", "dwftk_ird_addition_v0600.dwf"}) {
    DwfContents c = ReadDwfFile(Bytes(file), file);
    for (const SheetIn& sheet : c.sheets) {
      SCOPED_TRACE(std::string(file) + " " + sheet.name);
      const W2dRecord* view = nullptr;
      for (const W2dRecord& r : sheet.stream.records)
        if (r.op == W2dOp::kView) view = &r;
      ASSERT_NE(view, nullptr);
      ASSERT_EQ(view->points.size(), 2u);
      const LogicalPoint lo = view->points[0], hi = view->points[1];
      // The slack is 5% of the view's width and is used on both axes. For example, a view from x 0
      // to 20000 allows points from -1000 to 21000.
      const int64_t margin = (hi.x - lo.x) / 20;
      size_t outside = 0, drawn = 0;
      for (const W2dRecord& r : sheet.stream.records) {
        for (const LogicalPoint& p : r.points) {
          ++drawn;
          outside += p.x < lo.x - margin || p.x > hi.x + margin || p.y < lo.y - margin ||
                     p.y > hi.y + margin;
        }
        // A radius wider than the whole view also counts as outside. The cast assumes hi.x is
        // above lo.x, which the view's two points give.
        outside += r.radius > static_cast<uint32_t>(hi.x - lo.x);
      }
      EXPECT_GT(drawn, 0u);
      EXPECT_EQ(outside, 0u);
    }
  }
}

TEST_F(DwfCorpus, LayersOfMixedStreamsKeepTheirNames) {
  DwfContents c = ReadDwfFile(Bytes("aspose_for_layers_test_v0600.dwf"), "layers.dwf");
  ASSERT_EQ(c.sheets.size(), 3u);
  model::Database db = model::NewDatabase();
  // ImportSheets writes into a fresh database; the check below finds the layer by the name the
  // mixed stream gave it.
  ImportSheets(c, db);
  const model::Table* layers = db.FindTable("LAYER");
  ASSERT_NE(layers, nullptr);
  EXPECT_NE(const_cast<model::Table*>(layers)->Find("LayerA"), nullptr);
}

TEST_F(DwfCorpus, EachPackageSheetBecomesAPaperLayoutWithItsGraphics) {
  DwfContents c = ReadDwfFile(Bytes("aspose_for_layers_test_v0600.dwf"), "layers.dwf");
  model::Database db = model::NewDatabase();
  ImportSheets(c, db);
  size_t in_sheets = 0;
  for (const SheetIn& sheet : c.sheets) {
    model::Object* layout = nullptr;
    for (model::Object* l : model::LayoutsInTabOrder(db))
      if (l->FindIn(1, "AcDbLayout")->text == sheet.name) layout = l;
    ASSERT_NE(layout, nullptr) << sheet.name;
    // The layout's block holds the sheet's drawn records: one entity per polyline or circle.
    size_t drawn = 0;
    for (const W2dRecord& r : sheet.stream.records)
      drawn += r.op == W2dOp::kPolyline || r.op == W2dOp::kCircleArc || r.op == W2dOp::kCircle;
    const model::Table* records = db.FindTable("BLOCK_RECORD");
    const model::Block* block = nullptr;
    for (const model::Object& rec : records->entries)
      if (model::ParseHandle(rec.Text(340)) == layout->handle) block = db.FindBlock(rec.Text(2));
    ASSERT_NE(block, nullptr) << sheet.name;
    EXPECT_EQ(block->entities.size(), drawn) << sheet.name;
    in_sheets += drawn;
  }
  // Model space holds exactly the sum over sheets, so no sheet is imported twice into model space
  // or left out of it.
  EXPECT_EQ(db.entities.size(), in_sheets) << "model space holds every sheet once";
}

TEST_F(DwfCorpus, PackagesWithoutPlotsAndOtherFilesGiveClearErrors) {
  // A 3D-only package is not an error: it yields no sheets and reports the sections it skipped.
  DwfContents three_d = ReadDwfFile(Bytes("dwftk_3dpublish_emodel_v0620.dwf"), "3d.dwf");
  EXPECT_TRUE(three_d.sheets.empty());
  EXPECT_GT(three_d.skipped_sections, 0);
  struct Case {
    const char* file;
    const char* message;
  };
  // The damaged file is expected to name itself in the message; the other two must say what kind
  // of file they seem to be.
  const Case cases[] = {
      {"mapguide_corrupted_v0600.dwf", "mapguide_corrupted_v0600.dwf"},
      {"aspose_line_misnamed_dxf.dwf", "looks like a DXF"},
      {"aspose_tyrannosaurus.dwfx", "DWFx"},
  };
  for (const Case& c : cases) {
    try {
      ReadDwfFile(Bytes(c.file), c.file);
      // Reached only when the read did not throw.
      ADD_FAILURE() << c.file << " read without error";
    } catch (const EngineError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST_F(DwfCorpus, TheImportObjectFillsTheDrawingAndLeavesItUnchangedOnError) {
  auto host = CreateEngineHost();
  auto app = host->GetApplication();
  auto drawing = app->GetDocuments()->NewDrawing(std::nullopt);
  auto importer = app->CreateDwfImporter();
  // Import through the public API object into a new drawing; the database is then inspected
  // through the host data behind it.
  importer->DwfImportSetup(drawing->GetDatabase(), (Dir() / "mapguide_basicsymbols_v0601.dwf").string(), 0,
                           1188.0, 480.0);
  importer->DwfImportRun();
  auto data = host::DataOfDatabase(drawing->GetDatabase());
  size_t imported = data->db.entities.size();
  EXPECT_GT(imported, 0u);

  auto bad = app->CreateDwfImporter();
  bad->DwfImportSetup(drawing->GetDatabase(), (Dir() / "aspose_line_misnamed_dxf.dwf").string(), 0,
                      1188.0, 480.0);
  // A failing run must leave the drawing as it was: the entity count stays at what the first
  // import produced.
  EXPECT_THROW(bad->DwfImportRun(), EngineError);
  EXPECT_EQ(data->db.entities.size(), imported);
  // Setup itself refuses this path and arguments at once, before any run is attempted.
  EXPECT_THROW(bad->DwfImportSetup(drawing->GetDatabase(), "x.dwf", 1, 1188.0, 480.0), EngineError);
}

}  // namespace
}  // namespace vz::engine::dwf
