// The work one drawing of a layout may do. A small file can describe an enormous drawing
// (block arrays inserted into block arrays), so every pass over a layout counts its steps
// (entities visited, block placements, primitives handed to the canvas) against a budget,
// and asks now and then whether it should stop.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "engine/api/engine_limits.h"
#include "engine/render/canvas.h"

namespace vz::engine::render {

struct PlotLimits {
  uint64_t budget = kDefaultPlotBudget;  // steps of one pass over a layout
  // Asked every few thousand steps; true stops the drawing with PlotCancelled.
  std::function<bool()> cancel;
};

// The budget ran out: the message names it.
class PlotBudgetExceeded : public std::runtime_error {
 public:
  explicit PlotBudgetExceeded(uint64_t budget);
  uint64_t budget() const { return budget_; }

 private:
  uint64_t budget_;
};

class PlotCancelled : public std::runtime_error {
 public:
  PlotCancelled() : std::runtime_error("the drawing was stopped on request") {}
};

class PlotBudget {
 public:
  explicit PlotBudget(const PlotLimits& limits) : limits_(limits) {}
  // Counts `steps`; throws PlotBudgetExceeded past the budget and PlotCancelled when the
  // cancellation check says so.
  void Spend(uint64_t steps = 1) {
    spent_ += steps;
    if (spent_ > limits_.budget) throw PlotBudgetExceeded(limits_.budget);
    if (spent_ >= next_check_) Check();
  }
  uint64_t spent() const { return spent_; }

 private:
  void Check();
  const PlotLimits& limits_;
  uint64_t spent_ = 0;
  uint64_t next_check_ = 0;
};

// In front of the canvas a layout is drawn on: every primitive spends a step.
class BudgetCanvas final : public Canvas {
 public:
  BudgetCanvas(Canvas& next, PlotBudget& budget) : next_(next), budget_(budget) {}
  void BeginPage(double w, double h, Rgb paper) override { next_.BeginPage(w, h, paper); }
  void PushClip(const std::vector<Loop>& loops) override {
    budget_.Spend();
    next_.PushClip(loops);
  }
  void PopClip() override { next_.PopClip(); }
  void Polyline(const std::vector<Pt>& pts, bool closed, const Stroke& s) override {
    budget_.Spend();
    next_.Polyline(pts, closed, s);
  }
  void Fill(const std::vector<Loop>& loops, Rgb c) override {
    budget_.Spend();
    next_.Fill(loops, c);
  }
  void FillGradient(const std::vector<Loop>& loops, Rgb a, Rgb b, Pt p0, Pt p1) override {
    budget_.Spend();
    next_.FillGradient(loops, a, b, p0, p1);
  }
  void Text(const TextRun& run) override {
    budget_.Spend();
    next_.Text(run);
  }
  void DrawPicture(const Picture& p) override {
    budget_.Spend();
    next_.DrawPicture(p);
  }
  void Arc(const ArcGeometry& arc, const std::vector<Pt>& outline, const Stroke& s) override {
    budget_.Spend();
    next_.Arc(arc, outline, s);
  }
  void Layer(const std::string& name) override { next_.Layer(name); }
  void EndPage() override { next_.EndPage(); }

 private:
  Canvas& next_;
  PlotBudget& budget_;
};

}  // namespace vz::engine::render
