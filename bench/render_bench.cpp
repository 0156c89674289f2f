// Plotting speed of the engine: corpus DXF drawings to PDF and to an 800 x 600 bitmap, one
// file per iteration (open, plot, write), reported as files per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/api/engine.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> CorpusDrawings() {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(VZ_SHARED_DIR "/corpus", ec)) {
    std::string ext = e.path().extension().string();
    // Lowercasing lets ".DXF" and ".Dxf" match as well. Files of 1 MiB or more are skipped.
    std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
    if (e.is_regular_file() && ext == ".dxf" && e.file_size() < (1 << 20))
      out.push_back(e.path().string());
  }
  // Sorting gives the same round-robin order on every run.
  std::sort(out.begin(), out.end());
  return out;
}

template <bool kPdf>
void BM_PlotCorpus(benchmark::State& state) {
  static const std::vector<std::string> files = CorpusDrawings();
  // With no files, the modulo below would divide by zero, so the run stops here with an error.
  if (files.empty()) {
    state.SkipWithError("no corpus drawings");
    return;
  }
  // The host and application are created outside the loop and are not timed.
  auto host = vz::engine::CreateEngineHost();
  auto app = host->GetApplication();
  // One output path in the temp folder is overwritten on each iteration and removed at the end.
  const std::string out = (fs::temp_directory_path() / (kPdf ? "vz_bench.pdf" : "vz_bench.bmp")).string();
  size_t i = 0, done = 0;
  for (auto _ : state) {
    // Each iteration opens, plots and writes one file, round robin over the corpus.
    const std::string& f = files[i++ % files.size()];
    try {
      auto d = app->GetDocuments()->OpenDrawing(f, std::nullopt, std::nullopt);
      auto layout = d->GetActiveLayout();
      layout->SetCenterPlot(true);
      layout->SetStandardScale(0);
      layout->SetPlotType(1);
      if (kPdf) {
        auto pdf = app->CreatePdfExport();
        pdf->AddPdfLayout(layout->GetLayoutName());
        // The drawing's database is exported with only the active layout added.
        pdf->ExportPdf(d->GetDatabase(), out, 15);
      } else {
        auto bmp = app->CreateBmpOut();
        bmp->SetImageWidth(800);
        bmp->SetImageHeight(600);
        bmp->RenderBitmap(d->GetDatabase(), out);
      }
      d->CloseDrawing(false, std::nullopt);
      // Only files that complete are counted. A refused file still takes its iteration time.
      ++done;
    } catch (const vz::engine::EngineError&) {
      // Drawings the reader refuses are part of the corpus; they cost their open attempt.
    }
  }
  // kIsRate divides by the elapsed time, which gives successful files per second.
  state.counters["files_per_s"] = benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate);
  fs::remove(out);
}

BENCHMARK_TEMPLATE(BM_PlotCorpus, true)->Name("DxfToPdf")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_PlotCorpus, false)->Name("DxfToBmp800x600")->Unit(benchmark::kMillisecond);

}  // namespace
