/*
 * Provides the drawing, database, layout-list, model-space and layout objects of the engine API,
 * plus opening, creating, saving and closing drawings. Every object holds the same DrawingData
 * through shared_ptr. Layouts are kept by handle and looked up again on each call, so a removed
 * layout or a closed drawing raises EngineError. Opening picks the DWG reader by file signature,
 * rejects DWF, and reads everything else as DXF. It records how many records were skipped and why.
 * Saving as DXF, DWG or R12 DWG replaces save_dropped with the count the last output left out.
 */
#include "engine/host/drawing_impl.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/dwg/dwg_database.h"
#include "engine/dwg/dwg_writer.h"
#include "engine/host/plot_module.h"
#include "engine/io/temporary_file.h"
#include "engine/dwg/dwg_error.h"
#include "engine/dwg/r12/r12_writer.h"
#include "engine/dxf/dxf_error.h"
#include "engine/dxf/dxf_reader.h"
#include "engine/dxf/dxf_writer.h"
#include "engine/host/plot_settings.h"
#include "engine/api/save_as_codes.h"
#include "engine/io/temporary_file.h"
#include "engine/io/regular_file.h"
#include "engine/model/structure.h"
#include "engine/model/kind_id.h"
#include "engine/model/views/layout_views.h"

namespace vz::engine::host {
namespace {

using model::Object;
using model::Tag;

// Throws when the handle is missing or now names an object that is not a layout.
Object* FindLayout(DrawingData& d, uint64_t handle) {
  Object* o = d.db.FindObject(handle);
  if (!o || model::KindOf(*o) != model::Kind::kLayout) throw EngineError("the layout no longer exists in the drawing");
  return o;
}

// Replaces the value of `code` inside the AcDbPlotSettings part of a layout.
void SetPlotSetting(Object& layout, const Tag& tag) {
  bool inside = false;
  for (Tag& t : layout.tags) {
    if (t.code == 100) {
      if (inside) break;
      inside = t.text == "AcDbPlotSettings";
      continue;
    }
    if (inside && t.code == tag.code) {
      t = tag;
      return;
    }
  }
}

int64_t PlotFlags(Object& layout) { return model::LayoutView::Of(layout).plot.flags; }

class LayoutImpl final : public Layout {
 public:
  LayoutImpl(std::shared_ptr<DrawingData> d, uint64_t handle) : d_(std::move(d)), handle_(handle) {}
  uint64_t handle() const { return handle_; }
  const DrawingData* data() const { return d_.get(); }

  std::string GetLayoutName() override {
    return std::string(model::LayoutView::Of(Get()).layout.name);
  }
  // Only checks that the drawing is open and the layout still exists.
  void RefreshPlotDeviceInfo() override { Get(); }
  TextList GetPlotDeviceNames() override {
    Get();
    return PlotDeviceNames();
  }
  TextList GetMediaNames() override { return MediaNamesOf(ReadPlotSettings(Get()).device); }
  void SetPlotDevice(const std::string& device) override {
    // The name must be one of PlotDeviceNames; it is then stored as code 2.
    const TextList& devices = PlotDeviceNames();
    if (std::find(devices.begin(), devices.end(), device) == devices.end())
      throw EngineError("unknown plot device \"" + device + "\"");
    SetPlotSetting(Get(), Tag::Text(2, device));
  }
  void SetMediaName(const std::string& media) override {
    Object& layout = Get();
    std::string device = ReadPlotSettings(layout).device;
    // The media is checked against the layout's current device, so the device has to be set first.
    if (!DeviceListsMedia(device, media))
      throw EngineError("plot device \"" + device + "\" has no media \"" + media + "\"");
    SetPlotSetting(layout, Tag::Text(4, media));
  }
  void SetCenterPlot(bool centered) override { SetFlag(4, centered); }
  void SetStandardScale(int32_t scale) override { SetPlotSetting(Get(), Tag::Int(75, scale)); }
  void SetPlotType(int32_t plot_type) override { SetPlotSetting(Get(), Tag::Int(74, plot_type)); }
  void SetPlotWithPlotStyles(bool with_styles) override { SetFlag(32, with_styles); }

 private:
  Object& Get() {
    if (d_->closed) throw EngineError("the drawing of this layout is closed");
    return *FindLayout(*d_, handle_);
  }
  void SetFlag(int64_t bit, bool on) {
    Object& l = Get();
    int64_t f = PlotFlags(l);
    // Read-modify-write of code 70. For example, flags 1 with bit 4 turned on give 5, and 5 with
    // bit 4 turned off gives 1.
    SetPlotSetting(l, Tag::Int(70, on ? (f | bit) : (f & ~bit)));
  }
  std::shared_ptr<DrawingData> d_;
  uint64_t handle_;
};

class LayoutsImpl final : public Layouts {
 public:
  explicit LayoutsImpl(std::shared_ptr<DrawingData> d) : d_(std::move(d)) {}
  int32_t GetLayoutCount() override { return static_cast<int32_t>(List().size()); }
  std::shared_ptr<Layout> GetLayoutItem(int32_t index) override {
    auto list = List();
    if (index < 0 || static_cast<size_t>(index) >= list.size())
      throw EngineError("layout index " + std::to_string(index) + " is out of range 0.." +
                        std::to_string(static_cast<int>(list.size()) - 1));
    return std::make_shared<LayoutImpl>(d_, list[static_cast<size_t>(index)]->handle);
  }

 private:
  // Rebuilt on each call, so indexes follow the current tab order.
  std::vector<Object*> List() {
    if (d_->closed) throw EngineError("the drawing is closed");
    return model::LayoutsInTabOrder(d_->db);
  }
  std::shared_ptr<DrawingData> d_;
};

class DatabaseImpl final : public Database {
 public:
  explicit DatabaseImpl(std::shared_ptr<DrawingData> d) : d_(std::move(d)) {}
  std::shared_ptr<Layouts> GetLayouts() override { return std::make_shared<LayoutsImpl>(d_); }
  const std::shared_ptr<DrawingData>& data() const { return d_; }

 private:
  std::shared_ptr<DrawingData> d_;
};

class ModelSpaceImpl final : public ModelSpace {
 public:
  explicit ModelSpaceImpl(std::shared_ptr<DrawingData> d) : d_(std::move(d)) {}
  std::shared_ptr<Layout> GetSpaceLayout() override {
    auto list = model::LayoutsInTabOrder(d_->db);
    if (list.empty()) throw EngineError("the drawing has no model space layout");
    // The first layout in tab order is taken as model space.
    return std::make_shared<LayoutImpl>(d_, list.front()->handle);
  }

 private:
  std::shared_ptr<DrawingData> d_;
};

uint64_t InitialActiveLayout(model::Database& db) {
  auto list = model::LayoutsInTabOrder(db);
  if (list.empty()) return 0;
  const auto* tile = db.FindHeader("$TILEMODE");
  // $TILEMODE 0 means paper space, so the second layout in tab order becomes active when there is
  // one. Otherwise the first is used, and 0 means no layout.
  bool paper = tile && !tile->values.empty() && tile->values.front().AsInt() == 0;
  return paper && list.size() > 1 ? list[1]->handle : list.front()->handle;
}

std::string BaseName(const std::string& path) {
  // Only '/' is treated as a separator.
  size_t p = path.find_last_of('/');
  return p == std::string::npos ? path : path.substr(p + 1);
}

bool LooksLikeDwg(const std::string& data) {
  // "AC" followed by four digits or dots, such as "AC1015".
  return data.size() >= 6 && data.compare(0, 2, "AC") == 0 &&
         std::all_of(data.begin() + 2, data.begin() + 6,
                     [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

}  // namespace

std::shared_ptr<DrawingData> DataOfDatabase(const std::shared_ptr<Database>& database) {
  // Returns null for a Database not made in this file.
  auto* d = dynamic_cast<DatabaseImpl*>(database.get());
  return d ? d->data() : nullptr;
}

DrawingImpl::DrawingImpl(std::shared_ptr<DrawingData> data, std::shared_ptr<EngineSettings> settings)
    : data_(std::move(data)), settings_(std::move(settings)) {}

DrawingData& DrawingImpl::Open() {
  if (data_->closed) throw EngineError(GetDrawingName() + ": the drawing is closed");
  return *data_;
}

std::shared_ptr<Database> DrawingImpl::GetDatabase() {
  Open();
  return std::make_shared<DatabaseImpl>(data_);
}

std::shared_ptr<ModelSpace> DrawingImpl::GetModelSpace() {
  Open();
  return std::make_shared<ModelSpaceImpl>(data_);
}

std::shared_ptr<Layout> DrawingImpl::GetActiveLayout() {
  DrawingData& d = Open();
  if (d.active_layout == 0) throw EngineError(GetDrawingName() + ": the drawing has no layout");
  return std::make_shared<LayoutImpl>(data_, d.active_layout);
}

void DrawingImpl::SetActiveLayout(const std::shared_ptr<Layout>& layout) {
  DrawingData& d = Open();
  auto* l = dynamic_cast<LayoutImpl*>(layout.get());
  // The layout must come from the same DrawingData, not just a drawing with equal content.
  if (!l || l->data() != &d) throw EngineError("the layout does not belong to this drawing");
  FindLayout(d, l->handle());
  d.active_layout = l->handle();
  // The active layout is kept the way drawings keep it: model space when $TILEMODE is 1.
  auto list = model::LayoutsInTabOrder(d.db);
  bool model_space = !list.empty() && list.front()->handle == l->handle();
  d.db.SetHeader("$TILEMODE", {Tag::Int(70, model_space ? 1 : 0)});
}

// Why the objects counted were left out: what reading left out, and what the last output
// written could not hold.
std::string DrawingImpl::GetSkippedObjectCause() {
  // Does not call Open, so it still answers after the drawing is closed. With both kinds of loss
  // the text reads, for example, "damaged or not held by the release written".
  const bool read_loss = data_->skipped_records > 0, save_loss = data_->save_dropped > 0;
  if (read_loss && save_loss) return data_->skipped_cause + " or not held by the release written";
  if (save_loss) return "not held by the release written";
  return data_->skipped_cause;
}

std::string DrawingImpl::GetNothingDrawable() {
  DrawingData& d = Open();
  return ThePlotModule().NothingToPlot(d.db, d.active_layout);
}

std::string DrawingImpl::GetDrawingName() {
  // A new drawing has no path and is named "Drawing1.dwg".
  return data_->path.empty() ? std::string("Drawing1.dwg") : BaseName(data_->path);
}

namespace {

// Objects an R12 file cannot hold are left out and counted with those the open left out.
void SaveR12Dwg(DrawingData& d, const std::string& path) {
  dwg::r12::R12WriteReport report;
  std::vector<uint8_t> bytes;
  try {
    // Conversion errors and file errors are caught separately. Conversion messages need the path
    // added, while file-write messages name the file already.
    bytes = dwg::r12::WriteR12Dwg(d.db, &report);
  } catch (const dwg::DwgError& e) {
    throw EngineError(path + ": " + e.what());
  }
  try {
    io::WriteFileAtomically(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  } catch (const io::FileWriteError& e) {
    throw EngineError(e.what());
  }
  // As for DXF: the count of the last output written.
  d.save_dropped = report.left_out;
}

}  // namespace

// Writes the drawing as DWG; records the writer leaves out are added to the drawing's count
// of objects left out, but for entities kept as data, which reading counted already.
void DrawingImpl::SaveDwg(DrawingData& d, model::Release release, const std::string& path) {
  if (!dwg::WritesDwgRelease(release))
    throw EngineError(path + ": saving DWG (release " +
                      std::string(model::ReleaseName(release)) + ") is not supported yet");
  dwg::DwgWriteOptions options;
  // Preview rendering goes through the plot module with this drawing's database. A plot failure
  // leaves an empty preview instead of stopping the save.
  options.preview = settings_ && settings_->save_preview_thumbnail;
  // A drawing that does not plot is still saved, with an empty preview.
  if (options.preview) {
    try {
      options.preview_bmp = ThePlotModule().DwgPreviewBmp(*settings_, GetDatabase(), path);
    } catch (const EngineError&) {
      options.preview_bmp.clear();
    }
  }
  dwg::DwgWriteResult r = dwg::WriteDwg(d.db, release, options);
  int kept_entities = 0;
  for (const auto& e : d.db.entities) kept_entities += e.kept != nullptr;
  for (const auto& b : d.db.blocks)
    for (const auto& e : b.entities) kept_entities += e.kept != nullptr;
  try {
    io::WriteFileAtomically(
        path, std::string_view(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size()));
  } catch (const io::FileWriteError& e) {
    throw EngineError(e.what());
  }
  // As for DXF: the count of the last output written.
  d.save_dropped = std::max(0, r.LeftOutCount() - kept_entities);
}

void DrawingImpl::SaveDrawingAs(const std::string& path, std::optional<int32_t> save_as_type,
                                std::optional<int32_t>) {
  DrawingData& d = Open();
  // Without a type the drawing is saved as DXF of the newest release this engine writes.
  int32_t code = save_as_type.value_or(kDxf2007SaveAsCode);
  auto row = FindSaveAsCode(code);
  if (!row) throw EngineError(path + ": unknown save-as type " + std::to_string(code));
  const model::Release release = *model::ReleaseFromAcadVer(row->acadver);
  if (row->type == FileType::kDwg) {
    // R12 DWG has its own writer. Other DWG releases go through SaveDwg, which rejects releases
    // the writer lacks.
    if (release == model::Release::R12)
      SaveR12Dwg(d, path);
    else
      SaveDwg(d, release, path);
    return;
  }
  dxf::WriteReport report;
  try {
    dxf::SaveDxf(d.db, release, path, &report);
  } catch (const dxf::DxfError& e) {
    throw EngineError(e.what());
  }
  // Entities the release cannot hold, in any form, are left out of this output: the count
  // of objects left out says so (for the last output written).
  d.save_dropped = report.dropped_entities;
}

void DrawingImpl::CloseDrawing(std::optional<bool> save_changes,
                               std::optional<std::string> file_name) {
  DrawingData& d = Open();
  // Saves DXF at the drawing's release, capped at R2018. The save falls back to the drawing's own
  // path, and a new drawing without a name throws. If writing throws, the drawing stays open.
  if (save_changes.value_or(false)) {
    std::string target = file_name.value_or(d.path);
    if (target.empty()) throw EngineError("a new drawing needs a file name to be saved");
    try {
      model::Release r = std::min(d.db.release, model::Release::R2018);
      dxf::SaveDxf(d.db, r, target);
    } catch (const dxf::DxfError& e) {
      throw EngineError(e.what());
    }
  }
  d.closed = true;
  // Frees the model. DrawingData lives on for any wrappers still held, which then see closed.
  d.db = model::Database();
}

std::shared_ptr<DrawingImpl> OpenDrawingFile(const std::string& path, bool recover,
                                             const std::shared_ptr<EngineSettings>& settings) {
  auto data = std::make_shared<DrawingData>();
  data->path = path;
  try {
    // ReadSourceFile is given settings->limits.
    std::string bytes = ReadSourceFile(path, settings->limits);
    if (LooksLikeDwg(bytes)) {
      dwg::DwgReadResult r = dwg::ReadDwgDatabase(
          {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, path, recover);
      data->db = std::move(r.database);
      // Entities of kinds kept only as data reach no output (DXF, plots), so the row says so;
      // non-graphical objects kept that way are not counted.
      int kept_entities = 0;
      for (const auto& e : data->db.entities) kept_entities += e.kept != nullptr;
      for (const auto& b : data->db.blocks)
        for (const auto& e : b.entities) kept_entities += e.kept != nullptr;
      // Damaged records, undecoded records and entities kept only as data are all counted as
      // skipped. The cause string names whichever of damage and unreadable kinds occurred.
      data->skipped_records = r.damaged + r.undecoded + kept_entities;
      const bool damaged = r.damaged > 0, unread = r.undecoded + kept_entities > 0;
      data->skipped_cause = damaged && unread ? "damaged or not readable yet"
                            : damaged         ? "damaged"
                                              : "of kinds not readable yet";
    } else if (bytes.compare(0, 4, "(DWF") == 0 || bytes.compare(0, 4, "PK\x03\x04") == 0) {
      throw EngineError(path + ": not a DXF drawing (DWF files are imported, not opened)");
    } else {
      dxf::ReadOptions options;
      options.recover = recover;
      dxf::ReadResult r = dxf::ReadDxf(bytes, path, options);
      data->db = std::move(r.database);
      data->skipped_records = r.skipped_records;
      data->damage = r.damage;
      data->skipped_cause = "damaged";
    }
  } catch (const dxf::DxfError& e) {
    throw EngineError(e.what());
  }
  data->active_layout = InitialActiveLayout(data->db);
  auto d = std::make_shared<DrawingImpl>(data, settings);
  // The opened drawing becomes the settings' active drawing, as in NewDrawing.
  settings->active = d;
  return d;
}

std::shared_ptr<DrawingImpl> NewDrawing(const std::shared_ptr<EngineSettings>& settings) {
  auto data = std::make_shared<DrawingData>();
  // The path stays empty, so the drawing is named "Drawing1.dwg" and needs a file name to be saved
  // on close.
  data->db = model::NewDatabase();
  data->active_layout = InitialActiveLayout(data->db);
  auto d = std::make_shared<DrawingImpl>(data, settings);
  settings->active = d;
  return d;
}

}  // namespace vz::engine::host
