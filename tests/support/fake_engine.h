// A scriptable fake of the drawing engine: every call is logged as text in call order, and any
// call can be made to fail. Saving and exporting write a small file at the given path, so that
// what happens to outputs (dates, overwrites) can be checked on disk. RenderBitmap writes a
// real BMP of the set size and depth holding a test pattern (TestPattern).
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/api/engine.h"
#include "engine/image/bitmap.h"

namespace vz::test {

// What the fake's bitmaps hold when no depth is set, and their resolution (96 dots per inch).
inline constexpr int32_t kFakeBitmapDefaultBits = 24;
inline constexpr int32_t kFakeBitmapPixelsPerMetre = 3780;

// The pattern RenderBitmap writes for a size and depth.
image::Bitmap TestPattern(int32_t width, int32_t height, int32_t bits);

class FakeEngine {
 public:
  FakeEngine();

  // Calls as "Name(arg,...)" in order, e.g. "OpenDrawing(/in/a.dwg,false,false)"; an omitted
  // optional argument shows as "-".
  std::vector<std::string> Calls() const;
  // Calls whose name (the text before '(') is one of these, in order.
  std::vector<std::string> CallsNamed(std::initializer_list<std::string_view> names) const;
  void ClearCalls();

  // The call whose text equals `call` throws EngineError(message). A rule ending in '*'
  // matches every call beginning with what comes before the '*'.
  void FailOn(const std::string& call, const std::string& message = "fake engine failure");
  // The same, throwing `error` (a LimitError, or an error that is no engine error).
  void FailOnWith(const std::string& call, std::exception_ptr error);
  void ClearFailures();
  // At the call (same matching), the fake asks the cancellation check the run set and throws
  // CancelledError when it says stop, as the real engine does while it draws.
  void CheckCancelOn(const std::string& call);
  // What SetLimits was last given (defaults until then).
  engine::EngineLimits Limits() const;

  // Number of layouts each drawing has (Model first).
  void SetLayoutCount(int count) { layout_count_ = count; }
  void SetDeviceNames(std::vector<std::string> names) { device_names_ = std::move(names); }
  // Objects every opened drawing reports as left out, and why.
  void SetObjectsLeftOut(int32_t count, std::string cause = "damaged or not readable yet") {
    objects_left_out_ = count;
    left_out_cause_ = std::move(cause);
  }
  const std::string& LeftOutCause() const { return left_out_cause_; }
  int32_t ObjectsLeftOut() const { return objects_left_out_; }
  // RenderBitmap writes a file that is not a readable BMP.
  void SetBitmapDamaged(bool damaged) { bitmap_damaged_ = damaged; }
  bool BitmapDamaged() const { return bitmap_damaged_; }

  engine::EngineHostFactory Factory();

  // Bookkeeping the run must keep straight.
  int HostsAlive() const;
  int DrawingsOpen() const;
  std::vector<uint16_t> ControlWordsAtHostCreation() const;

  // Internal: logs a call and throws when a rule says so.
  void Call(const std::string& text);
  void AdjustHosts(int delta);
  void AdjustDrawings(int delta);
  void SetLimitsCalled(const engine::EngineLimits& limits);
  void SetCancelCheckCalled(std::function<bool()> check);
  int LayoutCount() const { return layout_count_; }
  const std::vector<std::string>& DeviceNames() const { return device_names_; }
  std::shared_ptr<FakeEngine> Self() { return self_.lock(); }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
  struct Rule {
    std::string call;
    std::string message;
    std::exception_ptr error;  // thrown instead of EngineError(message) when set
  };
  std::vector<Rule> rules_;
  std::vector<std::string> cancel_points_;
  std::function<bool()> cancel_check_;
  engine::EngineLimits limits_;
  std::string left_out_cause_ = "damaged or not readable yet";
  int hosts_alive_ = 0;
  int drawings_open_ = 0;
  int layout_count_ = 2;
  int32_t objects_left_out_ = 0;
  bool bitmap_damaged_ = false;
  std::vector<std::string> device_names_{"None", "DWF6 ePlot.pc3", "PDF plotter"};
  std::vector<uint16_t> control_words_;
 public:
  std::weak_ptr<FakeEngine> self_;  // set by MakeFakeEngine

};

std::shared_ptr<FakeEngine> MakeFakeEngine();

// Writes `content` to path, as an engine writing an output does; throws EngineError when the
// file cannot be written.
void WriteEngineOutput(const std::string& path, const std::string& content);

}  // namespace vz::test
