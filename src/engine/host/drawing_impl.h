// Drawings, their database and layouts as engine objects over the drawing database.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/api/engine.h"
#include "engine/model/database.h"

namespace vz::engine::host {

class DrawingImpl;
struct DrawingData;

// State of one host: preferences and the drawing made active last.
struct EngineSettings {
  std::string support_path;
  bool save_preview_thumbnail = false;
  std::weak_ptr<DrawingImpl> active;
  EngineLimits limits;
  std::function<bool()> cancel_check;
  // The drawing behind one of this host's database objects (nullptr for other objects). The
  // plot module asks the host rather than look at the object itself: it keeps its own copy
  // of the code and cannot tell the host's classes by their type.
  std::shared_ptr<DrawingData> (*drawing_of)(const std::shared_ptr<Database>& database) = nullptr;
};

struct DrawingData {
  model::Database db;
  std::string path;  // empty for a new drawing
  int skipped_records = 0;  // left out when read
  int save_dropped = 0;     // entities the last save could not keep in any form
  std::string damage;       // what a recovering read could not read, in words
  std::string skipped_cause;  // why those left out when read were left out
  bool closed = false;
  uint64_t active_layout = 0;  // handle of the LAYOUT object
};

class DrawingImpl final : public Drawing {
 public:
  DrawingImpl(std::shared_ptr<DrawingData> data, std::shared_ptr<EngineSettings> settings);

  std::shared_ptr<Database> GetDatabase() override;
  std::shared_ptr<ModelSpace> GetModelSpace() override;
  std::shared_ptr<Layout> GetActiveLayout() override;
  void SetActiveLayout(const std::shared_ptr<Layout>& layout) override;
  std::string GetDrawingName() override;
  void SaveDrawingAs(const std::string& path, std::optional<int32_t> save_as_type,
                     std::optional<int32_t> security) override;
  void CloseDrawing(std::optional<bool> save_changes,
                    std::optional<std::string> file_name) override;

  int32_t GetSkippedObjectCount() override {
    return data_->skipped_records + data_->save_dropped;
  }
  std::string GetSkippedObjectCause() override;
  std::string GetNothingDrawable() override;
  std::string GetDamageNote() override { return data_->damage; }
  bool IsClosed() const { return data_->closed; }
  const model::Database& database() const { return data_->db; }

 private:
  DrawingData& Open();
  void SaveDwg(DrawingData& d, model::Release release, const std::string& path);
  std::shared_ptr<DrawingData> data_;
  std::shared_ptr<EngineSettings> settings_;
};

// Reads a source file (a drawing, a DWF) within the limits: only a regular file, opened
// without blocking; LimitError above the input limit, EngineError for any other failure.
std::string ReadSourceFile(const std::string& path, const EngineLimits& limits);

// Opens a DXF or DWG drawing (strict, or recovering when `recover`); other files are errors.
// Only a regular file within settings.limits is read (LimitError above it).
std::shared_ptr<DrawingImpl> OpenDrawingFile(const std::string& path, bool recover,
                                             const std::shared_ptr<EngineSettings>& settings);
// The drawing behind a database object of this engine; nullptr for other objects.
std::shared_ptr<DrawingData> DataOfDatabase(const std::shared_ptr<Database>& database);

std::shared_ptr<DrawingImpl> NewDrawing(const std::shared_ptr<EngineSettings>& settings);

}  // namespace vz::engine::host
