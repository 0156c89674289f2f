// DWF throughput: writing a plotted corpus drawing as a W2D stream in each encoding (and as a
// DWF 6 package), reading DWF files back, and importing them into a drawing; reported as
// bytes per second of DWF and as records per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/api/engine.h"
#include "engine/dwf/dwf_canvas.h"
#include "engine/dwf/dwf_import.h"
#include "engine/dwf/dwf_sheets.h"
#include "engine/host/drawing_impl.h"
#include "engine/model/structure.h"
#include "engine/render/plotter.h"

namespace {

namespace fs = std::filesystem;
using namespace vz::engine;

// The plotted sheets of up to 40 corpus drawings (built once).
const std::vector<dwf::SheetOut>& Sheets() {
  // The lambda runs once, on the first call. Files of 1 << 20 bytes (1 MiB) or more are left out.
  // The error_code form of the iterator constructor means a corpus folder that cannot be opened
  // gives an empty list instead of throwing.
  static const std::vector<dwf::SheetOut> sheets = [] {
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(VZ_SHARED_DIR "/corpus", ec))
      if (e.is_regular_file() && e.path().extension() == ".dxf" && e.file_size() < (1 << 20))
        files.push_back(e.path().string());
    // Directory order is unspecified, so sorting makes the first 40 usable drawings the same on
    // every run.
    std::sort(files.begin(), files.end());
    std::vector<dwf::SheetOut> out;
    auto host = CreateEngineHost();
    auto documents = host->GetApplication()->GetDocuments();
    for (const std::string& f : files) {
      // The limit counts sheets produced, not files tried, so more than 40 files may be opened
      // when some of them throw.
      if (out.size() == 40) break;
      // Any std::exception from opening or plotting a drawing drops that file without a message.
      try {
        auto drawing = documents->OpenDrawing(f, std::nullopt, std::nullopt);
        auto data = host::DataOfDatabase(drawing->GetDatabase());
        dwf::PageDescription page{"bench", "bench", "", "", "", "bench"};
        dwf::DwfCanvas canvas(page);
        // Only the first layout in tab order is plotted. The canvas records what the plotter
        // draws.
        render::PlotLayout(data->db, model::LayoutsInTabOrder(data->db).front()->handle, {}, canvas);
        // The canvas's records become one sheet named "Model" with the same page description.
        out.push_back(dwf::SheetOf("Model", canvas, page));
        // The drawing is closed without saving (false) once its sheet has been taken.
        drawing->CloseDrawing(false, std::nullopt);
      } catch (const std::exception&) {
      }
    }
    return out;
  }();
  return sheets;
}

void BM_Write(benchmark::State& state) {
  // range(0) is the encoding (0 binary, 1 compressed, 2 ASCII) and range(1) is the version (55 or
  // 600), as set by the ArgsProduct registration.
  auto encoding = static_cast<dwf::W2dEncoding>(state.range(0));
  int version = static_cast<int>(state.range(1));
  const auto& sheets = Sheets();
  size_t bytes = 0, records = 0, i = 0;
  for (auto _ : state) {
    // Sheets are taken round robin. With 40 sheets, iteration 40 writes sheet 0 again.
    const dwf::SheetOut& s = sheets[i++ % sheets.size()];
    // Each iteration writes a file holding one sheet, and the write is the only work timed.
    std::string file = dwf::WriteDwfFile({s}, encoding, version);
    benchmark::DoNotOptimize(file.data());
    bytes += file.size();
    // Records are counted from the sheet given to the writer, not from the bytes written.
    records += s.records.size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  // kIsRate divides the total by the elapsed time, which gives records per second.
  state.counters["records/s"] = benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
}

void BM_ReadAndImport(benchmark::State& state) {
  auto encoding = static_cast<dwf::W2dEncoding>(state.range(0));
  int version = static_cast<int>(state.range(1));
  // The third argument chooses between reading only (0) and reading then importing (1).
  bool import = state.range(2) != 0;
  std::vector<std::string> files;
  // The files are written before the timing loop, so only reading, and importing when enabled, is
  // measured.
  for (const auto& s : Sheets()) files.push_back(dwf::WriteDwfFile({s}, encoding, version));
  size_t bytes = 0, records = 0, i = 0;
  for (auto _ : state) {
    const std::string& f = files[i++ % files.size()];
    dwf::DwfContents c = dwf::ReadDwfFile(f, "bench.dwf");
    if (import) {
      // A new database for each import keeps entities from building up across iterations.
      model::Database db = model::NewDatabase();
      dwf::ImportSheets(c, db);
      benchmark::DoNotOptimize(db.entities.data());
    }
    bytes += f.size();
    // Records are counted from what the reader decoded, summed over every sheet in the file.
    for (const auto& s : c.sheets) records += s.stream.records.size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.counters["records/s"] = benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
}

// Corpus DWF files as they are (read only; the import adds model-space entities).
void BM_CorpusImport(benchmark::State& state) {
  std::vector<std::string> files;
  // The two files alternate from one iteration to the next.
  for (const char* name : {"dwftk_ird_addition_v0600.dwf", "dwftk_ocean_90_w2d0600_ascii.w2d"}) {
    std::ifstream in(fs::path(VZ_SHARED_DIR) / "corpus" / "dwf" / name, std::ios::binary);
    std::ostringstream s;
    // The whole file is copied in binary through the stream buffer before any timing.
    s << in.rdbuf();
    files.push_back(s.str());
  }
  size_t bytes = 0, i = 0;
  for (auto _ : state) {
    const std::string& f = files[i++ % files.size()];
    dwf::DwfContents c = dwf::ReadDwfFile(f, "corpus.dwf");
    model::Database db = model::NewDatabase();
    // This benchmark reports bytes only; it adds no record counter.
    dwf::ImportSheets(c, db);
    bytes += f.size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

}  // namespace

// Encodings: 0 binary, 1 compressed, 2 ASCII; versions 55 (a stream) and 600 (a package).
BENCHMARK(BM_Write)->ArgsProduct({{0, 1, 2}, {55, 600}})->Unit(benchmark::kMillisecond);
// This registers 12 runs: 3 encodings times 2 versions times import off or on.
BENCHMARK(BM_ReadAndImport)->ArgsProduct({{0, 1, 2}, {55, 600}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CorpusImport)->Unit(benchmark::kMillisecond);
