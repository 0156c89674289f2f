// The engine opens DWG files (known by their bytes, whatever the name) and saves them as DXF
// that reads back to the same model.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/dwg/dwg_database.h"
#include "dwg_files.h"
#include "engine/api/engine.h"
#include "engine/dxf/dxf_reader.h"
#include "engine/model/downgrade.h"
#include "engine/dwg/tools/model_summary.h"

namespace vz::engine::dwg {
namespace {

namespace fs = std::filesystem;

TEST(DwgHostTest, OpenedDwgSavesAsDxfWithTheSameModel) {
  fs::path dir = fs::temp_directory_path() / ("vz_dwg_host_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (const char* rel :
       {"libredwg/dwg/sample_2000.dwg", "libredwg/dwg/sample_2018.dwg",
        "acadsharp-samples/dwg/sample_AC1021.dwg", "libredwg/dwg/2018/Leader.dwg"}) {
    SCOPED_TRACE(rel);
    // A misleading extension: the file is taken for what its first bytes say.
    fs::path copy = dir / "drawing.dxf";
    fs::copy_file(test::CorpusDir() + rel, copy, fs::copy_options::overwrite_existing);
    auto bytes = test::ReadFile(copy.string());
    DwgReadResult direct = ReadDwgDatabase(bytes, rel, false);

    auto app = CreateEngineHost()->GetApplication();
    auto d = app->GetDocuments()->OpenDrawing(copy.string(), std::nullopt, std::nullopt);
    auto layouts = d->GetDatabase()->GetLayouts();
    ASSERT_GE(layouts->GetLayoutCount(), 2);
    EXPECT_EQ(layouts->GetLayoutItem(0)->GetLayoutName(), "Model");

    std::string out = (dir / "out.dxf").string();
    d->SaveDrawingAs(out, 13);  // DXF 2000
    auto back = dxf::ReadDxf(dxf::ReadFileBytes(out), out, {});
    const int skipped = d->GetSkippedObjectCount();
    d->CloseDrawing(false, std::nullopt);
    // Entities kept as data have no DXF form; kinds newer than DXF 2000 become their older
    // forms or are left out: the output holds what the saved drawing holds.
    model::Database saved = direct.database;
    const model::DowngradeReport report = model::Downgrade(saved, model::Release::R2000);
    EXPECT_EQ(Differences(Summarize(back.database), Summarize(saved, false)), "");
    // The drawing reports as left out what was damaged or unread, every entity the release
    // could not hold and every entity kept only as data (it has no DXF form).
    auto entity_count = [](const model::Database& db) {
      size_t n = db.entities.size();
      for (const auto& b : db.blocks) n += b.entities.size();
      return static_cast<int>(n);
    };
    EXPECT_EQ(skipped, direct.damaged + direct.undecoded + report.dropped +
                           entity_count(saved) - entity_count(back.database));
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vz::engine::dwg
