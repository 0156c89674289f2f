#include "convert/file_conversion.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "convert/conversion_run.h"
#include "convert/file_times.h"
#include "writers/output_writers.h"

namespace vz::convert {

void StartEngine(EngineSession& session, const engine::EngineHostFactory& factory,
                 const settings::TConversionSettings& settings, const engine::EngineLimits& limits,
                 std::function<bool()> cancel_check) {
  session.host = factory();
  if (!session.host) throw RunError("The drawing engine could not be started");
  session.host->SetNotifications({[] {}, [](int32_t) {}, [] {}, [] {}});
  session.application = session.host->GetApplication();
  session.application->SetLimits(limits);
  session.application->SetCancelCheck(std::move(cancel_check));
  if (!settings.SupportPaths.empty()) {
    session.application->GetPreferences()->GetFilePreferences()->SetSupportPath(
        settings::SupportPathText(settings.SupportPaths));
  }
}

namespace {

// The run's output folder concerns every file: when it cannot be made, the run ends. A folder
// below it (a kept source folder) concerns one file: its failure is that file's.
void CreateOutputFolder(const std::string& output_path, const std::string& output_dir,
                        const paths::PathStyle& style) {
  const std::string_view folder = style.FolderPart(output_path);
  // Without an output folder the output path is a bare name: say which folder is missing.
  if (folder.empty()) {
    throw RunError(std::string(kUnableToCreateDirectory) + " \"\" for " + output_path +
                   ": the Output Directory is empty; choose an output folder on the first page");
  }
  std::error_code error;
  if (!output_dir.empty()) {
    std::filesystem::create_directories(std::filesystem::path(output_dir), error);
    if (error || !std::filesystem::is_directory(std::filesystem::path(output_dir))) {
      throw RunError(std::string(kUnableToCreateDirectory) + " " + output_dir + ": " +
                     (error ? error.message() : std::string("a file of that name is in the way")));
    }
  }
  std::filesystem::create_directories(std::filesystem::path(folder), error);
  if (error) {
    throw std::runtime_error("cannot create the folder " + std::string(folder) + ": " +
                             error.message());
  }
}

std::shared_ptr<engine::Drawing> OpenDrawing(EngineSession& session, const std::string& source) {
  try {
    auto drawing = session.application->GetDocuments()->OpenDrawing(source, false, false);
    if (drawing) return drawing;
  } catch (const std::exception&) {
    // Falls back to the recovering load below, whose error is the one reported.
  }
  auto drawing = session.host->LoadDrawing(source, std::nullopt);
  if (!drawing) throw engine::EngineError(source + ": the engine opened no drawing");
  return drawing;
}

// Closes the drawing of a file that failed; a failure to close adds nothing to the first one.
void CloseQuietly(engine::Drawing& drawing) {
  try {
    drawing.CloseDrawing(false, std::nullopt);
  } catch (const std::exception&) {
  }
}

}  // namespace

FileOutcome ConvertFile(EngineSession& session, const settings::TConversionSettings& settings,
                        const std::string& source, const std::string& output_path,
                        const std::string& output_dir, const paths::PathStyle& style) {
  std::optional<std::time_t> source_time;
  if (settings.PreserveFileDate) source_time = ReadPackedModificationTime(source);

  FileOutcome outcome;
  FileStage stage = FileStage::kOpening;
  std::shared_ptr<engine::Drawing> drawing;
  try {
    stage = FileStage::kWriting;
    CreateOutputFolder(output_path, output_dir, style);
    stage = FileStage::kOpening;
    if (settings.InputFormat == 3) {
      drawing = session.application->GetDocuments()->NewDrawing(std::nullopt);
      if (!drawing) throw engine::EngineError(source + ": the engine made no drawing to import into");
      auto importer = session.application->CreateDwfImporter();
      importer->DwfImportSetup(drawing->GetDatabase(), source, 0, 1188.0, 480.0);
      importer->DwfImportRun();
    } else {
      drawing = OpenDrawing(session, source);
    }
    stage = FileStage::kWriting;
    writers::WriteOutput(*session.application, drawing, output_path, settings);
    // Read after the save: saving to an older release may leave out what it cannot hold.
    outcome.left_out = drawing->GetSkippedObjectCount();
    if (outcome.left_out > 0) outcome.left_out_cause = drawing->GetSkippedObjectCause();
    outcome.damage_note = drawing->GetDamageNote();
    // Drawn targets (DWF, PDF, images) of a layout that shows nothing say so.
    if (settings.TargetFormat >= settings::kDwfTarget) outcome.nothing_drawn = drawing->GetNothingDrawable();
  } catch (...) {
    if (drawing) CloseQuietly(*drawing);
    return OutcomeOfError(std::current_exception(), stage, settings.TargetFormat);
  }
  try {
    drawing->CloseDrawing(false, std::nullopt);
  } catch (...) {
    return OutcomeOfError(std::current_exception(), FileStage::kWriting, settings.TargetFormat);
  }

  if (source_time) SetModificationTime(output_path, *source_time);
  return outcome;
}

}  // namespace vz::convert
