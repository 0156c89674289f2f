// The DWF import object: reads a DWF file (4.2, 5.5, a bare W2D stream, or a 6.x package)
// into the drawing behind the target database. See DwfImportSetup in engine/api/engine.h for
// what its values mean.
#pragma once

#include <memory>
#include <string>

#include "engine/api/engine.h"
#include "engine/host/drawing_impl.h"

namespace vz::engine::host {

class DwfImporterImpl final : public DwfImporter {
 public:
  explicit DwfImporterImpl(std::shared_ptr<EngineSettings> settings) : settings_(std::move(settings)) {}

  void DwfImportSetup(const std::shared_ptr<Database>& target, const std::string& path,
                      int32_t mode, double paper_width, double paper_height) override;
  void DwfImportRun() override;

 private:
  std::shared_ptr<EngineSettings> settings_;
  std::shared_ptr<Database> target_;
  std::string path_;
  double paper_width_ = 0, paper_height_ = 0;
  bool ready_ = false;
};

}  // namespace vz::engine::host
