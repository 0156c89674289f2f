#include "support/fake_engine.h"

#include <fstream>
#include <optional>

#include "convert/fpu_control.h"
#include "engine/image/bmp_writer.h"

namespace vz::test {

using namespace vz::engine;

// Renders a test pattern: palette depths cycle through a palette of distinct colours, the
// other depths get a gradient in red and green with blue from both coordinates.
image::Bitmap TestPattern(int32_t width, int32_t height, int32_t bits) {
  image::Bitmap bitmap;
  bitmap.width = width;
  bitmap.height = height;
  bitmap.bits_per_pixel = bits;
  bitmap.x_pixels_per_metre = kFakeBitmapPixelsPerMetre;
  bitmap.y_pixels_per_metre = kFakeBitmapPixelsPerMetre;
  const size_t w = static_cast<size_t>(width);
  const size_t h = static_cast<size_t>(height);
  // Palette depths store one palette index per pixel, one byte each, and return early; every other
  // depth falls through to three bytes per pixel.
  if (bitmap.HasPalette()) {
    // A palette holds 2^bits entries, so 4 bits gives 16 and 8 bits gives 256.
    const size_t colors = size_t{1} << bits;
    for (size_t i = 0; i < colors; ++i) {
      // Red rises and green falls evenly across the palette, and blue steps by 37 and wraps at
      // 256. With 16 colours, entry 1 is red 17, green 238, blue 37, so neighbouring entries stay
      // distinct.
      bitmap.palette.push_back({static_cast<uint8_t>(i * 255 / (colors - 1)),
                                static_cast<uint8_t>(255 - i * 255 / (colors - 1)),
                                static_cast<uint8_t>(i * 37)});
    }
    bitmap.pixels.resize(w * h);
    for (size_t y = 0; y < h; ++y) {
      for (size_t x = 0; x < w; ++x) {
        // The index (x + y) modulo the palette size makes diagonal stripes that use every entry
        // once the image is large enough.
        bitmap.pixels[y * w + x] = static_cast<uint8_t>((x + y) % colors);
      }
    }
    return bitmap;
  }
  // 16 and 32 bit depths also get three bytes per pixel here; the bitmap's bit depth is only
  // carried along to the encoder.
  bitmap.pixels.resize(w * h * 3);
  for (size_t y = 0; y < h; ++y) {
    for (size_t x = 0; x < w; ++x) {
      uint8_t* p = &bitmap.pixels[(y * w + x) * 3];
      // Red runs from 0 at the left edge to 255 at the right edge; for w = 3 it gives 0, 127, 255.
      // The w > 1 test avoids dividing by zero for one-pixel-wide images.
      p[0] = static_cast<uint8_t>(w > 1 ? x * 255 / (w - 1) : 0);
      p[1] = static_cast<uint8_t>(h > 1 ? y * 255 / (h - 1) : 0);
      // The cast wraps blue modulo 256, so (x + y) = 64 gives 0 again.
      p[2] = static_cast<uint8_t>((x + y) * 4);
    }
  }
  return bitmap;
}

namespace {

// Formats optional arguments for call records, where "-" marks an argument that was left out and
// differs from any given value.
std::string Opt(const std::optional<bool>& value) {
  return value ? (*value ? "true" : "false") : "-";
}
std::string Opt(const std::optional<int32_t>& value) {
  return value ? std::to_string(*value) : "-";
}
std::string Opt(const std::optional<std::string>& value) { return value ? *value : "-"; }
std::string Bool(bool value) { return value ? "true" : "false"; }
// Trims the six fixed decimals that to_string prints. For example, 297.5 gives "297.500000" and
// then "297.5", and 210 gives "210." and then "210".
std::string Num(double value) {
  std::string text = std::to_string(value);
  text.erase(text.find_last_not_of('0') + 1);
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

using Fake = std::shared_ptr<FakeEngine>;

// Returned for every interface object request; it only records the colour it is given.
class FakeColor final : public Color {
 public:
  explicit FakeColor(Fake e) : e_(std::move(e)) {}
  void SetRGB(int32_t r, int32_t g, int32_t b) override {
    e_->Call("SetRGB(" + std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b) +
             ")");
  }

 private:
  Fake e_;
};

// Reports each call to the engine. The device list comes from the engine, the media list is fixed,
// and the name is set at construction.
class FakeLayout final : public Layout {
 public:
  FakeLayout(Fake e, std::string name) : e_(std::move(e)), name_(std::move(name)) {}
  std::string GetLayoutName() override {
    e_->Call("GetLayoutName");
    return name_;
  }
  void RefreshPlotDeviceInfo() override { e_->Call("RefreshPlotDeviceInfo"); }
  TextList GetPlotDeviceNames() override {
    e_->Call("GetPlotDeviceNames");
    return e_->DeviceNames();
  }
  TextList GetMediaNames() override {
    e_->Call("GetMediaNames");
    return {"ISO_A4_(297.00_x_210.00_MM)"};
  }
  void SetPlotDevice(const std::string& device) override {
    e_->Call("SetPlotDevice(" + device + ")");
  }
  void SetMediaName(const std::string& media) override { e_->Call("SetMediaName(" + media + ")"); }
  void SetCenterPlot(bool centered) override { e_->Call("SetCenterPlot(" + Bool(centered) + ")"); }
  void SetStandardScale(int32_t scale) override {
    e_->Call("SetStandardScale(" + std::to_string(scale) + ")");
  }
  void SetPlotType(int32_t type) override { e_->Call("SetPlotType(" + std::to_string(type) + ")"); }
  void SetPlotWithPlotStyles(bool value) override {
    e_->Call("SetPlotWithPlotStyles(" + Bool(value) + ")");
  }
  // Not part of the interface; FakeDrawing reads it to learn which layout was made active.
  const std::string& name() const { return name_; }

 private:
  Fake e_;
  std::string name_;
};

class FakeLayouts final : public Layouts {
 public:
  explicit FakeLayouts(Fake e) : e_(std::move(e)) {}
  // The count comes from the engine, so tests control how many layouts a drawing appears to have.
  int32_t GetLayoutCount() override {
    e_->Call("GetLayoutCount");
    return e_->LayoutCount();
  }
  std::shared_ptr<Layout> GetLayoutItem(int32_t index) override {
    e_->Call("GetLayoutItem(" + std::to_string(index) + ")");
    // The call is recorded before the range check, so a matching failure rule throws first and an
    // index of -1 is still recorded.
    if (index < 0 || index >= e_->LayoutCount()) throw EngineError("layout index out of range");
    // Index 0 is always "Model" and index n is "Layout" followed by n, e.g. "Layout2".
    return std::make_shared<FakeLayout>(e_, index == 0 ? "Model" : "Layout" + std::to_string(index));
  }

 private:
  Fake e_;
};

class FakeDatabase final : public Database {
 public:
  explicit FakeDatabase(Fake e) : e_(std::move(e)) {}
  std::shared_ptr<Layouts> GetLayouts() override {
    e_->Call("GetLayouts");
    return std::make_shared<FakeLayouts>(e_);
  }

 private:
  Fake e_;
};

class FakeModelSpace final : public ModelSpace {
 public:
  explicit FakeModelSpace(Fake e) : e_(std::move(e)) {}
  std::shared_ptr<Layout> GetSpaceLayout() override {
    e_->Call("GetSpaceLayout");
    return std::make_shared<FakeLayout>(e_, "Model");
  }

 private:
  Fake e_;
};

// Counts itself as open on construction and uncounts on the first close or on destruction,
// whichever comes first.
class FakeDrawing final : public Drawing {
 public:
  FakeDrawing(Fake e, std::string name) : e_(std::move(e)), name_(std::move(name)) {
    e_->AdjustDrawings(+1);
  }
  ~FakeDrawing() override {
    // Only a drawing that was never closed is uncounted here, so close followed by destruction
    // lowers the count once.
    if (open_) e_->AdjustDrawings(-1);
  }
  std::shared_ptr<Database> GetDatabase() override {
    e_->Call("GetDatabase");
    return std::make_shared<FakeDatabase>(e_);
  }
  std::shared_ptr<ModelSpace> GetModelSpace() override {
    e_->Call("GetModelSpace");
    return std::make_shared<FakeModelSpace>(e_);
  }
  std::shared_ptr<Layout> GetActiveLayout() override {
    e_->Call("GetActiveLayout");
    return std::make_shared<FakeLayout>(e_, active_);
  }
  void SetActiveLayout(const std::shared_ptr<Layout>& layout) override {
    auto* fake = dynamic_cast<FakeLayout*>(layout.get());
    // A layout that is not a FakeLayout is recorded as "?".
    active_ = fake ? fake->name() : "?";
    e_->Call("SetActiveLayout(" + active_ + ")");
  }
  std::string GetDrawingName() override {
    e_->Call("GetDrawingName");
    return name_;
  }
  void SaveDrawingAs(const std::string& path, std::optional<int32_t> type,
                     std::optional<int32_t> security) override {
    e_->Call("SaveDrawingAs(" + path + "," + Opt(type) + "," + Opt(security) + ")");
    // Writes a short text file at the path so tests can check that a save happened and which type
    // was requested.
    WriteEngineOutput(path, "saved " + name_ + " as " + Opt(type));
  }
  int32_t GetSkippedObjectCount() override {
    e_->Call("GetSkippedObjectCount");
    return e_->ObjectsLeftOut();
  }
  std::string GetSkippedObjectCause() override {
    e_->Call("GetSkippedObjectCause");
    return e_->LeftOutCause();
  }
  void CloseDrawing(std::optional<bool> save, std::optional<std::string> name) override {
    e_->Call("CloseDrawing(" + Opt(save) + "," + Opt(name) + ")");
    // A second CloseDrawing is still recorded but does not lower the open count again.
    if (open_) e_->AdjustDrawings(-1);
    open_ = false;
  }

 private:
  Fake e_;
  std::string name_;
  // New drawings report "Layout1" as active until SetActiveLayout changes it.
  std::string active_ = "Layout1";
  bool open_ = true;
};

class FakeDocuments final : public Documents {
 public:
  explicit FakeDocuments(Fake e) : e_(std::move(e)) {}
  std::shared_ptr<Drawing> OpenDrawing(const std::string& path, std::optional<bool> read_only,
                                       std::optional<bool> exclusive) override {
    e_->Call("OpenDrawing(" + path + "," + Opt(read_only) + "," + Opt(exclusive) + ")");
    // An opened drawing is named after the path it was opened from; new and active drawings get
    // fixed names.
    return std::make_shared<FakeDrawing>(e_, path);
  }
  std::shared_ptr<Drawing> NewDrawing(std::optional<std::string> template_path) override {
    e_->Call("NewDrawing(" + Opt(template_path) + ")");
    return std::make_shared<FakeDrawing>(e_, "Drawing1.dwg");
  }

 private:
  Fake e_;
};

class FakeFilePreferences final : public FilePreferences {
 public:
  explicit FakeFilePreferences(Fake e) : e_(std::move(e)) {}
  void SetSupportPath(const std::string& paths) override {
    e_->Call("SetSupportPath(" + paths + ")");
  }

 private:
  Fake e_;
};

class FakeOpenSavePreferences final : public OpenSavePreferences {
 public:
  explicit FakeOpenSavePreferences(Fake e) : e_(std::move(e)) {}
  void SetSavePreviewThumbnail(bool value) override {
    e_->Call("SetSavePreviewThumbnail(" + Bool(value) + ")");
  }

 private:
  Fake e_;
};

class FakePreferences final : public Preferences {
 public:
  explicit FakePreferences(Fake e) : e_(std::move(e)) {}
  std::shared_ptr<FilePreferences> GetFilePreferences() override {
    e_->Call("GetFilePreferences");
    return std::make_shared<FakeFilePreferences>(e_);
  }
  std::shared_ptr<OpenSavePreferences> GetOpenSavePreferences() override {
    e_->Call("GetOpenSavePreferences");
    return std::make_shared<FakeOpenSavePreferences>(e_);
  }

 private:
  Fake e_;
};

class FakeDwfImporter final : public DwfImporter {
 public:
  explicit FakeDwfImporter(Fake e) : e_(std::move(e)) {}
  void DwfImportSetup(const std::shared_ptr<Database>& database, const std::string& path,
                      int32_t mode, double width, double height) override {
    // Only whether a database was passed is recorded, not which one.
    e_->Call(std::string("DwfImportSetup(") + (database ? "db" : "null") + "," + path + "," +
             std::to_string(mode) + "," + Num(width) + "," + Num(height) + ")");
  }
  void DwfImportRun() override { e_->Call("DwfImportRun"); }

 private:
  Fake e_;
};

class FakeDwfPage final : public DwfPage {
 public:
  explicit FakeDwfPage(Fake e) : e_(std::move(e)) {}
  void SetPageAuthor(const std::string& t) override { e_->Call("SetPageAuthor(" + t + ")"); }
  void SetPageTitle(const std::string& t) override { e_->Call("SetPageTitle(" + t + ")"); }
  void SetPageSubject(const std::string& t) override { e_->Call("SetPageSubject(" + t + ")"); }
  void SetPageComments(const std::string& t) override { e_->Call("SetPageComments(" + t + ")"); }
  void SetPageCopyright(const std::string& t) override {
    e_->Call("SetPageCopyright(" + t + ")");
  }

 private:
  Fake e_;
};

class FakeDwfExport final : public DwfExport {
 public:
  explicit FakeDwfExport(Fake e) : e_(std::move(e)) {}
  void SetDwfOptionA(int32_t v) override { e_->Call("SetDwfOptionA(" + std::to_string(v) + ")"); }
  void SetDwfOptionB(int32_t v) override { e_->Call("SetDwfOptionB(" + std::to_string(v) + ")"); }
  void SetDwfBackground(const std::shared_ptr<Color>& color) override {
    e_->Call(std::string("SetDwfBackground(") + (color ? "color" : "null") + ")");
  }
  int32_t AddDwfPage(const std::string& name) override {
    e_->Call("AddDwfPage(" + name + ")");
    // Every added page reports index 0.
    return 0;
  }
  std::shared_ptr<DwfPage> GetDwfPage(int32_t index) override {
    e_->Call("GetDwfPage(" + std::to_string(index) + ")");
    return std::make_shared<FakeDwfPage>(e_);
  }
  void ExportDwf(const std::shared_ptr<Database>&, const std::string& path, int32_t format,
                 int32_t version) override {
    e_->Call("ExportDwf(" + path + "," + std::to_string(format) + "," + std::to_string(version) +
             ")");
    // The output file holds just the text "dwf", enough to show that an export ran.
    WriteEngineOutput(path, "dwf");
  }

 private:
  Fake e_;
};

class FakePdfExport final : public PdfExport {
 public:
  explicit FakePdfExport(Fake e) : e_(std::move(e)) {}
  int32_t AddPdfLayout(const std::string& name) override {
    e_->Call("AddPdfLayout(" + name + ")");
    return 0;
  }
  void SetPdfTextA(const std::string& t) override { e_->Call("SetPdfTextA(" + t + ")"); }
  void SetPdfTextB(const std::string& t) override { e_->Call("SetPdfTextB(" + t + ")"); }
  void SetPdfOptionA(int32_t v) override { e_->Call("SetPdfOptionA(" + std::to_string(v) + ")"); }
  void SetPdfOptionB(int32_t v) override { e_->Call("SetPdfOptionB(" + std::to_string(v) + ")"); }
  void SetPdfOptionC(int32_t v) override { e_->Call("SetPdfOptionC(" + std::to_string(v) + ")"); }
  void SetPdfOptionD(int32_t v) override { e_->Call("SetPdfOptionD(" + std::to_string(v) + ")"); }
  void SetPdfOptionE(int32_t v) override { e_->Call("SetPdfOptionE(" + std::to_string(v) + ")"); }
  void ExportPdf(const std::shared_ptr<Database>&, const std::string& path,
                 int32_t flags) override {
    e_->Call("ExportPdf(" + path + "," + std::to_string(flags) + ")");
    // The fake PDF is only a short marker string, not a valid document.
    WriteEngineOutput(path, "%PDF-fake");
  }

 private:
  Fake e_;
};

// Keeps size and depth from its setters and checks them when rendering, not when they are set.
class FakeBmpOut final : public BmpOut {
 public:
  explicit FakeBmpOut(Fake e) : e_(std::move(e)) {}
  void SetImageWidth(int32_t v) override {
    e_->Call("SetImageWidth(" + std::to_string(v) + ")");
    width_ = v;
  }
  void SetImageHeight(int32_t v) override {
    e_->Call("SetImageHeight(" + std::to_string(v) + ")");
    height_ = v;
  }
  void SetBitsPerPixel(int32_t v) override {
    e_->Call("SetBitsPerPixel(" + std::to_string(v) + ")");
    // The call is recorded before validation; an invalid depth throws and leaves the previous
    // depth in place.
    if (v != 4 && v != 8 && v != 16 && v != 24 && v != 32) {
      throw EngineError("bits per pixel " + std::to_string(v) + " is not 4, 8, 16, 24 or 32");
    }
    bits_ = v;
  }
  void RenderBitmap(const std::shared_ptr<Database>&, const std::string& path) override {
    e_->Call("RenderBitmap(" + path + ")");
    // Width and height start at 0, so rendering before both setters have been called throws.
    if (width_ <= 0 || height_ <= 0) {
      throw EngineError("image size " + std::to_string(width_) + " x " +
                        std::to_string(height_) + " is not positive");
    }
    // Damaged mode writes only the two-byte BMP signature, which gives a truncated file for tests
    // of readers.
    if (e_->BitmapDamaged()) {
      WriteEngineOutput(path, "BM");
      return;
    }
    try {
      image::WriteBmpFile(TestPattern(width_, height_, bits_), path);
    } catch (const std::exception& error) {
      // Writer and encoder errors are rethrown as EngineError, so callers see the same error type
      // as for other engine failures.
      throw EngineError(error.what());
    }
  }
  std::vector<uint8_t> RenderBitmapToMemory(const std::shared_ptr<Database>&) override {
    e_->Call("RenderBitmapToMemory");
    if (width_ <= 0 || height_ <= 0) {
      throw EngineError("image size " + std::to_string(width_) + " x " +
                        std::to_string(height_) + " is not positive");
    }
    // Damaged mode returns just the signature bytes instead of a full encoding.
    if (e_->BitmapDamaged()) return {'B', 'M'};
    try {
      return image::EncodeBmp(TestPattern(width_, height_, bits_));
    } catch (const std::exception& error) {
      throw EngineError(error.what());
    }
  }

 private:
  Fake e_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  // Used when SetBitsPerPixel is never called.
  int32_t bits_ = kFakeBitmapDefaultBits;
};

class FakeApplication final : public Application {
 public:
  explicit FakeApplication(Fake e) : e_(std::move(e)) {}
  // Records its own destruction so tests can check teardown order.
  ~FakeApplication() override { e_->Call("~Application"); }
  std::shared_ptr<Documents> GetDocuments() override {
    e_->Call("GetDocuments");
    return std::make_shared<FakeDocuments>(e_);
  }
  std::shared_ptr<Drawing> GetActiveDrawing() override {
    e_->Call("GetActiveDrawing");
    return std::make_shared<FakeDrawing>(e_, "active.dwg");
  }
  std::string GetApplicationFullName() override {
    e_->Call("GetApplicationFullName");
    return "Fake Engine";
  }
  std::shared_ptr<Preferences> GetPreferences() override {
    e_->Call("GetPreferences");
    return std::make_shared<FakePreferences>(e_);
  }
  std::shared_ptr<EngineObject> CreateInterfaceObject(const std::string& prog_id) override {
    e_->Call("CreateInterfaceObject(" + prog_id + ")");
    // Whatever prog_id is given, the result is a FakeColor.
    return std::make_shared<FakeColor>(e_);
  }
  void ZoomExtents() override { e_->Call("ZoomExtents"); }
  // Limits and the cancel check go through engine methods that both record the call and store the
  // value for later use.
  void SetLimits(const EngineLimits& limits) override { e_->SetLimitsCalled(limits); }
  void SetCancelCheck(std::function<bool()> check) override {
    e_->SetCancelCheckCalled(std::move(check));
  }
  std::shared_ptr<DwfImporter> CreateDwfImporter() override {
    e_->Call("CreateDwfImporter");
    return std::make_shared<FakeDwfImporter>(e_);
  }
  std::shared_ptr<DwfExport> CreateDwfExport() override {
    e_->Call("CreateDwfExport");
    return std::make_shared<FakeDwfExport>(e_);
  }
  std::shared_ptr<PdfExport> CreatePdfExport() override {
    e_->Call("CreatePdfExport");
    return std::make_shared<FakePdfExport>(e_);
  }
  std::shared_ptr<BmpOut> CreateBmpOut() override {
    e_->Call("CreateBmpOut");
    return std::make_shared<FakeBmpOut>(e_);
  }

 private:
  Fake e_;
};

// Counts itself as a live host and records the FPU control word at creation.
class FakeHost final : public EngineHost {
 public:
  explicit FakeHost(Fake e) : e_(std::move(e)) { e_->AdjustHosts(+1); }
  ~FakeHost() override {
    // Dropping the application first means that, when the host holds the last reference,
    // "~Application" is recorded before "~EngineHost".
    application_.reset();
    e_->Call("~EngineHost");
    e_->AdjustHosts(-1);
  }
  void SetNotifications(HostNotifications n) override {
    // Records "all" only when all four callbacks are set, and "missing" otherwise.
    e_->Call(std::string("SetNotifications(") +
             (n.OnStep && n.OnSetLimit && n.OnStart && n.OnStop ? "all" : "missing") + ")");
  }
  std::shared_ptr<Application> GetApplication() override {
    e_->Call("GetApplication");
    // The application is created on the first request and the same one is returned afterwards.
    if (!application_) application_ = std::make_shared<FakeApplication>(e_);
    return application_;
  }
  std::shared_ptr<Drawing> LoadDrawing(const std::string& path,
                                       std::optional<bool> prompt) override {
    e_->Call("LoadDrawing(" + path + "," + Opt(prompt) + ")");
    return std::make_shared<FakeDrawing>(e_, path);
  }

 private:
  Fake e_;
  std::shared_ptr<FakeApplication> application_;
};

}  // namespace

FakeEngine::FakeEngine() = default;

// Engines must come from here so that self_ is set before Factory is used.
std::shared_ptr<FakeEngine> MakeFakeEngine() {
  auto engine = std::make_shared<FakeEngine>();
  engine->self_ = engine;
  return engine;
}

// Truncates any existing file, and throws EngineError if the file cannot be opened or written.
void WriteEngineOutput(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw EngineError("cannot write " + path);
  out << content;
  if (!out) throw EngineError("cannot write " + path);
}

std::vector<std::string> FakeEngine::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<std::string> FakeEngine::CallsNamed(
    std::initializer_list<std::string_view> names) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& call : calls_) {
    // The name is the text before the first '('. A record without '(' is compared whole, because
    // find then returns npos and substr takes the rest.
    const std::string_view name = std::string_view(call).substr(0, call.find('('));
    for (auto wanted : names) {
      // Records keep their order from calls_, and a name listed twice adds each matching record
      // twice.
      if (name == wanted) out.push_back(call);
    }
  }
  return out;
}

void FakeEngine::ClearCalls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

void FakeEngine::FailOn(const std::string& call, const std::string& message) {
  std::lock_guard lock(mutex_);
  // Rules are kept in order; Call uses the first one that matches.
  rules_.push_back({call, message, nullptr});
}

void FakeEngine::FailOnWith(const std::string& call, std::exception_ptr error) {
  std::lock_guard lock(mutex_);
  rules_.push_back({call, "", std::move(error)});
}

void FakeEngine::ClearFailures() {
  std::lock_guard lock(mutex_);
  rules_.clear();
}

void FakeEngine::CheckCancelOn(const std::string& call) {
  std::lock_guard lock(mutex_);
  cancel_points_.push_back(call);
}

engine::EngineLimits FakeEngine::Limits() const {
  std::lock_guard lock(mutex_);
  return limits_;
}

void FakeEngine::SetLimitsCalled(const engine::EngineLimits& limits) {
  // The call is recorded first, so a failure rule matching "SetLimits(...)" throws before the new
  // limits are stored.
  Call("SetLimits(" + std::to_string(limits.max_input_bytes) + "," +
       std::to_string(limits.plot_budget) + ")");
  std::lock_guard lock(mutex_);
  limits_ = limits;
}

void FakeEngine::SetCancelCheckCalled(std::function<bool()> check) {
  Call(std::string("SetCancelCheck(") + (check ? "set" : "empty") + ")");
  std::lock_guard lock(mutex_);
  cancel_check_ = std::move(check);
}

namespace {
// A trailing '*' turns the rule into a prefix match, so "Render*" matches both
// "RenderBitmap(out.bmp)" and "RenderBitmapToMemory". Without it the match is exact, so
// "GetLayoutItem" does not match "GetLayoutItem(0)".
bool Matches(const std::string& rule, const std::string& text) {
  const bool prefix = !rule.empty() && rule.back() == '*';
  return prefix ? text.starts_with(rule.substr(0, rule.size() - 1)) : text == rule;
}
}  // namespace

void FakeEngine::Call(const std::string& text) {
  std::optional<Rule> failure;
  std::function<bool()> check;
  {
    std::lock_guard lock(mutex_);
    // Every call is recorded, including those that then throw.
    calls_.push_back(text);
    for (const auto& rule : rules_) {
      if (Matches(rule.call, text)) {
        failure = rule;
        break;
      }
    }
    for (const auto& point : cancel_points_) {
      // The check is copied under the lock so it can be run after the lock is released.
      if (Matches(point, text)) check = cancel_check_;
    }
  }
  // Outside the lock: the check may call back into the run and its view.
  if (check && check()) throw CancelledError(text + ": stopped on request");
  // Cancellation is checked first and so wins over a failure rule for the same call. A rule added
  // with FailOnWith rethrows its exact exception; other rules throw EngineError with their
  // message.
  if (failure && failure->error) std::rethrow_exception(failure->error);
  if (failure) throw EngineError(failure->message);
}

void FakeEngine::AdjustHosts(int delta) {
  std::lock_guard lock(mutex_);
  hosts_alive_ += delta;
  // Only creation records a word, so ControlWordsAtHostCreation has one entry per host ever
  // created.
  if (delta > 0) control_words_.push_back(convert::GetFpuControlWord());
}

void FakeEngine::AdjustDrawings(int delta) {
  std::lock_guard lock(mutex_);
  drawings_open_ += delta;
}

int FakeEngine::HostsAlive() const {
  std::lock_guard lock(mutex_);
  return hosts_alive_;
}

int FakeEngine::DrawingsOpen() const {
  std::lock_guard lock(mutex_);
  return drawings_open_;
}

std::vector<uint16_t> FakeEngine::ControlWordsAtHostCreation() const {
  std::lock_guard lock(mutex_);
  return control_words_;
}

engine::EngineHostFactory FakeEngine::Factory() {
  auto self = Self();
  // The factory holds the engine and keeps it alive while the factory exists. A failure rule on
  // "CreateEngineHost" throws before a host exists, so the live host count stays the same.
  return [self]() -> std::unique_ptr<EngineHost> {
    self->Call("CreateEngineHost");
    return std::make_unique<FakeHost>(self);
  };
}

}  // namespace vz::test
