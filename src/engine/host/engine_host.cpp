// The real engine host: one application with its preferences and documents per host. Hosts
// share no mutable state, so several may run at once on different threads.
#include <algorithm>
#include <memory>
#include <string>

#include "engine/api/engine.h"
#include "engine/host/drawing_impl.h"
#include "engine/host/plot_module.h"
#include "engine/host/true_color.h"

namespace vz::engine {
namespace {

// Writes into the host's shared settings, so the support path reaches every object made from them,
// including later plots.
class FilePreferencesImpl final : public FilePreferences {
 public:
  void SetSupportPath(const std::string& paths) override { settings_->support_path = paths; }
  explicit FilePreferencesImpl(std::shared_ptr<host::EngineSettings> s) : settings_(std::move(s)) {}

 private:
  std::shared_ptr<host::EngineSettings> settings_;
};

class OpenSavePreferencesImpl final : public OpenSavePreferences {
 public:
  explicit OpenSavePreferencesImpl(std::shared_ptr<host::EngineSettings> s)
      : settings_(std::move(s)) {}
  void SetSavePreviewThumbnail(bool with_preview) override {
    settings_->save_preview_thumbnail = with_preview;
  }

 private:
  std::shared_ptr<host::EngineSettings> settings_;
};

class PreferencesImpl final : public Preferences {
 public:
  // Both preference objects share the same settings as the application and its documents.
  explicit PreferencesImpl(const std::shared_ptr<host::EngineSettings>& s)
      : files_(std::make_shared<FilePreferencesImpl>(s)),
        open_save_(std::make_shared<OpenSavePreferencesImpl>(s)) {}
  std::shared_ptr<FilePreferences> GetFilePreferences() override { return files_; }
  std::shared_ptr<OpenSavePreferences> GetOpenSavePreferences() override { return open_save_; }

 private:
  std::shared_ptr<FilePreferencesImpl> files_;
  std::shared_ptr<OpenSavePreferencesImpl> open_save_;
};

class DocumentsImpl final : public Documents {
 public:
  explicit DocumentsImpl(std::shared_ptr<host::EngineSettings> s) : settings_(std::move(s)) {}
  // The two optional flags are ignored; the file is always read strictly, never in recovering
  // mode.
  std::shared_ptr<Drawing> OpenDrawing(const std::string& path, std::optional<bool>,
                                       std::optional<bool>) override {
    return host::OpenDrawingFile(path, false, settings_);
  }
  // A non-empty template path opens that file as the new drawing; an absent or empty one makes an
  // empty drawing.
  std::shared_ptr<Drawing> NewDrawing(std::optional<std::string> template_path) override {
    if (template_path && !template_path->empty())
      return host::OpenDrawingFile(*template_path, false, settings_);
    return host::NewDrawing(settings_);
  }

 private:
  std::shared_ptr<host::EngineSettings> settings_;
};

class ApplicationImpl final : public Application {
 public:
  // settings_ is declared before documents_ and preferences_, so it exists when their constructors
  // copy it.
  ApplicationImpl()
      : settings_(std::make_shared<host::EngineSettings>()),
        documents_(std::make_shared<DocumentsImpl>(settings_)),
        preferences_(std::make_shared<PreferencesImpl>(settings_)) {
    // Objects from the plot module find a database's drawing only through this hook; without it
    // DwfImportSetup rejects every target.
    settings_->drawing_of = &host::DataOfDatabase;
  }

  std::shared_ptr<Documents> GetDocuments() override { return documents_; }
  // The active drawing is held weakly, so an expired or closed drawing both report that no drawing
  // is open.
  std::shared_ptr<Drawing> GetActiveDrawing() override {
    auto d = settings_->active.lock();
    if (!d || d->IsClosed()) throw EngineError("no drawing is open");
    return d;
  }
  std::string GetApplicationFullName() override { return "VuzuZavarid drawing engine"; }
  std::shared_ptr<Preferences> GetPreferences() override { return preferences_; }
  // Only the true-colour class can be created; any other name throws.
  std::shared_ptr<EngineObject> CreateInterfaceObject(const std::string& prog_id) override {
    if (prog_id == kTrueColorProgId)
      return std::make_shared<host::ColorImpl>();
    throw EngineError("unknown object class \"" + prog_id + "\"");
  }
  void ZoomExtents() override {
    host::ThePlotModule().ZoomToExtents(*host::DataOfDatabase(GetActiveDrawing()->GetDatabase()),
                                        *settings_);
  }
  // Each export and import object gets this host's shared settings, so later limit or support-path
  // changes still reach it.
  std::shared_ptr<DwfImporter> CreateDwfImporter() override {
    return host::ThePlotModule().CreateDwfImporter(settings_);
  }
  std::shared_ptr<DwfExport> CreateDwfExport() override {
    return host::ThePlotModule().CreateDwfExport(settings_);
  }
  std::shared_ptr<PdfExport> CreatePdfExport() override {
    return host::ThePlotModule().CreatePdfExport(settings_);
  }
  std::shared_ptr<BmpOut> CreateBmpOut() override {
    return host::ThePlotModule().CreateBmpOut(settings_);
  }

  void SetLimits(const EngineLimits& limits) override { settings_->limits = limits; }
  void SetCancelCheck(std::function<bool()> check) override {
    settings_->cancel_check = std::move(check);
  }

  // Unlike Documents::OpenDrawing, this reads in recovering mode.
  std::shared_ptr<Drawing> Load(const std::string& path) {
    return host::OpenDrawingFile(path, true, settings_);
  }

 private:
  std::shared_ptr<host::EngineSettings> settings_;
  std::shared_ptr<DocumentsImpl> documents_;
  std::shared_ptr<PreferencesImpl> preferences_;
};

class EngineHostImpl final : public EngineHost {
 public:
  void SetNotifications(HostNotifications notifications) override {
    notifications_ = std::move(notifications);
  }
  std::shared_ptr<Application> GetApplication() override { return application_; }
  // The optional flag is ignored; loading always recovers.
  std::shared_ptr<Drawing> LoadDrawing(const std::string& path, std::optional<bool>) override {
    return application_->Load(path);
  }

 private:
  HostNotifications notifications_;
  std::shared_ptr<ApplicationImpl> application_ = std::make_shared<ApplicationImpl>();
};

}  // namespace

// Each call builds a new host with its own settings, documents and preferences.
std::unique_ptr<EngineHost> CreateEngineHost() { return std::make_unique<EngineHostImpl>(); }

}  // namespace vz::engine
