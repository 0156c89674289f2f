// The drawing engine's object surface: every object and operation that the conversion run
// and the writers call. Implemented by the real engine (engine/host) and by the scriptable
// fake engine of the tests.
//
// Conventions: texts are UTF-8; an optional argument is std::optional (nullopt = omitted);
// objects handed out are shared, as the engine may hand the same object to several callers;
// a failing operation throws EngineError carrying the engine's message.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/api/engine_error.h"
#include "engine/api/engine_limits.h"

namespace vz::engine {

using TextList = std::vector<std::string>;

// Root of every engine object, so that CreateInterfaceObject can hand out an object whose
// interface the caller then asks for (dynamic_pointer_cast).
class EngineObject {
 public:
  virtual ~EngineObject() = default;
};

// Programmatic name of the true-colour object that CreateInterfaceObject makes.
inline constexpr std::string_view kTrueColorProgId = "VuzuZavarid.TrueColor";

// True colour object made by CreateInterfaceObject(kTrueColorProgId).
class Color : public EngineObject {
 public:
  virtual void SetRGB(int32_t red, int32_t green, int32_t blue) = 0;
};

// A layout (model or paper) with the plot settings kept in it.
class Layout : public EngineObject {
 public:
  virtual std::string GetLayoutName() = 0;
  virtual void RefreshPlotDeviceInfo() = 0;
  virtual TextList GetPlotDeviceNames() = 0;
  virtual TextList GetMediaNames() = 0;
  virtual void SetPlotDevice(const std::string& device) = 0;
  virtual void SetMediaName(const std::string& media) = 0;
  virtual void SetCenterPlot(bool centered) = 0;
  virtual void SetStandardScale(int32_t scale) = 0;
  virtual void SetPlotType(int32_t plot_type) = 0;
  virtual void SetPlotWithPlotStyles(bool with_styles) = 0;
};

class Layouts : public EngineObject {
 public:
  virtual int32_t GetLayoutCount() = 0;
  virtual std::shared_ptr<Layout> GetLayoutItem(int32_t index) = 0;
};

class Database : public EngineObject {
 public:
  virtual std::shared_ptr<Layouts> GetLayouts() = 0;
};

class ModelSpace : public EngineObject {
 public:
  virtual std::shared_ptr<Layout> GetSpaceLayout() = 0;
};

class Drawing : public EngineObject {
 public:
  virtual std::shared_ptr<Database> GetDatabase() = 0;
  virtual std::shared_ptr<ModelSpace> GetModelSpace() = 0;
  virtual std::shared_ptr<Layout> GetActiveLayout() = 0;
  virtual void SetActiveLayout(const std::shared_ptr<Layout>& layout) = 0;
  virtual std::string GetDrawingName() = 0;
  // save_as_type is one of the codes of the release table (engine/api/save_as_codes.h).
  virtual void SaveDrawingAs(const std::string& path, std::optional<int32_t> save_as_type,
                             std::optional<int32_t> security = std::nullopt) = 0;
  virtual void CloseDrawing(std::optional<bool> save_changes,
                            std::optional<std::string> file_name) = 0;
  // Objects left out: damaged ones a recovering open (EngineHost::LoadDrawing) skipped,
  // kinds the engine cannot read yet, and entities a save to an older release could not
  // keep in any form (counted when saved); 0 when the drawing is complete.
  virtual int32_t GetSkippedObjectCount() { return 0; }
  // Why those objects were left out, e.g. "damaged" or "of kinds not readable yet".
  virtual std::string GetSkippedObjectCause() { return "damaged or not readable yet"; }
  // Why the active layout, plotted, shows nothing (no entities, all on hidden layers, only
  // kinds that cannot be drawn); empty when it draws something.
  virtual std::string GetNothingDrawable() { return {}; }
  // What a recovering open could not read, in words ("the file ends early"); empty when the
  // file was read whole. Records lost with such data are not in the count above.
  virtual std::string GetDamageNote() { return {}; }
};

class Documents : public EngineObject {
 public:
  // Strict open: any damage in the file is an error.
  virtual std::shared_ptr<Drawing> OpenDrawing(const std::string& path,
                                               std::optional<bool> read_only,
                                               std::optional<bool> exclusive) = 0;
  virtual std::shared_ptr<Drawing> NewDrawing(std::optional<std::string> template_path) = 0;
};

class FilePreferences : public EngineObject {
 public:
  // Folders separated by ";" (each followed by one), searched for fonts and references.
  virtual void SetSupportPath(const std::string& paths) = 0;
};

class OpenSavePreferences : public EngineObject {
 public:
  virtual void SetSavePreviewThumbnail(bool with_preview) = 0;
};

class Preferences : public EngineObject {
 public:
  virtual std::shared_ptr<FilePreferences> GetFilePreferences() = 0;
  virtual std::shared_ptr<OpenSavePreferences> GetOpenSavePreferences() = 0;
};

class DwfImporter : public EngineObject {
 public:
  // What the values mean in this engine: mode 0 draws every sheet of the file into model space
  // in paper millimetres, the first sheet's lower left corner at the origin and each further
  // sheet (a 6.x package's plot sections, in order) beside the one before; each sheet of a
  // package also becomes a paper layout of its own, named after it, on its paper. Layers,
  // colours and lineweights come along. Other modes are an error. paper_width x paper_height (mm) is
  // the paper a sheet is fitted onto when the file says neither its paper nor how its units
  // map to paper (a bare W2D stream): the run passes 1188 x 480, a wide roll-sized sheet.
  // DwfImportRun reads the file; a damaged file, or one that is not DWF, is an error and
  // leaves the drawing unchanged.
  virtual void DwfImportSetup(const std::shared_ptr<Database>& target, const std::string& path,
                              int32_t mode, double paper_width, double paper_height) = 0;
  virtual void DwfImportRun() = 0;
};

class DwfPage : public EngineObject {
 public:
  virtual void SetPageAuthor(const std::string& text) = 0;
  virtual void SetPageTitle(const std::string& text) = 0;
  virtual void SetPageSubject(const std::string& text) = 0;
  virtual void SetPageComments(const std::string& text) = 0;
  virtual void SetPageCopyright(const std::string& text) = 0;
};

class DwfExport : public EngineObject {
 public:
  virtual void SetDwfOptionA(int32_t value) = 0;
  virtual void SetDwfOptionB(int32_t value) = 0;
  virtual void SetDwfBackground(const std::shared_ptr<Color>& color) = 0;
  virtual int32_t AddDwfPage(const std::string& layout_name) = 0;
  virtual std::shared_ptr<DwfPage> GetDwfPage(int32_t index) = 0;
  virtual void ExportDwf(const std::shared_ptr<Database>& database, const std::string& path,
                         int32_t format_code, int32_t version_code) = 0;
};

class PdfExport : public EngineObject {
 public:
  virtual int32_t AddPdfLayout(const std::string& layout_name) = 0;
  virtual void SetPdfTextA(const std::string& text) = 0;
  virtual void SetPdfTextB(const std::string& text) = 0;
  virtual void SetPdfOptionA(int32_t value) = 0;
  virtual void SetPdfOptionB(int32_t value) = 0;
  virtual void SetPdfOptionC(int32_t value) = 0;
  virtual void SetPdfOptionD(int32_t value) = 0;
  virtual void SetPdfOptionE(int32_t value) = 0;
  virtual void ExportPdf(const std::shared_ptr<Database>& database, const std::string& path,
                         int32_t flags) = 0;
};

class BmpOut : public EngineObject {
 public:
  virtual void SetImageWidth(int32_t width) = 0;
  virtual void SetImageHeight(int32_t height) = 0;
  virtual void SetBitsPerPixel(int32_t bits) = 0;
  virtual void RenderBitmap(const std::shared_ptr<Database>& database,
                            const std::string& path) = 0;
  // The same bitmap as the bytes of the BMP file RenderBitmap would write, kept in memory:
  // a conversion to another image format reads it from there instead of from a file.
  virtual std::vector<uint8_t> RenderBitmapToMemory(const std::shared_ptr<Database>& database) = 0;
};

class Application : public EngineObject {
 public:
  virtual std::shared_ptr<Documents> GetDocuments() = 0;
  virtual std::shared_ptr<Drawing> GetActiveDrawing() = 0;
  virtual std::string GetApplicationFullName() = 0;
  virtual std::shared_ptr<Preferences> GetPreferences() = 0;
  // Makes an object by its programmatic name; the caller asks it for the interface it needs.
  virtual std::shared_ptr<EngineObject> CreateInterfaceObject(const std::string& prog_id) = 0;
  virtual void ZoomExtents() = 0;

  // Creators of the per-file export and import objects. They hang off the application rather
  // than being global so that every host (one per thread) is independent of the others.
  virtual std::shared_ptr<DwfImporter> CreateDwfImporter() = 0;
  virtual std::shared_ptr<DwfExport> CreateDwfExport() = 0;
  virtual std::shared_ptr<PdfExport> CreatePdfExport() = 0;
  virtual std::shared_ptr<BmpOut> CreateBmpOut() = 0;

  // Beyond the operations above: the limits files are read and drawn with, and a check that
  // is called now and then while a layout is drawn; when it returns true the drawing stops
  // with CancelledError (an empty check never stops it).
  virtual void SetLimits(const EngineLimits& limits) = 0;
  virtual void SetCancelCheck(std::function<bool()> check) = 0;
};

// Progress notifications of the host; the run binds handlers that do nothing.
struct HostNotifications {
  std::function<void()> OnStep;
  std::function<void(int32_t)> OnSetLimit;
  std::function<void()> OnStart;
  std::function<void()> OnStop;
};

class EngineHost {
 public:
  virtual ~EngineHost() = default;
  virtual void SetNotifications(HostNotifications notifications) = 0;
  virtual std::shared_ptr<Application> GetApplication() = 0;
  // Recovering open: damaged objects are skipped and the rest is kept.
  virtual std::shared_ptr<Drawing> LoadDrawing(const std::string& path,
                                               std::optional<bool> password_prompt) = 0;
};

// Makes one engine host. Hosts share nothing, so each thread may own one.
using EngineHostFactory = std::function<std::unique_ptr<EngineHost>()>;

// The real engine.
std::unique_ptr<EngineHost> CreateEngineHost();

}  // namespace vz::engine
