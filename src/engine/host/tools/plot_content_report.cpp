// Tells for each drawing whose plotted (active) layout draws nothing why that is, as the
// plotting check script uses it to accept blank outputs: "FILE<TAB>REASON" per such drawing.
// Drawings with something drawable print nothing; drawings that cannot be opened print
// "FILE<TAB>cannot be opened: ...". Drawings read with damaged records left out say so.
//
//   plot_content_report FILE...
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "engine/host/drawing_impl.h"
#include "engine/render/plotter.h"

int main(int argc, char** argv) {
  using namespace vz::engine;
  auto settings = std::make_shared<host::EngineSettings>();
  for (int i = 1; i < argc; ++i) {
    std::string reason;
    try {
      std::shared_ptr<host::DrawingImpl> d;
      try {
        d = host::OpenDrawingFile(argv[i], false, settings);
      } catch (const std::exception&) {
        d = host::OpenDrawingFile(argv[i], true, settings);
      }
      const auto& db = d->database();
      reason = render::NothingToPlot(db, host::DataOfDatabase(d->GetDatabase())->active_layout);
      // Records the reader could not take may have held the drawing: that is told apart.
      if (!reason.empty() && d->GetSkippedObjectCount() > 0)
        reason = "the reader left " + std::to_string(d->GetSkippedObjectCount()) +
                 " damaged records out; what remained: " + reason;
    } catch (const std::exception& e) {
      reason = std::string("cannot be opened: ") + e.what();
    }
    if (!reason.empty()) std::printf("%s\t%s\n", argv[i], reason.c_str());
  }
  return 0;
}
