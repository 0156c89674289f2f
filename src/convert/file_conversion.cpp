#include "convert/file_conversion.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "convert/conversion_run.h"
#include "convert/file_times.h"
#include "writers/output_writers.h"
#include "writers/save_as_versions.h"

namespace vz::convert {

void StartEngine(EngineSession& session, const engine::EngineHostFactory& factory,
                 const app::TConversionSettings& settings) {
  session.host = factory();
  if (!session.host) throw RunError("The drawing engine could not be started");
  session.host->SetNotifications({[] {}, [](int32_t) {}, [] {}, [] {}});
  session.application = session.host->GetApplication();
  if (!settings.SupportPaths.empty()) {
    session.application->GetPreferences()->GetFilePreferences()->SetSupportPath(
        app::SupportPathText(settings.SupportPaths));
  }
}

namespace {

void CreateOutputFolder(const std::string& output_path, const paths::PathStyle& style) {
  const std::string_view folder = style.FolderPart(output_path);
  // Without an output folder the output path is a bare name: say which folder is missing.
  if (folder.empty()) {
    throw RunError(std::string(kUnableToCreateDirectory) + " \"\" for " + output_path +
                   ": the Output Directory is empty; choose an output folder on the first page");
  }
  // A folder that cannot be made is not reported here: the writer then fails for this file.
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(folder), ignored);
}

std::shared_ptr<engine::Drawing> OpenDrawing(EngineSession& session, const std::string& source) {
  try {
    auto drawing = session.application->GetDocuments()->OpenDrawing(source, false, false);
    if (drawing) return drawing;
  } catch (const std::exception&) {
    // Falls back to the recovering load below.
  }
  try {
    return session.host->LoadDrawing(source, std::nullopt);
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::shared_ptr<engine::Drawing> ImportDwf(EngineSession& session, const std::string& source) {
  auto documents = session.application->GetDocuments();
  auto drawing = documents->NewDrawing(std::nullopt);
  if (!drawing) throw RunError(source + ": the engine made no drawing to import into");
  auto importer = session.application->CreateDwfImporter();
  auto database = drawing->GetDatabase();
  importer->DwfImportSetup(database, source, 0, 1188.0, 480.0);
  importer->DwfImportRun();
  return drawing;
}

}  // namespace

FileNotes ConvertFile(EngineSession& session, const app::TConversionSettings& settings,
                 const std::string& source, const std::string& output_path,
                 const paths::PathStyle& style, std::string& file_error) {
  file_error.clear();
  CreateOutputFolder(output_path, style);

  std::optional<std::time_t> source_time;
  if (settings.PreserveFileDate) source_time = ReadPackedModificationTime(source);

  std::shared_ptr<engine::Drawing> drawing;
  if (settings.InputFormat == 3) {
    drawing = ImportDwf(session, source);
  } else {
    drawing = OpenDrawing(session, source);
    if (!drawing) file_error = kProblemWithFileOpening;
  }

  FileNotes notes;
  if (drawing) {
    writers::WriteOutput(*session.application, drawing, output_path, settings, file_error);
    // Read after the save: saving to an older release may leave out what it cannot hold.
    notes.left_out = drawing->GetSkippedObjectCount();
    // Drawn targets (DWF, PDF, images) of a layout that shows nothing say so.
    if (file_error.empty() && settings.TargetFormat >= 2)
      notes.nothing_drawn = drawing->GetNothingDrawable();
    notes.damage_note = drawing->GetDamageNote();
    drawing->CloseDrawing(false, std::nullopt);
  }

  if (file_error.empty() && source_time) SetModificationTime(output_path, *source_time);
  return notes;
}

}  // namespace vz::convert
