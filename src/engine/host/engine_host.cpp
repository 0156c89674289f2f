// The real engine host. It keeps the application's preferences; reading and writing of
// drawings are added format by format, and whatever is not there yet is an engine error
// naming the file and what is missing, never an output that only looks right.
#include <memory>
#include <string>

#include "engine/api/engine.h"

namespace vz::engine {
namespace {

[[noreturn]] void NotAvailable(const std::string& path, const std::string& what) {
  throw EngineError(path + ": " + what + " is not available in this engine build");
}

class FilePreferencesImpl final : public FilePreferences {
 public:
  void SetSupportPath(const std::string& paths) override { support_path_ = paths; }
  std::string support_path_;
};

class OpenSavePreferencesImpl final : public OpenSavePreferences {
 public:
  void SetSavePreviewThumbnail(bool with_preview) override { preview_ = with_preview; }
  bool preview_ = false;
};

class PreferencesImpl final : public Preferences {
 public:
  std::shared_ptr<FilePreferences> GetFilePreferences() override { return files_; }
  std::shared_ptr<OpenSavePreferences> GetOpenSavePreferences() override { return open_save_; }

 private:
  std::shared_ptr<FilePreferencesImpl> files_ = std::make_shared<FilePreferencesImpl>();
  std::shared_ptr<OpenSavePreferencesImpl> open_save_ =
      std::make_shared<OpenSavePreferencesImpl>();
};

class DocumentsImpl final : public Documents {
 public:
  std::shared_ptr<Drawing> OpenDrawing(const std::string& path, std::optional<bool>,
                                       std::optional<bool>) override {
    NotAvailable(path, "reading drawings");
  }
  std::shared_ptr<Drawing> NewDrawing(std::optional<std::string>) override {
    NotAvailable("(new drawing)", "creating drawings");
  }
};

class ApplicationImpl final : public Application {
 public:
  std::shared_ptr<Documents> GetDocuments() override { return documents_; }
  std::shared_ptr<Drawing> GetActiveDrawing() override {
    throw EngineError("no drawing is open");
  }
  std::string GetApplicationFullName() override { return "VuzuZavarid drawing engine"; }
  std::shared_ptr<Preferences> GetPreferences() override { return preferences_; }
  std::shared_ptr<EngineObject> CreateInterfaceObject(const std::string& prog_id) override {
    throw EngineError("unknown object class \"" + prog_id + "\"");
  }
  void ZoomExtents() override { throw EngineError("no drawing is open"); }
  std::shared_ptr<DwfImporter> CreateDwfImporter() override {
    NotAvailable("(DWF importer)", "DWF import");
  }
  std::shared_ptr<DwfExport> CreateDwfExport() override {
    NotAvailable("(DWF export)", "DWF export");
  }
  std::shared_ptr<PdfExport> CreatePdfExport() override {
    NotAvailable("(PDF export)", "PDF export");
  }
  std::shared_ptr<BmpOut> CreateBmpOut() override { NotAvailable("(bitmap)", "bitmap output"); }

 private:
  std::shared_ptr<DocumentsImpl> documents_ = std::make_shared<DocumentsImpl>();
  std::shared_ptr<PreferencesImpl> preferences_ = std::make_shared<PreferencesImpl>();
};

class EngineHostImpl final : public EngineHost {
 public:
  void SetNotifications(HostNotifications notifications) override {
    notifications_ = std::move(notifications);
  }
  std::shared_ptr<Application> GetApplication() override { return application_; }
  std::shared_ptr<Drawing> LoadDrawing(const std::string& path, std::optional<bool>) override {
    NotAvailable(path, "reading drawings");
  }

 private:
  HostNotifications notifications_;
  std::shared_ptr<ApplicationImpl> application_ = std::make_shared<ApplicationImpl>();
};

}  // namespace

std::unique_ptr<EngineHost> CreateEngineHost() { return std::make_unique<EngineHostImpl>(); }

}  // namespace vz::engine
