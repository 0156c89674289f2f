// Drawings of the corpus plotted to DWF in every version and encoding and imported back: the
// import gives back as many primitives of each kind as were written, within the same extents.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/api/engine.h"
#include "engine/dwf/dwf_canvas.h"
#include "engine/dwf/dwf_import.h"
#include "engine/dwf/dwf_sheets.h"
#include "engine/host/drawing_impl.h"
#include "engine/model/structure.h"
#include "engine/render/plotter.h"

namespace vz::engine::dwf {
namespace {

namespace fs = std::filesystem;

struct Bounds {
  // Starts inverted so the first Add sets every side; a Bounds that receives no points keeps x0
  // above x1.
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  // r widens the box by the same amount on every side. For example, point (10,5) with r=2 gives x
  // 8..12 and y 3..7.
  void Add(double x, double y, double r = 0) {
    x0 = std::min(x0, x - r);
    y0 = std::min(y0, y - r);
    x1 = std::max(x1, x + r);
    y1 = std::max(y1, y + r);
  }
};

// What the canvas wrote, in millimetres: points, and curves by centre and largest radius.
Bounds WrittenBounds(const std::vector<W2dRecord>& records) {
  Bounds b;
  for (const W2dRecord& r : records) {
    // View and plot-info records describe the page, not the drawn content, so they would widen the
    // box wrongly.
    if (r.op == W2dOp::kView || r.op == W2dOp::kPlotInfo) continue;
    // Curves are bounded by their larger radius, divided into millimetres the same way as the
    // points.
    double radius = std::max(r.radius, r.radius2) / kUnitsPerMm;
    for (LogicalPoint p : r.points) b.Add(p.x / kUnitsPerMm, p.y / kUnitsPerMm, radius);
  }
  return b;
}

// The imported entities' points, curves by centre and largest radius.
Bounds ImportedBounds(const model::Database& db) {
  Bounds b;
  for (const model::Object& e : db.entities) {
    if (e.type == "CIRCLE" || e.type == "ARC") {
      // Arcs are bounded as full circles, just as the written side bounds each curve by centre and
      // radius.
      b.Add(e.Real(10), e.Real(20), e.Real(40));
    } else if (e.type == "ELLIPSE") {
      // An ellipse is bounded by the length of its major-axis vector (codes 11 and 21).
      b.Add(e.Real(10), e.Real(20), std::hypot(e.Real(11), e.Real(21)));
    } else {
      // A hatch's first 10/20 pair is an elevation point, not boundary geometry, so it is skipped.
      bool skip_elevation = e.type == "HATCH";
      for (size_t i = 0; i + 1 < e.tags.size(); ++i) {
        // Only a code 10 directly followed by code 20 counts as a point.
        if (e.tags[i].code != 10 || e.tags[i + 1].code != 20) continue;
        if (skip_elevation) {
          skip_elevation = false;
          continue;
        }
        b.Add(e.tags[i].AsReal(), e.tags[i + 1].AsReal());
      }
    }
  }
  return b;
}

std::vector<std::string> CorpusDrawings(size_t wanted) {
  std::vector<std::string> all;
  fs::path root = fs::path(VZ_SHARED_DIR) / "corpus";
  if (!fs::exists(root)) return all;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file() && e.path().extension() == ".dxf") all.push_back(e.path().string());
  std::sort(all.begin(), all.end());
  // Every few files across the sorted list, so that several sources are covered.
  std::vector<std::string> out;
  // Aims for twice the wanted count, so drawings that fail to open or plot nothing still leave
  // enough. For example, 100 files and 20 wanted give a step of 2 and 50 picks; 30 files give
  // 30/40=0, clamped to 1.
  size_t step = std::max<size_t>(1, all.size() / (wanted * 2));
  for (size_t i = 0; i < all.size(); i += step) out.push_back(all[i]);
  return out;
}

TEST(DwfDrawingRoundTrip, EveryVersionAndEncodingImportsBackWhatWasWritten) {
  auto host = CreateEngineHost();
  auto documents = host->GetApplication()->GetDocuments();
  size_t drawings = 0;
  for (const std::string& path : CorpusDrawings(20)) {
    if (drawings == 20) break;
    std::shared_ptr<Drawing> drawing;
    try {
      drawing = documents->OpenDrawing(path, std::nullopt, std::nullopt);
    } catch (const std::exception&) {
      continue;  // drawings the strict open refuses are another test's business
    }
    auto data = host::DataOfDatabase(drawing->GetDatabase());
    // The first layout in tab order is taken as the model layout.
    uint64_t model_layout = model::LayoutsInTabOrder(data->db).front()->handle;
    render::PlotOptions o;
    o.page_width_mm = 420;
    o.page_height_mm = 297;
    PageDescription page{"author", "title", "subject  ", "comments", "", "test"};
    DwfCanvas canvas(page);
    render::PlotLayout(data->db, model_layout, o, canvas);
    const PrimitiveCounts& written = canvas.counts();
    // Drawings that plot none of the counted primitives are skipped and do not count toward the
    // twenty.
    if (written.polylines + written.polygons + written.texts + written.circles == 0) continue;
    ++drawings;
    Bounds want = WrittenBounds(canvas.records());
    // One sheet is built from the canvas and reused for all nine version and encoding pairs.
    SheetOut sheet = SheetOf("Model", canvas, page);
    for (int version : {42, 55, 600}) {
      for (W2dEncoding enc : {W2dEncoding::kBinary, W2dEncoding::kCompressed, W2dEncoding::kAscii}) {
        std::string what = path + " version " + std::to_string(version) + " encoding " +
                           std::to_string(static_cast<int>(enc));
        // Written to DWF bytes and read straight back, with no file on disk.
        DwfContents contents = ReadDwfFile(WriteDwfFile({sheet}, enc, version), what);
        ASSERT_EQ(contents.sheets.size(), 1u) << what;
        model::Database db = model::NewDatabase();
        ImportedCounts got = ImportSheets(contents, db);
        EXPECT_EQ(got.polylines, written.polylines) << what;
        EXPECT_EQ(got.polygons, written.polygons) << what;
        EXPECT_EQ(got.circles, written.circles) << what;
        EXPECT_EQ(got.arcs, written.arcs) << what;
        EXPECT_EQ(got.ellipses, written.ellipses) << what;
        EXPECT_EQ(got.texts, written.texts) << what;
        Bounds have = ImportedBounds(db);
        const double tolerance = 0.01;  // mm: logical units are 1/1000 mm
        EXPECT_NEAR(have.x0, want.x0, tolerance) << what;
        EXPECT_NEAR(have.y0, want.y0, tolerance) << what;
        EXPECT_NEAR(have.x1, want.x1, tolerance) << what;
        EXPECT_NEAR(have.y1, want.y1, tolerance) << what;
      }
    }
    // Closed without saving.
    drawing->CloseDrawing(false, std::nullopt);
  }
  if (drawings == 0)
    GTEST_FAIL() << "no DXF drawings in the corpus at " << VZ_SHARED_DIR << "/corpus";
  // Insists on the full twenty drawings, so a thin corpus fails visibly.
  EXPECT_EQ(drawings, 20u);
}

}  // namespace
}  // namespace vz::engine::dwf
